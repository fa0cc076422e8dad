/*
 * Builds a settings screen with two tabs. One tab shows the scanner's details as read-only values,
 * filled in by UpdateInfoMeuBrisel; the other picks a language with flag buttons. Picking a flag
 * only changes FIdiomaTemporario and repaints, and PaintFlags shows the prompt and confirm button
 * in the picked language. The confirm button is enabled only when the picked language differs from
 * the app's language. Confirming asks in the picked language, saves it, and then shows a notice
 * whose reply calls FEventQuit. The keyboard handlers MoveHighlight, MoveRow, focusNextPrevChild
 * and Choose drive the same actions as the buttons.
 */
#include "TfrmConfiguracoesOrva6.h"

#include "CommonDialogs.h"
#include "TClassDictionaryManager.h"
#include "TClass_Brisel.h"
#include "TdmImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// caption is shown under the flag, and picture is the image's base name; PaintFlags adds "_off" to
// that name for each flag that is not picked.
struct Bandeira
{
    const char *caption;
    const char *picture;
};

// In language order.
constexpr Bandeira kBandeiras[QtdIdiomas] = {
    {"Português (BR)", "brasil"},   {"Español", "espanha"},  {"English", "england"}, {"Italiano", "italia"},
    {"Português (PT)", "portugal"}, {"Deutsch", "alemanha"}, {"Français", "franca"},
};

// Image group passed to TdmImages for both the flags and the confirm button.
const QString kIdiomas = QStringLiteral("idiomas");

} // namespace

TfrmConfiguracoesOrva6::TfrmConfiguracoesOrva6(QWidget *_Parent) : ScreenBase(_Parent)
{
    // FIdiomaTemporario starts at the app's language only when a dictionary manager exists.
    if (DictionaryManager())
        FIdiomaTemporario = DictionaryManager()->IdiomaApp();
    SetTitle(TraduzUpper(QStringLiteral("Configuracoes")));
    UpdateFooter();

    const CategoryLook &l = Look();
    auto *lay = new QHBoxLayout(Content());
    lay->setContentsMargins(U(40), U(32), U(40), U(32));
    lay->setSpacing(U(32));

    auto *tabs = new QVBoxLayout;
    tabs->setSpacing(U(16));
    FTabMeuBS = new QPushButton(TraduzUpper(QStringLiteral("meuBs")), Content());
    FTabIdiomas = new QPushButton(TraduzUpper(QStringLiteral("idiomas")), Content());
    // The tab buttons take no focus; focusNextPrevChild switches tabs instead.
    for (QPushButton *b : {FTabMeuBS, FTabIdiomas}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(U(260), U(72));
        tabs->addWidget(b);
    }
    connect(FTabMeuBS, &QPushButton::clicked, this, [this] { acnTabMeuBS(); });
    connect(FTabIdiomas, &QPushButton::clicked, this, [this] { acnTabIdiomas(); });
    tabs->addStretch(1);
    lay->addLayout(tabs);

    // Scanner tab: captions in the left half, values in the right.
    FLayMeuBS = new QWidget(Content());
    FLayMeuBS->setObjectName(QStringLiteral("layMeuBS"));
    auto *grid = new QGridLayout(FLayMeuBS);
    grid->setHorizontalSpacing(U(24));
    grid->setVerticalSpacing(U(14));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Each field adds a caption and value pair named "lbl" and "edt" plus the given name.
    // FieldText, FieldShown and UpdateInfoMeuBrisel find the fields by these names.
    AddField(grid, QStringLiteral("NrSerie"), TraduzUpper(QStringLiteral("nrSerie")));
    AddField(grid, QStringLiteral("Firmware"), TraduzUpper(QStringLiteral("firmware")));
    AddField(grid, QStringLiteral("ServicePack"), TraduzUpper(QStringLiteral("servicePack")));
    AddField(grid, QStringLiteral("Idioma"), TraduzUpper(QStringLiteral("idioma")));
    AddField(grid, QStringLiteral("UUid"), QStringLiteral("UUID"));
    AddField(grid, QStringLiteral("UltAtualizacao"), TraduzUpper(QStringLiteral("ultAtualizacao")));
    AddField(grid, QStringLiteral("DataHora"), TraduzUpper(QStringLiteral("dataHora")));
    // An empty stretched row after the last field keeps the fields packed at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    lay->addWidget(FLayMeuBS, 1);

    // Languages tab.
    FLayIdiomas = new QWidget(Content());
    FLayIdiomas->setObjectName(QStringLiteral("layIdiomas"));
    auto *idiomas = new QVBoxLayout(FLayIdiomas);
    idiomas->setSpacing(U(12));
    FLblSelecioneIdioma = new QLabel(FLayIdiomas);
    FLblSelecioneIdioma->setObjectName(QStringLiteral("lblSelecioneIdioma"));
    idiomas->addWidget(FLblSelecioneIdioma);
    auto *flags = new QGridLayout;
    flags->setSpacing(U(12));
    for (int i = 0; i < QtdIdiomas; ++i) {
        auto *b = new QToolButton(FLayIdiomas);
        b->setObjectName(QStringLiteral("flag%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(U(155), U(112)));
        b->setText(QString::fromUtf8(kBandeiras[i].caption));
        connect(b, &QToolButton::clicked, this, [this, i] { acnSelectLanguage(i); });
        // Flags fill rows left to right, with kFlagsPerRow flags per row, which MoveRow relies on
        // when it steps by a whole row.
        flags->addWidget(b, i / kFlagsPerRow, i % kFlagsPerRow);
        FFlags[i] = b;
    }
    idiomas->addLayout(flags);
    FImgConfirmaIdioma = new QPushButton(FLayIdiomas);
    FImgConfirmaIdioma->setObjectName(QStringLiteral("imgConfirmaIdioma"));
    FImgConfirmaIdioma->setFocusPolicy(Qt::NoFocus);
    FImgConfirmaIdioma->setMinimumSize(U(360), U(80));
    FImgConfirmaIdioma->setIconSize(QSize(U(40), U(40)));
    connect(FImgConfirmaIdioma, &QPushButton::clicked, this, [this] { acnConfirmaIdioma(); });
    idiomas->addWidget(FImgConfirmaIdioma, 0, Qt::AlignHCenter);
    idiomas->addStretch(1);
    lay->addWidget(FLayIdiomas, 1);

    FLblSelecioneIdioma->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(24)));
    // The first selection paints every flag and the confirm button; the scanner tab is shown
    // first.
    acnSelectLanguage(int(FIdiomaTemporario));
    acnTabMeuBS();
}

QLineEdit *TfrmConfiguracoesOrva6::AddField(QGridLayout *_Grid, const QString &_Name, const QString &_Caption)
{
    const int row = _Grid->rowCount();
    auto *lbl = new QLabel(_Caption, FLayMeuBS);
    lbl->setObjectName(QStringLiteral("lbl") + _Name);
    auto *edt = new QLineEdit(FLayMeuBS);
    edt->setObjectName(QStringLiteral("edt") + _Name);
    edt->setReadOnly(true);
    edt->setFocusPolicy(Qt::NoFocus);
    const CategoryLook &l = Look();
    lbl->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.detailText.name()).arg(U(20)));
    edt->setMinimumHeight(U(48));
    // A value to read, not a field to fill: no frame, no field background.
    edt->setFrame(false);
    edt->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none;"
                                      " font-size: %2px; font-weight: bold; padding: 0; }")
                           .arg(l.text.name())
                           .arg(U(22)));
    _Grid->addWidget(lbl, row, 0);
    _Grid->addWidget(edt, row, 1);
    return edt;
}

QString TfrmConfiguracoesOrva6::FieldText(const QString &_Name) const
{
    // Returns an empty string for a name that has no field.
    const auto *edt = FLayMeuBS->findChild<QLineEdit *>(QStringLiteral("edt") + _Name);
    return edt ? edt->text() : QString();
}

bool TfrmConfiguracoesOrva6::FieldShown(const QString &_Name) const
{
    const auto *edt = FLayMeuBS->findChild<QLineEdit *>(QStringLiteral("edt") + _Name);
    return edt && !edt->isHidden();
}

void TfrmConfiguracoesOrva6::UpdateInfoMeuBrisel(TClass_Brisel *_Brisel)
{
    // A null scanner leaves the values as they were.
    if (!_Brisel)
        return;
    auto set = [this](const QString &_Name, const QString &_Text, bool _Shown = true) {
        auto *edt = FLayMeuBS->findChild<QLineEdit *>(QStringLiteral("edt") + _Name);
        auto *lbl = FLayMeuBS->findChild<QLabel *>(QStringLiteral("lbl") + _Name);
        edt->setText(_Text);
        edt->setVisible(_Shown);
        lbl->setVisible(_Shown);
    };
    set(QStringLiteral("NrSerie"),
        QString::number(_Brisel->GetNrSerie()) + QStringLiteral(" - ") + _Brisel->GetTipoEquipamentoLabel());
    set(QStringLiteral("Firmware"), _Brisel->GetVersaoFirmware());
    set(QStringLiteral("ServicePack"), QString::number(_Brisel->GetVersaoServicePack()));
    set(QStringLiteral("Idioma"), _Brisel->GetIdioma());
    set(QStringLiteral("UUid"), _Brisel->GetUUID());
    const int tipo = _Brisel->GetTipoEquipamentoOrdinal();
    // Equipment ordinals 8 to 15 show the last update. Date and time show for 8 and for 10 to 15,
    // so ordinal 9 shows only the last update. Hidden fields also get an empty text.
    const bool ultAtualizacao = tipo >= 8 && tipo <= 15;
    set(QStringLiteral("UltAtualizacao"), ultAtualizacao ? _Brisel->GetDataUltAtualizacao() : QString(),
        ultAtualizacao);
    const bool dataHora = tipo == 8 || (tipo >= 10 && tipo <= 15);
    set(QStringLiteral("DataHora"), dataHora ? _Brisel->GetDataHoraV4() : QString(), dataHora);
}

bool TfrmConfiguracoesOrva6::TabIdiomasShown() const
{
    // isHidden reflects an explicit hide, so the answer is correct even before the screen itself
    // is visible.
    return !FLayIdiomas->isHidden();
}

QString TfrmConfiguracoesOrva6::SelecioneIdiomaText() const
{
    return FLblSelecioneIdioma->text();
}

void TfrmConfiguracoesOrva6::acnTabMeuBS()
{
    FLayIdiomas->hide();
    FLayMeuBS->show();
    FTabMeuBS->setStyleSheet(Look().ButtonStyle(true, U(14), U(22)));
    FTabIdiomas->setStyleSheet(Look().ButtonStyle(false, U(14), U(22)));
}

void TfrmConfiguracoesOrva6::acnTabIdiomas()
{
    FLayMeuBS->hide();
    FLayIdiomas->show();
    FTabMeuBS->setStyleSheet(Look().ButtonStyle(false, U(14), U(22)));
    FTabIdiomas->setStyleSheet(Look().ButtonStyle(true, U(14), U(22)));
}

void TfrmConfiguracoesOrva6::acnSelectLanguage(int _Indice)
{
    const auto idioma = TTipoIdiomaDeIndice(_Indice);
    // An index with no matching language changes nothing.
    if (!idioma)
        return;
    FIdiomaTemporario = *idioma;
    PaintFlags();
}

void TfrmConfiguracoesOrva6::PaintFlags()
{
    const int escolhido = int(FIdiomaTemporario);
    const CategoryLook &l = Look();
    for (int i = 0; i < QtdIdiomas; ++i) {
        // The picked flag uses its base picture; every other flag uses the "_off" image.
        FFlags[i]->setIcon(TdmImages::Instance().Image(
            kIdiomas, QString::fromLatin1(kBandeiras[i].picture) + (i == escolhido ? "" : "_off"),
            FFlags[i]->iconSize()));
        // The keyboard's position is framed, not only coloured.
        FFlags[i]->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: %2px; background: transparent;"
                                                " border: %3px solid %4; border-radius: %5px; padding: %5px; }")
                                     .arg(l.text.name())
                                     .arg(U(18))
                                     .arg(U(4))
                                     .arg(i == escolhido ? l.accent.name() : QStringLiteral("transparent"))
                                     .arg(U(8)));
    }
    // With no dictionary manager, the pick counts as the current language, so confirm stays
    // disabled.
    const bool atual = !DictionaryManager() || DictionaryManager()->IdiomaApp() == FIdiomaTemporario;
    FImgConfirmaIdioma->setEnabled(!atual);
    FImgConfirmaIdioma->setIcon(TdmImages::Instance().Image(
        kIdiomas, atual ? QStringLiteral("btnConfirmaIdioma_off") : QStringLiteral("btnConfirmaIdioma_on"),
        FImgConfirmaIdioma->iconSize()));
    FImgConfirmaIdioma->setStyleSheet(Look().ButtonStyle(!atual, U(20), U(22)));
    // Both texts are translated into the picked language, not the app's language.
    FImgConfirmaIdioma->setText(TraduzByLanguage(QStringLiteral("confirmaIdioma"), FIdiomaTemporario).toUpper());
    FLblSelecioneIdioma->setText(TraduzByLanguage(QStringLiteral("selecioneIdioma"), FIdiomaTemporario));
}

void TfrmConfiguracoesOrva6::MoveHighlight(int _Delta)
{
    if (!TabIdiomasShown())
        return;
    // Clamping stops at the ends, so moving left from index 0 stays at 0.
    acnSelectLanguage(std::clamp(int(FIdiomaTemporario) + _Delta, 0, QtdIdiomas - 1));
}

void TfrmConfiguracoesOrva6::MoveRow(int _Delta)
{
    if (!TabIdiomasShown()) {
        if (_Delta > 0)
            acnTabIdiomas();
        return;
    }
    // A step by one row that would leave the grid is ignored rather than wrapped.
    const int destino = int(FIdiomaTemporario) + _Delta * kFlagsPerRow;
    if (destino >= 0 && destino < QtdIdiomas)
        acnSelectLanguage(destino);
}

bool TfrmConfiguracoesOrva6::focusNextPrevChild(bool)
{
    // Two tabs: either direction goes to the other one.
    if (TabIdiomasShown())
        acnTabMeuBS();
    else
        acnTabIdiomas();
    // Returning true consumes the Tab key, so focus never leaves the screen.
    return true;
}

void TfrmConfiguracoesOrva6::Choose()
{
    // On the scanner tab, or when the picked language is already the current one, Choose does
    // nothing.
    if (TabIdiomasShown() && FImgConfirmaIdioma->isEnabled())
        acnConfirmaIdioma();
}

void TfrmConfiguracoesOrva6::acnConfirmaIdioma()
{
    // The pick is copied into the reply handler, so the language that is saved is the one that was
    // asked about.
    const TTipoIdioma escolhido = FIdiomaTemporario;
    // The whole question, buttons included, in the language being chosen.
    const TClassDictionaryManager::IdiomaTemporario idioma(DictionaryManager(), escolhido);
    CommonDialogs::Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("confirmaAlteraIdioma"),
                                [this, escolhido](int _R) {
                                    // Only reply 1 saves the language; any other reply leaves
                                    // everything unchanged.
                                    if (_R != 1 || !DictionaryManager())
                                        return;
                                    DictionaryManager()->SaveNewLanguage(escolhido);
                                    CommonDialogs::Information(QStringLiteral("Informacao"),
                                                               QStringLiteral("finalizandoAplicacao"), [this](int) {
                                                                   if (FEventQuit)
                                                                       FEventQuit();
                                                               });
                                });
}

void TfrmConfiguracoesOrva6::acnBack()
{
    // Leaves without saving; a language that was picked but not confirmed is dropped.
    Finish(1);
}
