/*
 * Shows the loaded system's actuators or adjustments from TClassMenu, eight per page, and opens
 * the chosen one on a TfrmAtuAjuOrva6 screen through ScreenHost. Abridor wraps creation, the
 * journal hand-off and Prepare into a callback that the diagnosis menu stores. Prepare works out
 * the page count and draws page 0, and ShowPage rebuilds the list, subtitle and arrows on every
 * turn. FTesteAberto is set while a test screen is open and cleared by that screen's close
 * callback; while it is set, paging, back and opening a second test are all blocked.
 */
#include "TfrmListaAtuAjuOrva6.h"

#include "AppError.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TdmImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The widgets are built once here. LookChanged runs at the end so the subtitle, list and arrows
// already have the current category's colours before Prepare draws the first page.
TfrmListaAtuAjuOrva6::TfrmListaAtuAjuOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                                           std::function<bool()> _KeepAlivePausado, QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu), FClock(_Clock),
      FKeepAlivePausado(std::move(_KeepAlivePausado))
{
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    setWindowTitle(Title());
    UpdateFooter();

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    FSubtitulo = new QLabel(Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    layout->addWidget(FSubtitulo);

    // The arrows call the same guarded actions as the keys, so they also respect the page bounds
    // and FTesteAberto.
    FPrev = CreatePageArrow(false, [this] { acnPrevPage(); });
    FNext = CreatePageArrow(true, [this] { acnNextPage(); });
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstAtuAju"));
    FLista->SetMetrics(U(64), U(22), U(16), U(32));
    FLista->setFocusPolicy(Qt::NoFocus);
    FLista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddPagedRow(layout, FLista, FPrev, FNext);
    // AbreSelecionado reads the current row and tag, not the clicked item, so a click must first
    // make its line current.
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) {
        FLista->setCurrentItem(_Item);
        AbreSelecionado();
    });

    LookChanged();
}

// The returned callback captures the connection, menu, steps and clock by reference, so they must
// outlive every call. Each call builds a fresh list screen. The keep-alive query is a lambda over
// _Steps, so test screens read the pause state when they ask, not a value taken when the list
// opens.
std::function<void(std::function<void()>)> TfrmListaAtuAjuOrva6::Abridor(TTipoTeste _Tipo,
                                                                         TClassConnectionManager &_Conexao,
                                                                         TClassMenu &_Menu, DiagnosisSteps &_Steps,
                                                                         Clock &_Clock)
{
    return [_Tipo, &_Conexao, &_Menu, &_Steps, &_Clock](std::function<void()> _Fechou) {
        AddDebug(_Tipo == TTipoTeste::ttAtuador ? QStringLiteral("OpenActuatorsList")
                                                : QStringLiteral("OpenAdjustsList"));
        auto tela = std::make_unique<TfrmListaAtuAjuOrva6>(_Conexao, _Menu, _Clock,
                                                           [&_Steps] { return _Steps.GetKeepAlivePausado(); });
        tela->SetDiario(_Steps.Journal());
        tela->Prepare(_Tipo);
        // The host's result code is ignored. _Fechou runs however the list closed, and an empty
        // _Fechou is allowed.
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

// Counts whichever association list matches FTipoTeste, so Prepare must set the type before it
// counts.
int TfrmListaAtuAjuOrva6::Total() const
{
    return int(FTipoTeste == TTipoTeste::ttAtuador ? FMenu.FListaAssocGrupoAtuBySystem.size()
                                                   : FMenu.FListaAssocGrupoAjuBySystem.size());
}

void TfrmListaAtuAjuOrva6::Prepare(TTipoTeste _Tipo)
{
    FTipoTeste = _Tipo;
    // Ceiling division: 17 items give (17 + 7) / 8 = 3 pages, 16 items give 2, and 0 items give 0
    // pages, in which case ShowPage(0) shows an empty list.
    FPageCount = (Total() + FQtdItensPorPagina - 1) / FQtdItensPorPagina;
    ShowPage(0);
}

QPixmap TfrmListaAtuAjuOrva6::Figura() const
{
    // The picture is fetched at physical size, 32 units times the device pixel ratio, and tagged
    // with that ratio so it draws sharp at its logical size.
    const int lado = int(U(32) * devicePixelRatioF());
    QPixmap figura = TdmImages::Instance().Image(QStringLiteral("opcoes"),
                                                 FTipoTeste == TTipoTeste::ttAtuador ? QStringLiteral("atuadores")
                                                                                     : QStringLiteral("ajustes"),
                                                 QSize(lado, lado));
    figura.setDevicePixelRatio(devicePixelRatioF());
    return figura;
}

void TfrmListaAtuAjuOrva6::ShowPage(int _Page)
{
    FLista->clear();
    FPage = _Page;
    const int total = Total();
    // For example, page 2 of 17 items gives primeiro = 16 and fim = min(24, 17) = 17, a single
    // line. Each line's tag is the test's ID, which AbreSelecionado reads back.
    const int primeiro = _Page * FQtdItensPorPagina;
    const int fim = std::min(primeiro + FQtdItensPorPagina, total);
    const QPixmap figura = Figura();
    for (int i = primeiro; i < fim; ++i) {
        if (FTipoTeste == TTipoTeste::ttAtuador) {
            const TClassAtuadorCompleto &a = FMenu.FListaAssocGrupoAtuBySystem[size_t(i)];
            FLista->AddLine(Traduz(a.FTITULO_ATUADOR), QString(), figura, a.FID_ATUADOR, true);
        } else {
            const TClassAjusteCompleto &a = FMenu.FListaAssocGrupoAjuBySystem[size_t(i)];
            FLista->AddLine(Traduz(a.FTITULO_AJUSTE), QString(), figura, a.FID_AJUSTE, true);
        }
    }
    QString subtitulo =
        TraduzUpper(FTipoTeste == TTipoTeste::ttAtuador ? QStringLiteral("atuadores") : QStringLiteral("ajustes"));
    // With 3 pages, page index 0 reads "(1/3)". An empty type gets no counter at all.
    if (FPageCount > 0)
        subtitulo += QStringLiteral(" (") + QString::number(_Page + 1) + QLatin1Char('/') + QString::number(FPageCount)
                     + QLatin1Char(')');
    FSubtitulo->setText(subtitulo);
    // With 0 pages both arrows are hidden, because 0 < -1 is false.
    FPrev->setVisible(_Page > 0);
    FNext->setVisible(_Page < FPageCount - 1);
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
    Dialogs().HideStatus();
}

void TfrmListaAtuAjuOrva6::acnNextPage()
{
    // These are the same bounds that hide the arrows, so keys cannot pass the first or last page
    // either; there is no wrap-around.
    if (FTesteAberto || FPage >= FPageCount - 1)
        return;
    ShowPage(FPage + 1);
}

void TfrmListaAtuAjuOrva6::acnPrevPage()
{
    if (FTesteAberto || FPage <= 0)
        return;
    ShowPage(FPage - 1);
}

void TfrmListaAtuAjuOrva6::MoveRow(int _Delta)
{
    if (FLista->count() == 0)
        return;
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmListaAtuAjuOrva6::Back()
{
    // Back is ignored while a test screen is open, so the list is never finished underneath it. A
    // normal exit returns 1.
    if (Finished() || FTesteAberto)
        return;
    Finish(1);
}

void TfrmListaAtuAjuOrva6::AbreSelecionado()
{
    if (Finished() || FTesteAberto || FLista->currentRow() < 0)
        return;
    const quint16 id = quint16(FLista->CurrentTag());
    const bool atuador = FTipoTeste == TTipoTeste::ttAtuador;
    // SGW_CheckON may take long, and the close callback may run later, so both check this guard
    // before touching the screen again.
    QPointer<TfrmListaAtuAjuOrva6> eu(this);
    if (FConexao.GetDiagnosticoSGW()) {
        Dialogs().WaitStatus();
        bool aberto = false;
        if (TClass_Brisel *b = FConexao.GetBrisel()) {
            // A thrown check is logged and left as not open, so the user sees the same
            // no-authentication message as for a refusal.
            try {
                aberto =
                    b->SGW_CheckON(atuador ? QStringLiteral("Open Actuator List") : QStringLiteral("Open Adjust List"));
            } catch (const std::exception &e) {
                AddDebug(QStringLiteral("SGW_CheckON: ") + AppError::Texto(e));
            }
        }
        if (!eu || Finished())
            return;
        Dialogs().HideStatus();
        if (!aberto) {
            Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("lblSemAutenticacaoSgw"));
            return;
        }
    }
    // Only the lookup matching the type runs. A null result means the ID is no longer in the menu,
    // and the user is told instead of a screen opening.
    TClassAtuadorCompleto *atu = atuador ? FMenu.GetAtuadorCompletoByID(id) : nullptr;
    TClassAjusteCompleto *aju = atuador ? nullptr : FMenu.GetAjusteCompletoByID(id);
    if (!atu && !aju) {
        AddDebug(QStringLiteral("TfrmListaAtuAjuOrva6: teste não localizado: ") + QString::number(id));
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("atuadorAjusteNaoLocalizado"));
        return;
    }
    auto tela = std::make_unique<TfrmAtuAjuOrva6>(FConexao, FMenu, FClock, FKeepAlivePausado);
    tela->SetDiario(FDiario);
    // The hook sees the test screen before PrepareAtuador or PrepareAjuste runs.
    if (FAoCriarTeste)
        FAoCriarTeste(*tela);
    if (atu)
        tela->PrepareAtuador(*atu);
    else
        tela->PrepareAjuste(*aju);
    // Set before Open, so input reaching the list while the test screen is up is already blocked.
    FTesteAberto = true;
    ScreenHost::Instance().Open(std::move(tela), [eu](int) {
        if (!eu)
            return;
        eu->FTesteAberto = false;
        // Focus goes back to the list only while it is still running.
        if (!eu->Finished()) {
            eu->activateWindow();
            eu->setFocus();
        }
    });
}

// This runs again on each look change, so the subtitle takes its colour from the current look's
// text colour.
void TfrmListaAtuAjuOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    StylePageArrow(FPrev);
    StylePageArrow(FNext);
}
