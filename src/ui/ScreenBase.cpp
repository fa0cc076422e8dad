/*
 * Builds the frame shared by every full-screen form and routes its keys. The constructor stacks
 * title bar, content and footer in one margin-free vertical layout, sizes them through U so they
 * follow ScreenMetrics::Scale, then paints them with ApplyLook, which subclasses follow through
 * LookChanged. The back button stays hidden until ScreenHost calls OpenedByHost. The button and
 * Escape both end in Finish, which hands the screen to ScreenHost::Closed once.
 */
#include "ScreenBase.h"

#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "TClassMenu.h"
#include "TdmImages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

ScreenBase::ScreenBase(QWidget *_Parent) : QWidget(_Parent, Qt::Window | Qt::FramelessWindowHint)
{
    // The scale is read once here, so every U call of this screen uses the geometry in force when
    // it was created; a later ScreenMetrics::SetGeometry does not resize it.
    FScale = ScreenMetrics::Scale();
    setObjectName(QStringLiteral("screen"));
    setAttribute(Qt::WA_StyledBackground);

    FLayScale = new QVBoxLayout(this);
    FLayScale->setContentsMargins(0, 0, 0, 0);
    FLayScale->setSpacing(0);

    FTitleBar = new QFrame(this);
    FTitleBar->setObjectName(QStringLiteral("titleBar"));
    FTitleBar->setFixedHeight(U(72));
    auto *title = new QHBoxLayout(FTitleBar);
    title->setContentsMargins(U(24), 0, U(24), 0);
    title->setSpacing(U(16));
    FBack = new QPushButton(FTitleBar);
    FBack->setObjectName(QStringLiteral("imgBack"));
    FBack->setFlat(true);
    FBack->setFocusPolicy(Qt::NoFocus); // Escape and Backspace are its keys
    FBack->setCursor(Qt::PointingHandCursor);
    FBack->setFixedSize(U(56), U(56));
    FBack->setIconSize(QSize(U(44), U(44)));
    FBack->setIcon(
        TdmImages::Instance().Image(QStringLiteral("icones"), QStringLiteral("back_white"), FBack->iconSize()));
    // Hidden until OpenedByHost, so a screen never opened through the host, such as the root menu,
    // has no back button.
    FBack->hide();
    connect(FBack, &QPushButton::clicked, this, [this] { Back(); });
    FCategoryPicture = new QLabel(FTitleBar);
    FCategoryPicture->setFixedSize(U(66), U(44));
    FTitle = new QLabel(FTitleBar);
    FTitle->setObjectName(QStringLiteral("title"));
    FClock = new QLabel(FTitleBar);
    FClock->setObjectName(QStringLiteral("clock"));
    FClock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->addWidget(FBack);
    title->addWidget(FCategoryPicture);
    title->addWidget(FTitle, 1);
    title->addWidget(FClock);

    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("content"));

    FFooterBar = new QFrame(this);
    FFooterBar->setObjectName(QStringLiteral("footerBar"));
    FFooterBar->setFixedHeight(U(44));
    auto *footer = new QHBoxLayout(FFooterBar);
    footer->setContentsMargins(U(24), 0, U(24), 0);
    FFooter = new QLabel(FFooterBar);
    FFooter->setObjectName(QStringLiteral("footer"));
    footer->addWidget(FFooter, 1);

    FLayScale->addWidget(FTitleBar);
    FLayScale->addWidget(FContent, 1);
    FLayScale->addWidget(FFooterBar);

    ApplyLook();
}

ScreenBase::~ScreenBase() = default;

int ScreenBase::U(double _Units) const
{
    // Rounds to the nearest pixel and lifts a positive size that rounds to 0 up to 1. At scale
    // 1.35 (1920 x 1080) U(72) gives 97; at scale 0.3 U(1) gives 1 rather than 0; U(0) stays 0.
    const int px = int(std::lround(_Units * FScale));
    return (_Units > 0 && px < 1) ? 1 : px;
}

void ScreenBase::UpdateClock(const QString &_Text)
{
    FClock->setText(_Text);
    // Each screen forwards the text to the one opened above it, and the root menu, unknown to the
    // host, reaches the first open screen, so the whole chain gets it.
    if (ScreenBase *above = ScreenHost::Instance().Above(this))
        above->UpdateClock(_Text);
}

QString ScreenBase::ClockText() const
{
    return FClock->text();
}

void ScreenBase::SetTitle(const QString &_Text)
{
    FTitle->setText(_Text);
    setWindowTitle(_Text);
}

QString ScreenBase::Title() const
{
    return FTitle->text();
}

void ScreenBase::UpdateFooter()
{
    const TClassMenu *menu = MenuModel();
    SetFooter(menu ? menu->GetInfoRodapeSelecao() : QString());
}

void ScreenBase::SetFooter(const QString &_Text)
{
    FFooter->setText(_Text);
}

QString ScreenBase::Footer() const
{
    return FFooter->text();
}

QPushButton *ScreenBase::CreatePageArrow(bool _Next, std::function<void()> _OnClick)
{
    auto *b = new QPushButton(_Next ? QStringLiteral("\u203A") : QStringLiteral("\u2039"), FContent);
    b->setObjectName(_Next ? QStringLiteral("imgNextPage") : QStringLiteral("imgPrevPage"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(U(48), U(120));
    QSizePolicy p = b->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    b->setSizePolicy(p);
    b->hide();
    connect(b, &QPushButton::clicked, this, [_OnClick] { _OnClick(); });
    return b;
}

void ScreenBase::StylePageArrow(QPushButton *_Arrow) const
{
    // The plain button style with the arrow glyph at 40 units; the padding rule comes after it so
    // the glyph keeps the narrow 48-unit width.
    _Arrow->setStyleSheet(FLook.ButtonStyle(false, U(8), U(40)) + QStringLiteral("QPushButton { padding: 0; }"));
}

void ScreenBase::AddPagedRow(QBoxLayout *_Into, QWidget *_Page, QPushButton *_Prev, QPushButton *_Next)
{
    auto *linha = new QHBoxLayout;
    linha->setSpacing(U(10));
    linha->addWidget(_Prev, 0, Qt::AlignVCenter);
    linha->addWidget(_Page, 1);
    linha->addWidget(_Next, 0, Qt::AlignVCenter);
    _Into->addLayout(linha, 1);
}

void ScreenBase::AddToFooter(QWidget *_Widget)
{
    _Widget->setParent(FFooterBar);
    // The footer label was added with stretch 1, so a widget appended after it lands at the right
    // end.
    FFooterBar->layout()->addWidget(_Widget);
    _Widget->show();
}

void ScreenBase::ApplyLook()
{
    ApplyLook(CategoryLook::Current());
}

void ScreenBase::ApplyLook(const CategoryLook &_Look)
{
    FLook = _Look;
    // QString::arg fills the lowest-numbered free placeholders first, so the call order fixes the
    // mapping: %4 gets U(28), %5 (used twice) U(20), %8 U(28) and %9 the accent.
    setStyleSheet(QStringLiteral("#screen { background: %1; }"
                                 "#titleBar { background: %2; }"
                                 "#title { color: %3; font-size: %4px; font-weight: bold; }"
                                 "#clock { color: %3; font-size: %5px; }"
                                 "#footerBar { background: %6; }"
                                 "#footer { color: %7; font-size: %5px; }"
                                 "#imgBack { border: none; border-radius: %8px; }"
                                 "#imgBack:hover { background: %9; }")
                      .arg(FLook.background.name(), FLook.titleBar.name(), FLook.titleText.name())
                      .arg(U(28))
                      .arg(U(20))
                      .arg(FLook.footer.name(), FLook.footerText.name())
                      .arg(U(28))
                      .arg(FLook.accent.name()));
    FCategoryPicture->setPixmap(
        TdmImages::Instance().Image(QStringLiteral("categorias"), FLook.picture, FCategoryPicture->size()));
    // This also runs from the constructor, before a subclass's constructor body; there the virtual
    // call reaches only ScreenBase's empty LookChanged.
    LookChanged();
}

void ScreenBase::SetBackShown(bool _Shown)
{
    FBackAllowed = _Shown;
    // The button shows only when the screen allows it and the host has opened it; before Open this
    // only records the wish.
    FBack->setVisible(FBackAllowed && FOpenedByHost);
}

bool ScreenBase::BackShown() const
{
    // isHidden reads the explicit show/hide state, so the answer holds even while the screen
    // itself is not shown.
    return !FBack->isHidden();
}

void ScreenBase::OpenedByHost()
{
    FOpenedByHost = true;
    FBack->setVisible(FBackAllowed);
}

void ScreenBase::Finish(int _Result)
{
    // A second Finish is ignored: ScreenHost::Closed calls Finish(0) on screens above, so the host
    // hears of each screen once.
    if (FFinished)
        return;
    FFinished = true;
    FResult = _Result;
    ScreenHost::Instance().Closed(this);
}

void ScreenBase::Back()
{
    Finish(0);
}

void ScreenBase::keyPressEvent(QKeyEvent *_Event)
{
    switch (_Event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        Back();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        break;
    case Qt::Key_Left:
        MoveHighlight(-1);
        break;
    case Qt::Key_Right:
        MoveHighlight(1);
        break;
    case Qt::Key_Up:
        MoveRow(-1);
        break;
    case Qt::Key_Down:
        MoveRow(1);
        break;
    case Qt::Key_PageUp:
        TurnPage(-1);
        break;
    case Qt::Key_PageDown:
        TurnPage(1);
        break;
    default:
        // Other keys go to QWidget, which lets them travel on; the return skips the accept below.
        QWidget::keyPressEvent(_Event);
        return;
    }
    _Event->accept();
}
