// The page visuals kit: the two call-to-action buttons (input rule, hover looks, width rule,
// busy wrapper), the gradient text, the edge fade, the hero glow and the hero icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/log.h"
#include "core/timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/animated_hero_icon.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/edge_fade_scroll.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/gradient_text.h"
#include "ui/widgets/hero_gradient_background.h"

namespace korvane {
namespace {

// Drives the page visuals with no person and no waiting: pointer events go straight to a widget,
// animations are moved by hand to a chosen time, and painted results are read back from grabbed
// images. The button tests share a fixture whose counter goes up when a button's action runs,
// which shows whether a gesture counted. The animation duration factor outlives the call that sets
// it, so tests set 1 where they need a running animation to step through and 0 where a change must
// land at once. Fade stops, glow gradients and pulse looks come from plain functions and are
// checked against worked numbers.
void enter(QWidget* w) {
  QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(w, &e);
}

// A white page holding one widget in a column, `width` wide.
struct Column {
  explicit Column(int width) {
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(Qt::white));
    layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no margins and a fixed page width, the layout hands its child the whole width, so this
    // is how a test imposes a width on a button.
    page.setFixedWidth(width);
  }
  // Held by value: leaving the scope deletes the page with its layout and the widgets added to it,
  // so tests don't delete the buttons themselves.
  QWidget page;
  QVBoxLayout* layout;
};

class CtaTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Label widths and ellipsis cuts depend on the font, so the fonts are loaded before a test
    // makes its first button.
    fonts::loadBundledFonts();
  }

  // Each button kind, built with an action that counts its runs.
  std::vector<std::pair<const char*, std::function<CtaButton*()>>> kinds() {
    // These are factories, not finished buttons: each call makes a new button without a parent,
    // which the caller must place in a layout. The actions capture the fixture, so a button must
    // not outlive its test.
    return {
        {"primary",
         [this] {
           return new GradientPrimaryCta({.label = "Sign in", .onPressed = [this] { ++runs; }});
         }},
        {"outline",
         [this] {
           return new OutlineCta({.label = "Use as a guest", .onPressed = [this] { ++runs; }});
         }},
    };
  }
  int runs = 0;
};

TEST_F(CtaTest, AReleaseOnTheButtonRunsOnceAReleaseElsewhereRunsNothing) {
  for (const auto& [name, make] : kinds()) {
    Column column(300);
    CtaButton* button = make();
    column.layout->addWidget(button);
    column.page.show();
    // The fixture is new for each test but not for each pass of this loop, so the count is cleared
    // by hand.
    runs = 0;

    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(button->pressed()) << name;
    EXPECT_DOUBLE_EQ(button->pressScale(), CtaButton::kPressedScale) << name;
    EXPECT_EQ(runs, 0) << name;  // nothing runs on the way down
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(runs, 1) << name;
    EXPECT_DOUBLE_EQ(button->pressScale(), 1.0) << name;

    // Pressed, dragged away and released there: the pointer stays with the button, as the
    // window system's grab delivers it.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // The point is 30 pixels right of the button and 20 above it. The count stays at the 1 left by
    // the first tap.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 30, -20));
    EXPECT_EQ(runs, 1) << name;
    EXPECT_FALSE(button->pressed()) << name;
    EXPECT_DOUBLE_EQ(button->pressScale(), 1.0) << name;

    // A press the window loses (the button hides) is cancelled too.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    button->hide();
    EXPECT_DOUBLE_EQ(button->pressScale(), 1.0) << name;
    button->show();
    // Hiding must forget the press itself and not just its shrunken look, or this release over the
    // button would count as a second run.
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(runs, 1) << name;
  }
}

TEST_F(CtaTest, HoverDimsThePrimaryAtOnceAndTintsTheOutlineOverItsTransition) {
  // The tint needs its real length here, so that it can be stopped half-way.
  anim::setDurationFactor(1);
  GradientPrimaryCta primary({.label = "Sign in", .onPressed = [] {}});
  EXPECT_DOUBLE_EQ(primary.opacity(), 1.0);
  enter(&primary);
  EXPECT_DOUBLE_EQ(primary.opacity(), GradientPrimaryCta::kHoverOpacity);  // no animation

  OutlineCta outline({.label = "Go Home", .onPressed = [] {}});
  EXPECT_EQ(outline.fillColor(), QColor(Qt::white));
  enter(&outline);
  auto* tint = outline.findChild<QVariantAnimation*>();
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->duration(), 150);
  EXPECT_EQ(outline.fillColor(), QColor(Qt::white));  // not yet
  // Jumps to the middle of the 150 ms without waiting. The colour must have left white and not yet
  // reached the hover tint, which a jump straight to the end would fail.
  tint->setCurrentTime(75);
  EXPECT_NE(outline.fillColor(), QColor(Qt::white));
  EXPECT_NE(outline.fillColor(), QColor(0xDA, 0xED, 0xFF));
  tint->setCurrentTime(150);
  // rgb() compares the packed 8-bit colour without alpha, while QColor's own comparison also looks
  // at alpha and the colour spec.
  EXPECT_EQ(outline.fillColor().rgb(), QColor(0xDA, 0xED, 0xFF).rgb());
  EXPECT_EQ(outline.textColor().rgb(), QColor(0x07, 0x28, 0x69).rgb());

  QEvent leave(QEvent::Leave);
  // Set before the leave event, so the way back ends within the send and the colours can be read
  // straight after it.
  anim::setDurationFactor(0);
  QApplication::sendEvent(&outline, &leave);
  EXPECT_EQ(outline.fillColor().rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(outline.textColor().rgb(), QColor(tokens::kInk).rgb());
}

TEST_F(CtaTest, WidthIsImposedByTheParentElseContentPlusInsets) {
  // A long outline label in a 200-pixel parent: 200 wide, cut with an ellipsis.
  Column narrow(200);
  auto* outline =
      new OutlineCta({.label = "Check for updates and install them right now", .onPressed = [] {}});
  narrow.layout->addWidget(outline);
  narrow.page.show();
  EXPECT_EQ(outline->width(), 200);
  EXPECT_TRUE(outline->shownLabel().endsWith(QChar(0x2026))) << outline->shownLabel().toStdString();

  // Stretched by a wide parent.
  Column wide(360);
  auto* primary = new GradientPrimaryCta({.label = "Create account", .onPressed = [] {}});
  wide.layout->addWidget(primary);
  wide.page.show();
  EXPECT_EQ(primary->width(), 360);
  EXPECT_EQ(primary->height(), 44);

  // No width imposed: the label plus the two 32-pixel insets, at the UI scale.
  QWidget page;
  // The button has a parent but no layout, so nothing sets its width and the size hint speaks for
  // its content.
  auto* free = new GradientPrimaryCta({.label = "Update", .onPressed = [] {}, .height = 36}, &page);
  const QFont font = fonts::make(tokens::kFamilyShell, 16, 600);
  // The text advance is fractional and the hint is in whole pixels, hence the tolerance of 1.
  EXPECT_NEAR(free->sizeHint().width(), QFontMetricsF(font).horizontalAdvance("Update") + 64, 1);
  // The factor is set on the page and must reach the button below it: 36 × 1.25 = 45. The hint and
  // the real height are both checked, as no layout is there to apply the hint.
  UiScale::setFactor(&page, 1.25);
  EXPECT_EQ(free->sizeHint().height(), 45);
  EXPECT_EQ(free->height(), 45);
}

TEST_F(CtaTest, BusyFadesShowsItsLabelAndIgnoresThePointer) {
  anim::setDurationFactor(1);
  Column column(300);
  auto* busy = new BusyCta(
      new GradientPrimaryCta({.label = "Sign in", .onPressed = [this] { ++runs; }}), "Signing in…");
  column.layout->addWidget(busy);
  column.page.show();

  busy->setBusy(true);
  EXPECT_EQ(busy->button()->label(), "Signing in…");
  // Only direct children are searched, so an animation owned by the wrapped button can't be taken
  // for the wrapper's fade.
  auto* fade = busy->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 150);
  fade->setCurrentTime(150);
  EXPECT_DOUBLE_EQ(busy->opacity(), BusyCta::kBusyOpacity);
  testing::tap(busy->button());
  EXPECT_EQ(runs, 0);

  // Without this the fade back would take time, and the opacity read below would not be 1 yet.
  anim::setDurationFactor(0);
  busy->setBusy(false);
  EXPECT_EQ(busy->button()->label(), "Sign in");
  EXPECT_DOUBLE_EQ(busy->opacity(), 1.0);
  testing::tap(busy->button());
  // Exactly 1 also shows that the tap made while busy was dropped and not kept for later.
  EXPECT_EQ(runs, 1);
}

TEST(EdgeFadeStops, FadeOverTheExtentMeetingInTheMiddleOfShortAreas) {
  struct Case {
    double extent, height;
    std::array<double, 4> stops;
  };
  // The extent becomes a share of the height: 48 / 400 = 0.12, mirrored to 0.88 at the bottom. The
  // share stops at one half, so 48 / 80 = 0.6 becomes 0.5 and the two fades meet without crossing.
  // A height of 96 is the exact limit, and a height of 0 has no quotient, so its expected stops
  // are the same as for a short area.
  for (const Case& c : {
           Case{48, 400, {0, 0.12, 0.88, 1}}, Case{48, 80, {0, 0.5, 0.5, 1}},
           Case{48, 96, {0, 0.5, 0.5, 1}}, Case{48, 192, {0, 0.25, 0.75, 1}},
           Case{0, 400, {0, 0, 1, 1}}, Case{48, 0, {0, 0.5, 0.5, 1}},  // an empty area
       }) {
    const auto s = edgeFadeStops(c.extent, c.height);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(s[i], c.stops[i]) << c.extent << " over " << c.height << " stop " << i;
    }
  }
}

class BlackContent : public QWidget {
 protected:
  // The temporary painter ends at the semicolon, before the paint event returns, as Qt requires.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

TEST(EdgeFadeScrollTest, TheContentFadesOutAtTheEdgesOnly) {
  QWidget page;
  page.setAutoFillBackground(true);
  page.setPalette(QPalette(Qt::white));
  // A plain scroll area: its own filled background would escape the mask.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The black content has no size of its own, so it must be stretched to the viewport or there
  // would be nothing to fade.
  scroll->setWidgetResizable(true);
  scroll->setWidget(new BlackContent);
  auto* fade = new EdgeFadeScroll(scroll, 48, &page);
  fade->setGeometry(0, 0, 200, 400);
  page.resize(200, 400);
  page.show();
  const QImage shot = page.grab().toImage();
  EXPECT_GT(qGray(shot.pixel(100, 0)), 240);         // transparent: the page shows
  // Row 24 of a 48-pixel fade is about half black over white, near grey 128. The tolerance covers
  // sampling at pixel centres and rounding. Row 376 is its mirror, 400 − 24.
  EXPECT_NEAR(qGray(shot.pixel(100, 24)), 128, 12);  // half-way through the fade
  EXPECT_LT(qGray(shot.pixel(100, 48)), 10);         // opaque from the extent on
  EXPECT_LT(qGray(shot.pixel(100, 200)), 10);
  EXPECT_NEAR(qGray(shot.pixel(100, 376)), 128, 12);
  EXPECT_GT(qGray(shot.pixel(100, 399)), 240);
}

TEST(GradientTextTest, TheGradientSpansTheElidedLineAndPaintsOnlyTheGlyphs) {
  fonts::loadBundledFonts();
  QWidget page;
  page.setAutoFillBackground(true);
  page.setPalette(QPalette(Qt::white));
  auto* text = new GradientText("Welcome back, Maximiliana Bartholomew", tokens::kDisplaySmall, 1,
                                std::nullopt, &page);
  text->setGeometry(0, 0, 260, 40);
  page.resize(260, 40);
  page.show();
  const QStringList lines = text->lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
  // The box must be that of the cut line: no wider than the 260 on offer, yet filling most of it.
  EXPECT_LE(text->textBox().width(), 260);
  EXPECT_GT(text->textBox().width(), 200);

  // Glyph pixels run from brand blue at the first letter to sky blue at the ellipsis; nothing
  // white is drawn into the page beyond the glyphs.
  const QImage shot = page.grab().toImage();
  QColor first, last;
  // Columns are the outer loop, so the first match is the leftmost glyph pixel and the last is the
  // rightmost.
  for (int x = 0; x < shot.width(); ++x) {
    for (int y = 0; y < shot.height(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      // A glyph edge half mixed with white has a red of at least 127, so the limit of 40 drops
      // blended pixels that would blur the colour reading.
      if (c.red() < 40 && c.blue() > 180) {  // a solid glyph pixel
        if (!first.isValid()) first = c;
        last = c;
      }
    }
  }
  ASSERT_TRUE(first.isValid());
  // Green tells the two blues apart: it is low in the brand blue and clearly higher in the sky
  // blue.
  EXPECT_LT(first.green(), 0x60);
  EXPECT_GT(last.green(), 0x70);
}

TEST(HeroGlows, CentresInAlignmentUnitsRadiiOfTheShorterSide) {
  const auto glows = heroGlows();
  ASSERT_EQ(glows.size(), 2u);
  const QRadialGradient sky = heroGlowGradient(glows[0], QSizeF(1000, 500));
  // In a 1000 × 500 area the centre lies at 0.3 of the width and 0.2 of the height. The radius is
  // 0.8 × 500 = 400, taken from the height because it is the shorter side.
  EXPECT_EQ(sky.center(), QPointF(300, 100));
  EXPECT_DOUBLE_EQ(sky.radius(), 400);
  EXPECT_EQ(sky.stops().front().second.rgba(), qRgba(0x0F, 0x92, 0xF7, 64));
  // The glow is fully clear from 0.6 of the radius on, here 240 pixels from the centre.
  EXPECT_DOUBLE_EQ(sky.stops()[1].first, 0.6);
  EXPECT_EQ(sky.stops()[1].second.alpha(), 0);
  const QRadialGradient brand = heroGlowGradient(glows[1], QSizeF(1000, 500));
  EXPECT_EQ(brand.center(), QPointF(800, 400));
  EXPECT_DOUBLE_EQ(brand.radius(), 350);
  EXPECT_DOUBLE_EQ(brand.stops()[1].first, 0.55);

  HeroGradientBackground background(new QLabel("page"));
  EXPECT_DOUBLE_EQ(background.glowOpacity(), 0.6);
  background.resize(300, 200);
  background.show();
  EXPECT_EQ(background.child()->geometry(), QRect(0, 0, 300, 200));
}

TEST(PulseLookTest, FlashesUpInTheFirst100MsThenWidensWhileFading) {
  struct Case {
    double v, alpha, spread;
  };
  // At 0.025 the flash is half-way up, at 0.3. From 0.05 on the alpha follows 0.6 × (1 − v), so
  // the turning point gives 0.57 and not 0.6, and the end gives 0. The spread is 10 × v
  // throughout.
  for (const Case& c : {Case{0, 0, 0}, Case{0.025, 0.3, 0.25}, Case{0.05, 0.57, 0.5},
                        Case{0.5, 0.3, 5}, Case{1, 0, 10}}) {
    const PulseLook look = pulseLook(c.v);
    EXPECT_NEAR(look.alpha, c.alpha, 1e-9) << c.v;
    EXPECT_NEAR(look.spread, c.spread, 1e-9) << c.v;
  }
}

class HeroIconTest : public testing::WidgetTest {};

TEST_F(HeroIconTest, TheLogoLoadsOnceWithoutRestartingThePulse) {
  QWidget page;
  auto* icon = new AnimatedHeroIcon(80, TimerSource::system(), kAppIconAsset, &page);
  EXPECT_FALSE(icon->logoLoaded());
  EXPECT_EQ(icon->size(), QSize(80, 80));  // the logo spills past the box, not into the layout

  // Set before the first show, so a pulse restarted by showing or loading would lose it. The value
  // 0.25 read below is 500 ms of a 2000 ms cycle.
  icon->pulse()->setPhase(500);
  page.show();
  EXPECT_TRUE(icon->logoLoaded());
  EXPECT_DOUBLE_EQ(icon->pulseValue(), 0.25);
  page.hide();
  page.show();
  EXPECT_EQ(icon->assetReads(), 1);

  // The logo reaches 16 pixels past each side of the box.
  page.resize(200, 200);
  // The box now covers 60 to 140 and the logo reaches out to 44, so the pixel at (100, 50) is
  // outside the box but inside the spill.
  icon->move(60, 60);
  page.setAutoFillBackground(true);
  page.setPalette(QPalette(Qt::white));
  const QImage shot = page.grab().toImage();
  EXPECT_NE(shot.pixel(100, 50), qRgb(255, 255, 255));
}

TEST_F(HeroIconTest, AMissingLogoLeavesThePulseAroundAnEmptySpace) {
  // Must exist before the icon is made and shown, so that it catches the message of the failed
  // load.
  LogCapture log;
  QWidget page;
  auto* icon = new AnimatedHeroIcon(80, TimerSource::system(), ":/assets/Logo/missing.svg", &page);
  page.show();
  EXPECT_FALSE(icon->logoLoaded());
  EXPECT_TRUE(log.contains("[assets]"));
  // The pulse is part-way through its fade here, so the grab has to paint a ring with no logo
  // inside it.
  icon->pulse()->setPhase(600);
  EXPECT_NO_FATAL_FAILURE(page.grab());
}

}  // namespace
}  // namespace korvane
