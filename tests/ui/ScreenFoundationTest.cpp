// Screens: host, keys, clock, scale, looks; the step timer; the image module; the list.

#include "CategoryLook.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScreenBase.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreenTile.h"
#include "ScreensTestSupport.h"
#include "TClassMenu.h"
#include "TdmImages.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <cmath>

namespace {

// A screen that records its key actions.
class RecordingScreen : public ScreenBase
{
public:
    // Each key action is appended as text in order, so a test can compare the whole sequence.
    QStringList actions;

protected:
    void Choose() override { actions << "choose"; }
    // d is -1 for Left or PageUp and 1 for Right or PageDown, as the key table below expects.
    void MoveHighlight(int d) override { actions << QStringLiteral("move %1").arg(d); }
    void TurnPage(int d) override { actions << QStringLiteral("page %1").arg(d); }
};

class ScreenFoundationTest : public DialogTest
{
protected:
    // Finishes open screens from the top down until the host has none, settles so they are freed,
    // and resets the geometry so one test's screen size does not carry into the next.
    void TearDown() override
    {
        while (ScreenBase *top = ScreenHost::Instance().Top())
            top->Finish(0);
        Settle();
        ScreenMetrics::SetGeometry({});
        DialogTest::TearDown();
    }
};

TEST_F(ScreenFoundationTest, KeysAreTheSameOnEveryScreen)
{
    // Open returns the screen it took over as a ScreenBase; the cast holds because a
    // RecordingScreen was passed in.
    auto *screen = static_cast<RecordingScreen *>(ScreenHost::Instance().Open(std::make_unique<RecordingScreen>()));
    const std::pair<Qt::Key, const char *> keys[] = {
        {Qt::Key_Return, "choose"}, {Qt::Key_Enter, "choose"},   {Qt::Key_Left, "move -1"},
        {Qt::Key_Right, "move 1"},  {Qt::Key_PageUp, "page -1"}, {Qt::Key_PageDown, "page 1"},
    };
    QStringList expected;
    for (const auto &[key, action] : keys) {
        QTest::keyClick(screen, key);
        expected << action;
    }
    EXPECT_EQ(screen->actions, expected);
    // Escape and Backspace close a screen with result 0. The screen is hidden at once, but its
    // continuation runs and it is freed only after Settle.
    for (Qt::Key back : {Qt::Key_Escape, Qt::Key_Backspace}) {
        int closed = -1;
        QPointer<ScreenBase> s =
            ScreenHost::Instance().Open(std::make_unique<RecordingScreen>(), [&](int r) { closed = r; });
        QTest::keyClick(s, back);
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(closed, -1) << "the caller goes on after the key handler";
        Settle();
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(s.isNull());
    }
}

TEST_F(ScreenFoundationTest, HostShowsFullScreenFreesAfterTheContinuationAndClosesChildrenFirst)
{
    ScreenHost &host = ScreenHost::Instance();
    QPointer<ScreenBase> parent = host.Open(std::make_unique<RecordingScreen>());
    EXPECT_TRUE(parent->isVisible());
    // Open shows the screen full-screen at ScreenMetrics::Geometry, application-modal and
    // frameless.
    EXPECT_EQ(parent->geometry(), ScreenMetrics::Geometry());
    EXPECT_EQ(parent->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(parent->windowFlags() & Qt::FramelessWindowHint);

    std::vector<QString> order;
    bool childAliveInContinuation = false;
    // The continuation also records whether the child still exists when it runs.
    QPointer<ScreenBase> child = host.Open(std::make_unique<RecordingScreen>(), [&](int r) {
        order.push_back(QStringLiteral("child %1").arg(r));
        childAliveInContinuation = !child.isNull();
    });
    EXPECT_EQ(host.Top(), child.data());
    EXPECT_EQ(host.Above(parent), child.data());
    // Above(x) gives the screen opened over x, and Above(nullptr) gives the lowest open screen.
    EXPECT_EQ(host.Above(nullptr), parent.data()) << "the main menu passes the clock to the first screen";

    // Finishing the parent closes the child first. The depth is 0 at once, the child's
    // continuation runs with 0 (not the parent's 7) while the child object still exists, and both
    // are freed after Settle; the parent was opened with no continuation.
    parent->Finish(7);
    EXPECT_EQ(host.Depth(), 0);
    Settle();
    EXPECT_EQ(order, std::vector<QString>{"child 0"});
    EXPECT_TRUE(childAliveInContinuation);
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(parent.isNull());
}

TEST_F(ScreenFoundationTest, ClockGoesDownTheChainOfOpenScreens)
{
    ScreenHost &host = ScreenHost::Instance();
    ScreenBase *a = host.Open(std::make_unique<RecordingScreen>());
    ScreenBase *b = host.Open(std::make_unique<RecordingScreen>());
    // Updating a screen's clock passes the text to the screens above it; b's update does not reach
    // a, below it.
    a->UpdateClock("12/12/2026 17:45");
    EXPECT_EQ(a->ClockText(), "12/12/2026 17:45");
    EXPECT_EQ(b->ClockText(), "12/12/2026 17:45");
    b->UpdateClock("12/12/2026 17:46");
    EXPECT_EQ(a->ClockText(), "12/12/2026 17:45");
}

TEST_F(ScreenFoundationTest, RootLayoutScalesToFitTheScreen)
{
    struct Case
    {
        int width, height;
        double scale;
        int titleBar;
    };
    // The smaller of width / 1280 and height / 800: 16:9 and small screens scale by height.
    for (const Case &c : {Case{1280, 800, 1.0, 72}, Case{1366, 768, 0.96, 69}, Case{1920, 1080, 1.35, 97},
                          Case{1024, 600, 0.75, 54}, Case{1920, 1200, 1.5, 108}, Case{1024, 768, 0.8, 58}}) {
        ScreenMetrics::SetGeometry(QRect(0, 0, c.width, c.height));
        RecordingScreen s;
        EXPECT_DOUBLE_EQ(s.Scale(), c.scale);
        // Worked case at 1366x768: 1366/1280 is about 1.067 and 768/800 is 0.96, so the scale is
        // 0.96 and the 72-pixel title bar becomes 69.12, shown as 69. At 1024x768 the width ratio
        // 0.8 is the smaller one, and 57.6 rounds to 58.
        EXPECT_EQ(s.findChild<QFrame *>("titleBar")->height(), c.titleBar) << c.width;
    }
}

TEST_F(ScreenFoundationTest, FooterAndLooksFollowTheSelection)
{
    auto menu = std::make_unique<TClassMenu>();
    auto montadora = std::make_unique<TClassMontadora>();
    montadora->FNome = "Marca Exemplo";
    menu->SetMontadoraSelecionada(montadora.get());
    menu->SetCategoriaSelecionada(TMontadoraCategoria::montPesados);
    // montadora is lent by pointer and lives until the end of the test, past the
    // SetMenuModel(nullptr) that clears the model.
    SetMenuModel(std::move(menu));
    RecordingScreen s;
    s.UpdateFooter();
    EXPECT_EQ(s.Footer(), "Marca Exemplo");
    EXPECT_EQ(s.Look().categoria, TMontadoraCategoria::montPesados);
    SetMenuModel(nullptr);

    const CategoryLook looks[] = {CategoryLook::For(TMontadoraCategoria::montOtto),
                                  CategoryLook::For(TMontadoraCategoria::montPesados),
                                  CategoryLook::For(TMontadoraCategoria::montGenerico)};
    for (int i = 0; i < 3; ++i) {
        // Each category's picture must exist in the "categorias" collection.
        EXPECT_TRUE(TdmImages::Instance().Has("categorias", looks[i].picture)) << i;
        // Text on the bars and buttons must read in a bright workshop.
        auto contrast = [](QColor a, QColor b) {
            auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            auto lum = [&](QColor c) {
                return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
            };
            const double l1 = lum(a), l2 = lum(b);
            return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
        };
        EXPECT_GE(contrast(looks[i].titleBar, looks[i].titleText), 7.0) << i;
        EXPECT_GE(contrast(looks[i].accent, looks[i].accentText), 4.5) << i;
        EXPECT_GE(contrast(looks[i].plainButton, looks[i].plainButtonText), 7.0) << i;
        // The three accents must differ from each other, pair by pair.
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NE(looks[i].accent, looks[j].accent);
    }
}

TEST(ImageModuleTest, NamedPicturesRenderAtTheAskedSize)
{
    TdmImages &images = TdmImages::Instance();
    const std::pair<const char *, const char *> named[] = {
        {"logo", "orva6"},  {"icones", "close_white"}, {"icones", "close_black"}, {"icones", "check_black"},
        {"icones", "info"}, {"icones", "question"},    {"icones", "warning"},     {"icones", "error"},
        {"icones", "wait"}, {"categorias", "auto"},    {"categorias", "heavy"},   {"categorias", "gen"},
        {"abas", "btnToff"}, {"abas", "btnConD"},      {"abas", "btnIonG"},       {"opcoes", "falhas"},
        {"opcoes", "apagar"}, {"opcoes", "grafico"},
    };
    for (const auto &[collection, name] : named) {
        SCOPED_TRACE(name);
        // Every picture is rendered at 72x72.
        const QPixmap p = images.Image(collection, name, QSize(72, 72));
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.size(), QSize(72, 72));
        // Something is drawn, and not the whole square (the pictures keep their shape).
        const QImage img = p.toImage();
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128;
        // More than 5184 / 20 = 259 pixels must have alpha above 128, and fewer than all 5184.
        EXPECT_GT(opaque, 72 * 72 / 20);
        EXPECT_LT(opaque, 72 * 72);
    }
    EXPECT_TRUE(images.Names("icones").contains("close_white"));
    // Both an unknown name and an empty size give a null pixmap.
    EXPECT_TRUE(images.Image("icones", "sem_nome", QSize(32, 32)).isNull());
    EXPECT_TRUE(images.Image("icones", "info", QSize()).isNull());
}

// A long single word (the German "KOMBIINSTRUMENT") is never cut: the caption gets smaller
// until it fits, and a short one, or a wider tile, keeps the tile's size.
TEST(ScreenTileTest, ALongWordShrinksTheCaptionUntilItFits)
{
    ScreenTile t(0);
    t.SetLook(CategoryLook::For(TMontadoraCategoria::montOtto), 28, 8);
    t.resize(300, 120);
    t.show();
    // Processing events lets the shown tile take its size before any caption is measured.
    QCoreApplication::processEvents();
    t.SetCaption(QStringLiteral("ABS"));
    EXPECT_EQ(t.CaptionFontPx(), 28);
    // The caption font drops below 28 px until the word, bold at that size, fits the tile width
    // minus the layout's side margins; the check below rebuilds the same font to confirm it.
    t.SetCaption(QStringLiteral("KOMBIINSTRUMENT"));
    ASSERT_LT(t.CaptionFontPx(), 28);
    QFont f = t.font();
    f.setBold(true);
    f.setPixelSize(t.CaptionFontPx());
    const QMargins m = t.layout()->contentsMargins();
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(QStringLiteral("KOMBIINSTRUMENT")), 300 - m.left() - m.right());
    // At 900 pixels the word fits at full size, so after events are processed the caption returns
    // to 28.
    t.resize(900, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.CaptionFontPx(), 28);
}

TEST(ScreenListTest, LinesKeepTextDetailPictureAndTag)
{
    ScreenList list;
    // Each line stores a tag. Tag and RowOfTag give -1 for an out-of-range row or an unknown tag,
    // and CurrentTag gives -1 while no row is current.
    list.AddLine("Injeção", "Motor", TdmImages::Instance().Image("icones", "info", {32, 32}), 17, true);
    list.AddLine("ABS", "", QPixmap(), 42);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.Tag(1), 42);
    EXPECT_EQ(list.Detail(0), "Motor");
    EXPECT_EQ(list.item(0)->text(), "Injeção");
    EXPECT_EQ(list.RowOfTag(42), 1);
    EXPECT_EQ(list.RowOfTag(5), -1);
    EXPECT_EQ(list.CurrentTag(), -1);
    list.setCurrentRow(1);
    EXPECT_EQ(list.CurrentTag(), 42);
    EXPECT_EQ(list.Tag(9), -1);
}

} // namespace
