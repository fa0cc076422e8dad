/*
 * Searches the category's index of manufacturer, group, model and system, using four text fields,
 * a result list and a magnifier button. Prepare must be called before the screen is shown: it sets
 * the origin, pre-fills and locks the fields that origin already fixes, and focuses the field to
 * type in. Every edit reruns Pesquisa, which rebuilds the list from the Diesel or Otto index with
 * one line per distinct partial description. Choosing a line stores the matching object in
 * FObjSelecionado and finishes with 1, while Back leaves it null. Key presses on the fields and
 * the list go through eventFilter, which routes Tab, arrows, Enter and Escape into the screen's
 * own handling.
 */
#include "TfrmPesquisaModeloSistemaOrva6.h"

#include "CommonDialogs.h"
#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Dictionary keys for the placeholders, in the field order manufacturer, group, model, system that
// FCampos and TCampo also use.
constexpr const char *kPrompts[4] = {"digiteMontadora", "digiteGrupo", "digiteModelo", "digiteSistema"};

// The magnifier drawn in the button's text colour: no font is sure to have the glyph.
QPixmap DesenhaLupa(int _Px, const QColor &_Cor)
{
    QPixmap px(_Px, _Px);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is a ninth of the size, at least 2 px. At 40 px the circle is centred at (16.8,
    // 16.8) with radius 12, and the handle starts near its rim, ending w short of the corner so
    // the round cap stays inside.
    const qreal w = qMax(2.0, _Px / 9.0);
    p.setPen(QPen(_Cor, w, Qt::SolidLine, Qt::RoundCap));
    const qreal r = _Px * 0.3;
    const QPointF c(_Px * 0.42, _Px * 0.42);
    p.drawEllipse(c, r, r);
    p.drawLine(c + QPointF(r * 0.72, r * 0.72), QPointF(_Px - w, _Px - w));
    return px;
}

// A null value gives an empty name.
QString NomeDe(const TClassDefaultMnuValue *_Valor)
{
    return _Valor ? _Valor->FNome : QString();
}

} // namespace

TfrmPesquisaModeloSistemaOrva6::TfrmPesquisaModeloSistemaOrva6(QWidget *_Parent) : ScreenBase(_Parent)
{
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(32), U(16), U(32), U(12));
    lay->setSpacing(U(12));
    auto *campos = new QGridLayout;
    campos->setHorizontalSpacing(U(16));
    campos->setVerticalSpacing(U(10));
    const char *nomes[4] = {"edtMontadora", "edtGrupo", "edtModelo", "edtSistema"};
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(Content());
        e->setObjectName(QString::fromLatin1(nomes[i]));
        e->setPlaceholderText(TraduzUpper(QString::fromLatin1(kPrompts[i])));
        e->setFixedHeight(U(52));
        e->installEventFilter(this);
        // Results follow the typing.
        connect(e, &QLineEdit::textEdited, this, [this] { Pesquisa(); });
        // Two fields per row: i / 2 picks the row and i % 2 the column, so manufacturer and group
        // share the first row.
        campos->addWidget(e, i / 2, i % 2);
        FCampos[size_t(i)] = e;
    }
    FLupa = new QPushButton(Content());
    FLupa->setObjectName(QStringLiteral("imgLupa"));
    // NoFocus lets a click on the magnifier leave the focus in the field being typed.
    FLupa->setFocusPolicy(Qt::NoFocus);
    FLupa->setFixedSize(U(72), U(114));
    connect(FLupa, &QPushButton::clicked, this, [this] { acnSearch(); });
    auto *topo = new QHBoxLayout;
    topo->addLayout(campos, 1);
    topo->addWidget(FLupa);
    lay->addLayout(topo);
    FLstResultado = new ScreenList(Content());
    FLstResultado->setObjectName(QStringLiteral("lstResultado"));
    FLstResultado->SetMetrics(U(64), U(20), U(16), U(32));
    FLstResultado->installEventFilter(this);
    connect(FLstResultado, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *_Item) { Escolhe(FLstResultado->row(_Item)); });
    lay->addWidget(FLstResultado, 1);
    // A search that finds nothing says so, rather than leaving an empty list.
    FLblSemResultado = new QLabel(Traduz(QStringLiteral("buscaSemResultado")), Content());
    FLblSemResultado->setAlignment(Qt::AlignCenter);
    FLblSemResultado->setWordWrap(true);
    FLblSemResultado->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().detailText.name()).arg(U(22)));
    FLblSemResultado->hide();
    lay->addWidget(FLblSemResultado);
    SetTitle(TraduzUpper(QStringLiteral("frmPesquisaModeloSistemaOrva6")));
    LookChanged();
}

void TfrmPesquisaModeloSistemaOrva6::LookChanged()
{
    // Does nothing while the list has not been created yet.
    if (!FLstResultado)
        return;
    const CategoryLook &l = Look();
    FLstResultado->SetLook(l);
    // %4 appears twice, once as the border radius and once as the horizontal padding.
    for (QLineEdit *e : FCampos)
        e->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 2px solid %3; border-radius: %4px;"
                           " font-size: %5px; padding: 0 %4px; }"
                           "QLineEdit:focus { border-color: %6; }"
                           "QLineEdit:disabled { background: %7; color: %8; }")
                .arg(l.plainButton.name(), l.text.name(), l.plainButtonBorder.name())
                .arg(U(8))
                .arg(U(20))
                .arg(l.accent.name(), l.background.name(), l.detailText.name()));
    FLupa->setStyleSheet(l.ButtonStyle(true, U(10), U(30)));
    FLupa->setIconSize(QSize(U(40), U(40)));
    // The pixmap's colour is fixed when it is drawn, so the icon is redrawn on each look change.
    FLupa->setIcon(DesenhaLupa(U(40), l.accentText));
}

void TfrmPesquisaModeloSistemaOrva6::Prepare(TOriginSearchEnum _Origin)
{
    ApplyLook();
    FOrigin = _Origin;
    // Resets the choice and the results, so one screen object can serve several searches.
    FObjSelecionado = nullptr;
    FLstResultado->clear();
    const TClassMenu *menu = MenuModel();
    const QString montadora = menu ? NomeDe(menu->MontadoraSelecionada()) : QString();
    const QString grupo = menu ? NomeDe(menu->GrupoSelecionado()) : QString();
    const QString modelo = menu ? NomeDe(menu->ModeloSelecionado()) : QString();
    const QString sistema = menu && menu->SistemaSelecionado() ? menu->SistemaSelecionado()->FNome : QString();
    for (QLineEdit *e : FCampos) {
        e->clear();
        e->setEnabled(true);
    }
    // osMontadora leaves all four fields empty and editable. osModelo locks the manufacturer and
    // focuses the model. osSistema locks the first three and leaves only the system to type.
    TCampo foco = cpMontadora;
    switch (_Origin) {
    case TOriginSearchEnum::osMontadora:
        break;
    case TOriginSearchEnum::osModelo:
        FCampos[cpMontadora]->setText(montadora);
        FCampos[cpMontadora]->setEnabled(false);
        FCampos[cpGrupo]->setText(grupo);
        FCampos[cpModelo]->setText(modelo);
        foco = cpModelo;
        break;
    case TOriginSearchEnum::osSistema:
        FCampos[cpMontadora]->setText(montadora);
        FCampos[cpGrupo]->setText(grupo);
        FCampos[cpModelo]->setText(modelo);
        for (TCampo c : {cpMontadora, cpGrupo, cpModelo})
            FCampos[c]->setEnabled(false);
        FCampos[cpSistema]->setText(sistema);
        foco = cpSistema;
        break;
    }
    FocaCampo(foco);
    UpdateFooter();
}

void TfrmPesquisaModeloSistemaOrva6::FocaCampo(TCampo _Campo)
{
    // The host focuses the screen when it shows it or a dialog closes: the field keeps it.
    setFocusProxy(FCampos[_Campo]);
    FCampos[_Campo]->setFocus();
    // Puts the cursor after any pre-filled text without selecting it.
    FCampos[_Campo]->end(false);
}

bool TfrmPesquisaModeloSistemaOrva6::FormVazio() const
{
    // A field holding only spaces counts as empty.
    for (const QLineEdit *e : FCampos)
        if (!e->text().trimmed().isEmpty())
            return false;
    return true;
}

void TfrmPesquisaModeloSistemaOrva6::acnSearch()
{
    // Only an explicit search on an empty form shows the message; typing that empties the form
    // just clears the list through Pesquisa.
    if (FormVazio()) {
        FLstResultado->clear();
        FLblSemResultado->hide();
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("buscaVazia"));
        FocaCampo(cpMontadora);
        return;
    }
    Pesquisa();
}

void TfrmPesquisaModeloSistemaOrva6::Pesquisa()
{
    FLstResultado->clear();
    FLblSemResultado->hide();
    TClassMenu *menu = MenuModel();
    if (!menu || FormVazio())
        return;
    auto &indice = menu->CategoriaSelecionada() == TMontadoraCategoria::montPesados ? menu->FListaMontGrModSisDiesel
                                                                                    : menu->FListaMontGrModSisOtto;
    const QString mont = FCampos[cpMontadora]->text().trimmed().toUpper();
    const QString grupo = FCampos[cpGrupo]->text().trimmed().toUpper();
    const QString modelo = FCampos[cpModelo]->text().trimmed().toUpper();
    const QString sistema = FCampos[cpSistema]->text().trimmed().toUpper();
    // From osSistema, rows match against the IDs of the menu's current selection (-1 where nothing
    // is selected) plus the system text; every other origin matches the four uppercased texts.
    const bool porSistema = FOrigin == TOriginSearchEnum::osSistema;
    const int montId = menu->MontadoraSelecionada() ? int(menu->MontadoraSelecionada()->FID) : -1;
    const int grupoId = menu->GrupoSelecionado() ? int(menu->GrupoSelecionado()->FID) : -1;
    const int modeloId = menu->ModeloSelecionado() ? int(menu->ModeloSelecionado()->FID) : -1;
    QSet<QString> listadas;
    // Repaints are held back while the list is rebuilt, then turned on again once.
    FLstResultado->setUpdatesEnabled(false);
    for (TClassMontGrupoModSis &linha : indice) {
        const bool casa = porSistema ? linha.MatchSelectionBySystem(montId, grupoId, modeloId, sistema)
                                     : linha.MatchSelection(mont, grupo, modelo, sistema);
        if (!casa)
            continue;
        const QString descricao = linha.GetDescricaoParcial();
        // Rows that share a partial description are listed once; the first match keeps the line
        // and its Guid.
        if (listadas.contains(descricao))
            continue;
        listadas.insert(descricao);
        QStringList detalhes;
        // The detail depth follows the match kind, relying on the enum order: past seMont it adds
        // the group, past seGrupo the model, and past seMod the system with its year range when
        // there is one.
        if (linha.FKindMatch > TSearchEnum::seMont)
            detalhes << NomeDe(linha.FGrupo);
        if (linha.FKindMatch > TSearchEnum::seGrupo)
            detalhes << NomeDe(linha.FModelo);
        if (linha.FKindMatch > TSearchEnum::seMod && linha.FSistema)
            detalhes << linha.FSistema->FNome + QLatin1Char(' ') + linha.FSistema->FFaixaAno;
        const int row =
            FLstResultado->AddLine(NomeDe(linha.FMontadora), detalhes.join(QStringLiteral(" \u2022 ")), {}, 0);
        QListWidgetItem *item = FLstResultado->item(row);
        // The Guid is what Escolhe looks up, and the details go into consecutive roles starting at
        // kDet1Role.
        item->setData(kGuidRole, linha.Guid());
        for (int d = 0; d < detalhes.size(); ++d)
            item->setData(kDet1Role + d, detalhes[d]);
    }
    FLstResultado->setUpdatesEnabled(true);
    // No row is left current, so Enter in a field does not pick a result by accident.
    FLstResultado->setCurrentRow(-1);
    FLstResultado->clearSelection();
    FLstResultado->scrollToTop();
    FLblSemResultado->setVisible(FLstResultado->count() == 0);
}

void TfrmPesquisaModeloSistemaOrva6::Escolhe(int _Row)
{
    TClassMenu *menu = MenuModel();
    QListWidgetItem *item = FLstResultado->item(_Row);
    if (!menu || !item)
        return;
    FObjSelecionado = menu->GetMontGrModSisByGUID(menu->CategoriaSelecionada(), item->data(kGuidRole).toString());
    // The opener reads FObjSelecionado once the screen has closed.
    Finish(1);
}

void TfrmPesquisaModeloSistemaOrva6::Back()
{
    // Cleared so the opener sees that nothing was chosen.
    FObjSelecionado = nullptr;
    ScreenBase::Back();
}

void TfrmPesquisaModeloSistemaOrva6::Choose()
{
    // In the list, Enter picks the current row if there is one; anywhere else it runs an explicit
    // search.
    if (FLstResultado->hasFocus()) {
        if (FLstResultado->currentRow() >= 0)
            Escolhe(FLstResultado->currentRow());
        return;
    }
    acnSearch();
}

void TfrmPesquisaModeloSistemaOrva6::MoveRow(int _Delta)
{
    if (FLstResultado->hasFocus()) {
        const int n = FLstResultado->count();
        if (n > 0)
            FLstResultado->setCurrentRow(qBound(0, FLstResultado->currentRow() + _Delta, n - 1));
        return;
    }
    // From a field, Down moves into the results at row 0 when there are any; Up does nothing.
    if (_Delta > 0 && FLstResultado->count() > 0) {
        FLstResultado->setFocus();
        FLstResultado->setCurrentRow(0);
    }
}

void TfrmPesquisaModeloSistemaOrva6::ProximoCampo()
{
    // Starts from 0 when no field has focus, then steps forward with wrap-around to the next
    // enabled field. Under osModelo, Tab from system (3) skips the locked manufacturer (0) and
    // lands on group (1).
    int atual = 0;
    for (int i = 0; i < 4; ++i)
        if (FCampos[size_t(i)]->hasFocus())
            atual = i;
    for (int passo = 1; passo <= 4; ++passo) {
        const int i = (atual + passo) % 4;
        if (FCampos[size_t(i)]->isEnabled()) {
            FocaCampo(TCampo(i));
            return;
        }
    }
}

bool TfrmPesquisaModeloSistemaOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // Anything other than a key press goes to the base.
    if (_Event->type() != QEvent::KeyPress)
        return ScreenBase::eventFilter(_Watched, _Event);
    auto *tecla = static_cast<QKeyEvent *>(_Event);
    if (_Watched == FLstResultado) {
        switch (tecla->key()) {
        case Qt::Key_Escape:
            // Out of the results, back to the typing.
            FLstResultado->clearSelection();
            FLstResultado->setCurrentRow(-1);
            // Escape leaves the list for the first enabled field.
            for (int i = 0; i < 4; ++i) {
                if (FCampos[size_t(i)]->isEnabled()) {
                    FocaCampo(TCampo(i));
                    break;
                }
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Enter and the arrows are handed to this screen's keyPressEvent instead of the list's
            // own handling; other keys stay with the list.
            keyPressEvent(tecla);
            return true;
        default:
            return false;
        }
    }
    switch (tecla->key()) {
    case Qt::Key_Tab:
        // Tab moves only among the enabled fields, in field order.
        ProximoCampo();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        keyPressEvent(tecla);
        return true;
    default:
        // Other keys return false, so the field edits the text as usual.
        return false;
    }
}
