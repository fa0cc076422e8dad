/*
 * Lists the Bluetooth devices from the Brisel's last search and reports the outcome to
 * TClassConnectionManager through one of three calls: OnDeviceSelected with the chosen name,
 * OnListaBTVoltar, or OnReloadDevices. Mostra builds and fills the screen and registers
 * ListaBTFechada, which runs on any close. Each exit path checks Finished() first, so a second
 * click or key after the screen has closed reaches the manager no more. Closing with 1 means a
 * device was chosen; 0 means back or reload.
 */
#include "TfrmListaBT.h"

#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The subtitle starts as the pick prompt. Prepare replaces it when the search found nothing.
TfrmListaBT::TfrmListaBT(TClassConnectionManager &_manager, QWidget *_Parent) : ScreenBase(_Parent), FManager(_manager)
{
    SetTitle(TraduzUpper(QStringLiteral("dispositivosBluetooth")));
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(40), U(24), U(40), U(24));
    layout->setSpacing(U(16));

    FSubtitulo = new QLabel(Traduz(QStringLiteral("selecioneDispBT")), Content());
    FSubtitulo->setWordWrap(true);
    layout->addWidget(FSubtitulo);

    FLista = new ScreenList(Content());
    FLista->SetMetrics(U(72), U(24), U(16), U(40));
    layout->addWidget(FLista, 1);
    // A click selects the device at once by its row; it does not just move the highlight.
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_item) { Seleciona(FLista->row(_item)); });

    auto *botoes = new QHBoxLayout;
    FVoltar = new QPushButton(TraduzUpper(QStringLiteral("voltar")), Content());
    FRecarregar = new QPushButton(TraduzUpper(QStringLiteral("recarregar")), Content());
    // The buttons take no focus, so arrow keys and Enter stay with the screen's own handlers.
    for (QPushButton *b : {FVoltar, FRecarregar}) {
        b->setMinimumSize(U(220), U(56));
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    botoes->addWidget(FVoltar);
    botoes->addStretch(1);
    botoes->addWidget(FRecarregar);
    layout->addLayout(botoes);
    connect(FVoltar, &QPushButton::clicked, this, [this] { Back(); });
    connect(FRecarregar, &QPushButton::clicked, this, [this] { Recarrega(); });
    LookChanged();
}

// The list is cleared first, so calling Prepare again redraws from the current search instead of
// adding to it. With no Brisel the list stays empty and the subtitle keeps its text.
void TfrmListaBT::Prepare()
{
    FLista->clear();
    TClass_Brisel *brisel = FManager.GetBrisel();
    if (!brisel)
        return;
    int tag = 0;
    for (const TClass_BTBrisel &bt : brisel->GetBTBriselList()) {
        const QString texto =
            bt.FPareado ? bt.FName + QStringLiteral(" (") + Traduz(QStringLiteral("pareado")) + QLatin1Char(')')
                        : bt.FName;
        // The tag is only the position. Seleciona passes the name stored under UserRole, so the
        // "(paired)" suffix on screen never reaches the manager.
        const int row = FLista->AddLine(texto, QString(), QPixmap(), tag++, true);
        // The line keeps the device name as its key.
        FLista->item(row)->setData(Qt::UserRole, bt.FName);
    }
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
    // An empty list says what to check instead of leaving a blank screen.
    FSubtitulo->setText(FLista->count() > 0 ? Traduz(QStringLiteral("selecioneDispBT"))
                                            : Traduz(QStringLiteral("nenhumScannerBT")));
}

void TfrmListaBT::Mostra(TClassConnectionManager &_manager)
{
    auto tela = std::make_unique<TfrmListaBT>(_manager);
    tela->Prepare();
    // The manager is captured by reference and must outlive the screen for ListaBTFechada to be
    // called on it.
    ScreenHost::Instance().Open(std::move(tela), [&_manager](int) { _manager.ListaBTFechada(); });
}

void TfrmListaBT::Seleciona(int _Row)
{
    // Out-of-range rows, including -1 when nothing is current, are ignored.
    if (Finished() || _Row < 0 || _Row >= FLista->count())
        return;
    // The manager is told about the device before Finish closes the screen, so OnDeviceSelected
    // comes before ListaBTFechada.
    FManager.OnDeviceSelected(FLista->item(_Row)->data(Qt::UserRole).toString());
    Finish(1);
}

void TfrmListaBT::Back()
{
    if (Finished())
        return;
    FManager.OnListaBTVoltar();
    Finish(0);
}

void TfrmListaBT::Choose()
{
    Seleciona(FLista->currentRow());
}

void TfrmListaBT::MoveHighlight(int _Delta)
{
    if (FLista->count() == 0)
        return;
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmListaBT::Recarrega()
{
    // Reload closes the picker with 0 after asking for a new search. The new list is not shown by
    // this screen.
    if (Finished())
        return;
    FManager.OnReloadDevices();
    Finish(0);
}

void TfrmListaBT::LookChanged()
{
    const CategoryLook &look = Look();
    FLista->SetLook(look);
    QFont fonte = FSubtitulo->font();
    fonte.setPixelSize(U(22));
    FSubtitulo->setFont(fonte);
    const QString estilo = QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4;"
                                          " border-radius: %5px; font-weight: bold; font-size: %6px;"
                                          " padding: 0 %7px; }");
    // The two-argument arg fills %1 and %2 with the colours. Each later arg fills the lowest
    // placeholder left: border 2, radius 8, font 20 and padding 24 units.
    auto aplica = [&](QPushButton *_botao, const QColor &_fundo, const QColor &_texto, const QColor &_borda) {
        _botao->setStyleSheet(
            estilo.arg(_fundo.name(), _texto.name()).arg(U(2)).arg(_borda.name()).arg(U(8)).arg(U(20)).arg(U(24)));
    };
    aplica(FVoltar, look.plainButton, look.plainButtonText, look.plainButtonBorder);
    aplica(FRecarregar, look.accent, look.accentText, look.accent);
}
