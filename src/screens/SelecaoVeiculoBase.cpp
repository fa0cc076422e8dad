/*
 * Gives vehicle-selection screens a bar with search and home buttons and one shared set of
 * shortcut keys. Home can come from the button, from the Home key, or from a child screen that
 * finished with kResultadoHome. In each case it sets FBackHome and finishes with that same result,
 * so a chain of screens opened through AbreTela unwinds back to the start. Child widgets
 * registered with RecebeTeclasDe send their key presses through eventFilter to TeclaFilho, which
 * handles the shared shortcuts and passes navigation keys on to the screen's own keyPressEvent.
 */
#include "SelecaoVeiculoBase.h"

#include "ScreenHost.h"
#include "TClassDictionaryManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

SelecaoVeiculoBase::SelecaoVeiculoBase(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FCharge(_Charge)
{
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(32), U(12), U(32), U(12));
    lay->setSpacing(U(12));
    FBarra = new QHBoxLayout;
    FBarra->setSpacing(U(12));
    // The stretch comes first, so both buttons sit at the right of the bar.
    FBarra->addStretch(1);
    FSearch = new QPushButton(TraduzUpper(QStringLiteral("pesquisar")), Content());
    FSearch->setObjectName(QStringLiteral("btnPesquisa"));
    FHome = new QPushButton(TraduzUpper(QStringLiteral("inicio")), Content());
    FHome->setObjectName(QStringLiteral("btnHome"));
    for (QPushButton *b : {FSearch, FHome}) {
        // The buttons never take focus, so the keys stay with the screen.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(U(48));
        FBarra->addWidget(b);
    }
    connect(FSearch, &QPushButton::clicked, this, [this] { acnSearch(); });
    connect(FHome, &QPushButton::clicked, this, [this] { acnHome(); });
    lay->addLayout(FBarra);
    LookChanged();
}

void SelecaoVeiculoBase::LookChanged()
{
    // Guards against a call made before the buttons exist.
    if (!FHome)
        return;
    for (QPushButton *b : {FSearch, FHome})
        b->setStyleSheet(Look().ButtonStyle(false, U(8), U(18)));
}

void SelecaoVeiculoBase::acnHome()
{
    FBackHome = true;
    Finish(kResultadoHome);
}

void SelecaoVeiculoBase::AbreTela(std::unique_ptr<ScreenBase> _Tela, std::function<void()> _AoVoltar)
{
    // A child that finished with kResultadoHome makes this screen finish with the same result; any
    // other result runs _AoVoltar. Nothing runs once this screen has finished.
    ScreenHost::Instance().Open(std::move(_Tela), [this, aoVoltar = std::move(_AoVoltar)](int _Resultado) {
        if (Finished())
            return;
        if (_Resultado == kResultadoHome) {
            acnHome();
            return;
        }
        if (aoVoltar)
            aoVoltar();
    });
}

bool SelecaoVeiculoBase::TeclaComum(QKeyEvent *_Event)
{
    // Ctrl+F and Ctrl+L start a search; F or L alone are left to the screen or to the child.
    const bool ctrl = _Event->modifiers() & Qt::ControlModifier;
    switch (_Event->key()) {
    case Qt::Key_Home:
        acnHome();
        return true;
    case Qt::Key_F:
    case Qt::Key_L:
        if (!ctrl)
            return false;
        acnSearch();
        return true;
    default:
        return false;
    }
}

void SelecaoVeiculoBase::keyPressEvent(QKeyEvent *_Event)
{
    if (TeclaComum(_Event)) {
        _Event->accept();
        return;
    }
    ScreenBase::keyPressEvent(_Event);
}

void SelecaoVeiculoBase::RecebeTeclasDe(QWidget *_Filho)
{
    _Filho->installEventFilter(this);
}

bool SelecaoVeiculoBase::TeclaFilho(QWidget *, QKeyEvent *_Event)
{
    if (TeclaComum(_Event))
        return true;
    switch (_Event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Navigation keys typed in a child go to this screen's own handling and are consumed, so
        // the child does not act on them as well.
        keyPressEvent(_Event);
        return true;
    // Other keys, such as letters, stay with the child.
    default:
        return false;
    }
}

bool SelecaoVeiculoBase::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // Only key presses on widgets are checked; every other event goes to the base filter.
    if (_Event->type() == QEvent::KeyPress && _Watched->isWidgetType()) {
        auto *tecla = static_cast<QKeyEvent *>(_Event);
        if (TeclaFilho(static_cast<QWidget *>(_Watched), tecla))
            return true;
    }
    return ScreenBase::eventFilter(_Watched, _Event);
}
