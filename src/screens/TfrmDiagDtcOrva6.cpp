/*
 * Shows analysed fault records one per page: each page gives the record's code, its description,
 * its occurrence percentage and its repair tips. Abridor builds the screen, fills it through
 * Prepare with the records held by the session's Brisel, and hands it to the screen host. Prepare
 * stores the records, and Mostra repaints every label from the current page. The arrow buttons and
 * the base class's page keys both go through TurnPage, which calls Mostra only for a page in
 * range. LookChanged restyles every widget when the look changes.
 */
#include "TfrmDiagDtcOrva6.h"

#include "DiagnosisSteps.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClass_Brisel.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDiagDtcOrva6::TfrmDiagDtcOrva6(QWidget *_Parent) : ScreenBase(_Parent)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("frmDiagDtcOrva6")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(24), U(14), U(24), U(16));
    layout->setSpacing(U(8));
    FSubtitulo = new QLabel(Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    layout->addWidget(FSubtitulo);

    auto *pagina = new QWidget(Content());
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(U(8));
    FCodigo = new QLabel(pagina);
    FCodigo->setObjectName(QStringLiteral("lblCodigo"));
    FDescricao = new QLabel(pagina);
    FDescricao->setObjectName(QStringLiteral("lblDescricao"));
    FDescricao->setWordWrap(true);
    FOcorrencia = new QLabel(pagina);
    FOcorrencia->setObjectName(QStringLiteral("lblOcorrencia"));
    FTituloDicas = new QLabel(pagina);
    FTituloDicas->setObjectName(QStringLiteral("lblDicas"));
    FDicas = new ScreenList(pagina);
    FDicas->setObjectName(QStringLiteral("lstDicas"));
    FDicas->SetMetrics(U(64), U(20), U(18), 0);
    FDicas->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : {static_cast<QWidget *>(FCodigo), static_cast<QWidget *>(FDescricao),
                       static_cast<QWidget *>(FOcorrencia), static_cast<QWidget *>(FTituloDicas)})
        col->addWidget(w);
    col->addWidget(FDicas, 1);

    // The back arrow passes +1 and the forward arrow -1, because TurnPage subtracts the delta from
    // the current page.
    FPrev = CreatePageArrow(false, [this] { TurnPage(1); });
    FNext = CreatePageArrow(true, [this] { TurnPage(-1); });
    AddPagedRow(layout, pagina, FPrev, FNext);
    LookChanged();
    // The records are still empty here, so this draws the empty state and hides both arrows until
    // Prepare supplies data.
    Mostra(0);
}

std::function<void(std::function<void()>)> TfrmDiagDtcOrva6::Abridor(DiagnosisSteps &_Steps)
{
    // _Steps is captured by reference, so it must outlive the returned opener. _Fechou may be
    // empty, and it runs when the host closes the screen, whatever the result code.
    return [&_Steps](std::function<void()> _Fechou) {
        auto tela = std::make_unique<TfrmDiagDtcOrva6>();
        // Without a Brisel the screen opens with no records and shows its empty message.
        if (TClass_Brisel *b = _Steps.Brisel())
            tela->Prepare(b->GetDtcSagenList());
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

void TfrmDiagDtcOrva6::Prepare(std::vector<V1_Dtc_SagenClass> _Registros)
{
    FRegistros = std::move(_Registros);
    // Each new set of records starts again on the first page, so a page index from earlier records
    // never carries over.
    Mostra(0);
}

void TfrmDiagDtcOrva6::Mostra(int _Page)
{
    // The tip list is cleared first, so tips from the previous page never mix with the new ones.
    FDicas->clear();
    const int total = PageCount();
    if (total == 0) {
        // Nothing analysed: no record to read, no page to turn.
        FPage = 0;
        FSubtitulo->setText(TraduzUpper(QStringLiteral("diagDtcOrva6_subtitle")));
        FCodigo->setText(Traduz(QStringLiteral("diagDtcOrva6_semRegistros")));
        for (QLabel *l : {FDescricao, FOcorrencia, FTituloDicas})
            l->clear();
        FPrev->hide();
        FNext->hide();
        return;
    }
    // The requested page is clamped to the records, so Mostra(5) with three records shows page 2,
    // the last one.
    FPage = qBound(0, _Page, total - 1);
    const V1_Dtc_SagenClass &r = FRegistros[size_t(FPage)];
    // Pages are numbered from one for display: page 1 of three records reads "(2 / 3)".
    FSubtitulo->setText(TraduzUpper(QStringLiteral("diagDtcOrva6_subtitle")) + QStringLiteral(" (%1 / %2)")
                                                                                    .arg(FPage + 1)
                                                                                    .arg(total));
    FCodigo->setText(TraduzUpper(QStringLiteral("codAbrev")) + QStringLiteral(": ") + r.FCodeDtc);
    FDescricao->setText(r.FDetail);
    // The share is printed with one decimal, so an occurrence of 42 reads "42.0%".
    FOcorrencia->setText(Traduz(QStringLiteral("diagDtcOrva6_percentual")) + QStringLiteral(": ")
                         + QString::number(r.FOcurrence, 'f', 1) + QLatin1Char('%'));
    for (const V1_SolutionDtc_SagenClass &d : r.FSolutionList)
        FDicas->AddLine(d.FDetail, {}, {}, d.FCurrentIndex);
    FTituloDicas->setText(Traduz(QStringLiteral("diagDtcOrva6_dicastitle")) + QStringLiteral(": ")
                          + QString::number(r.FSolutionList.size()));
    // An arrow shows only where a turn is possible: the first page hides the back arrow, the last
    // page hides the forward arrow, and a single record hides both.
    FPrev->setVisible(FPage > 0);
    FNext->setVisible(FPage < total - 1);
}

void TfrmDiagDtcOrva6::TurnPage(int _Delta)
{
    // Page Up (-1) goes forward, Page Down (+1) back.
    const int alvo = FPage - _Delta;
    // A target outside the records is ignored, so turning past either end does nothing.
    if (alvo >= 0 && alvo < PageCount())
        Mostra(alvo);
}

void TfrmDiagDtcOrva6::MoveRow(int _Delta)
{
    // Moves the highlighted tip, clamped to the list, and leaves an empty list alone.
    if (FDicas->count() > 0)
        FDicas->setCurrentRow(qBound(0, FDicas->currentRow() + _Delta, FDicas->count() - 1));
}

QString TfrmDiagDtcOrva6::Subtitulo() const
{
    return FSubtitulo->text();
}

QString TfrmDiagDtcOrva6::Codigo() const
{
    return FCodigo->text();
}

QString TfrmDiagDtcOrva6::Descricao() const
{
    return FDescricao->text();
}

QString TfrmDiagDtcOrva6::Ocorrencia() const
{
    return FOcorrencia->text();
}

QString TfrmDiagDtcOrva6::TituloDicas() const
{
    return FTituloDicas->text();
}

void TfrmDiagDtcOrva6::LookChanged()
{
    // The code uses the look's accent colour at the largest size, while the other labels use its
    // text or detail colours; every size goes through U.
    const CategoryLook &l = Look();
    FDicas->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    FCodigo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.accent.name()).arg(U(30)));
    FDescricao->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.text.name()).arg(U(24)));
    FOcorrencia->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(22)));
    FTituloDicas->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(22)));
    StylePageArrow(FPrev);
    StylePageArrow(FNext);
}
