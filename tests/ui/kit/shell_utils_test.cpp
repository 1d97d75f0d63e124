#include "ui/kit/shell_utils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <ctime>

#include "support/fake_clock.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/app_shell_theme.h"

namespace korvane {
namespace {

// Local time is UTC while a test of dates runs.
class InUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qgetenv("TZ");
    hadTz_ = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      qputenv("TZ", previous_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray previous_;
  bool hadTz_ = false;
};

TEST_F(InUtc, RelativeTimeCutsToWholeUnitsThenShowsTheDate) {
  testing::FakeClock clock;
  const UtcTime now = *UtcTime::parse(u"2025-06-15T12:00:00Z");
  clock.setNowUs(now.micros());
  constexpr std::int64_t s = 1'000'000;
  struct Case {
    std::int64_t ago;  // microseconds
    const char* text;
  };
  const Case cases[] = {
      {59 * s, "Just now"},         {-3600 * s, "Just now"},  // in the future
      {5 * 60 * s, "5m ago"},       {60 * 60 * s - 1, "59m ago"},
      {61 * 60 * s, "1h ago"},      {(6 * 24 + 23) * 3600 * s, "6d ago"},
      {7 * 24 * 3600 * s, "Jun 8"}, {200 * 24 * 3600 * s, "Nov 27, 2024"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relativeTime(UtcTime::fromMicros(now.micros() - c.ago), clock), c.text)
        << c.ago / s << " s ago";
  }
  EXPECT_EQ(relativeTime(*UtcTime::parse(u"2024-03-05T09:00:00Z"), clock), "Mar 5, 2024");
}

TEST(PreprocessSvg, ClassesBecomeAttributesAndStyleAndFilterGo) {
  const QString svg =
      "<svg>\n<style type=\"text/css\">\n.a { fill: #fff; stroke-width: 2px; filter: url(#f); }\n"
      ".b{opacity:0.5}\n.b { stroke: red }\n</style>\n"
      "<filter id=\"f\">\n<feGaussianBlur/>\n</filter>\n"
      "<rect class=\"a\" width=\"4\"/><path class=\"a b\"/><circle class=\"zz\"/></svg>";
  EXPECT_EQ(preprocessSvg(svg),
            "<svg>\n\n\n<rect fill=\"#fff\" stroke-width=\"2\" width=\"4\"/>"
            "<path fill=\"#fff\" stroke-width=\"2\" stroke=\"red\"/><circle /></svg>");
  // Without a style element nothing but the filter changes.
  EXPECT_EQ(preprocessSvg("<svg><g class=\"x\"/><filter>a</filter></svg>"), "<svg><g /></svg>");
}

// Captions are set in capitals, but a capital Greek letter or micro sign would read as a Latin
// one: only Latin letters change.
TEST(UpperWords, LatinLettersOnlyTurnCapital) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Efficiency \u03B7", "EFFICIENCY \u03B7"},
      {"Phase angle \u03C6", "PHASE ANGLE \u03C6"},
      {"Resistivity \u03C1 (\u00B5\u03A9\u00B7m)", "RESISTIVITY \u03C1 (\u00B5\u03A9\u00B7M)"},
      {"Ik\u2033 3-phase", "IK\u2033 3-PHASE"},
      {"Stra\u00DFe \u00E9t\u00E9", "STRASSE \u00C9T\u00C9"},
      {"kVA \U0001D70F", "KVA \U0001D70F"},  // a symbol outside the basic plane stays whole
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upperWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

TEST(IsMobile, OnlyTheTestSwitchMakesTheDesktopBuildTakeThePhoneRule) {
  QWidget window;
  window.resize(500, 800);
  EXPECT_FALSE(isMobile(&window));
  setForcePhoneLayoutForTesting(true);
  struct Case {
    int w, h;
    bool mobile;
  };
  for (const Case& c : {Case{500, 800, true}, Case{768, 900, true}, Case{800, 700, false},
                        Case{1280, 590, true}, Case{1280, 720, false}}) {
    window.resize(c.w, c.h);
    EXPECT_EQ(isMobile(&window), c.mobile) << c.w << " x " << c.h;
  }
  // Logical pixels: zoomed in to 1.25, 960 × 720 is a 768 × 576 window.
  window.resize(960, 720);
  UiScale::setFactor(&window, 1.25);
  EXPECT_TRUE(isMobile(&window));
  setForcePhoneLayoutForTesting(false);
}

// The shadow of a `width` × 60 box at (100, 100), painted alone.
QImage shadowOnly(const BoxShadow& shadow, double scale = 1.0, int width = 200) {
  QImage image((width + 200) * scale, 300 * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintBoxShadow(p, QRectF(100 * scale, 100 * scale, width * scale, 60 * scale), 14, shadow, scale);
  return image;
}

int maxAlpha(const QImage& image) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
  }
  return most;
}

TEST(AppShellTheme, TheElegantShadowFallsBelowTheCard) {
  const QImage image = shadowOnly(AppShellTheme::shadowElegant());
  auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
  // The negative spread tucks it in: fainter above the card than below it.
  EXPECT_LT(alphaAt(200, 95), alphaAt(200, 165) / 2);
  EXPECT_GT(alphaAt(200, 165), 10);
  EXPECT_EQ(alphaAt(110, 140), alphaAt(289, 140));  // the sides mirror each other
  EXPECT_EQ(alphaAt(150, 170), alphaAt(249, 170));
  EXPECT_LE(maxAlpha(image), 102);  // never past its 40 %

  const QMarginsF reach = AppShellTheme::shadowElegant().reach();
  EXPECT_EQ(reach, QMarginsF(69, 49, 69, 89));
  EXPECT_EQ(AppShellTheme::shadowGlow().reach(), QMarginsF(71, 71, 71, 71));
}

TEST(AppShellTheme, AWideCardStretchesTheCachedCornersEvenly) {
  // A glow has no offset or spread: its middle reaches close to the colour's 45 %.
  const QImage wide = shadowOnly(AppShellTheme::shadowGlow(), 1.0, 900);
  EXPECT_EQ(qAlpha(wide.pixel(300, 130)), qAlpha(wide.pixel(700, 130)));
  EXPECT_EQ(qAlpha(wide.pixel(300, 90)), qAlpha(wide.pixel(700, 90)));
  EXPECT_EQ(qAlpha(wide.pixel(120, 90)), qAlpha(wide.pixel(1099 - 120, 90)));
  // The stretched middle matches what a card too narrow to stretch gets at the same depth.
  const QImage narrow = shadowOnly(AppShellTheme::shadowGlow(), 1.0, 200);
  EXPECT_NEAR(qAlpha(wide.pixel(110, 90)), qAlpha(narrow.pixel(110, 90)), 1);
  EXPECT_GT(qAlpha(wide.pixel(500, 130)), 0.45 * 255 * 0.6);
}

TEST(AppShellTheme, AScaledShadowIsTheSameShapeLarger) {
  const QImage one = shadowOnly(AppShellTheme::shadowTileHover());
  const QImage large = shadowOnly(AppShellTheme::shadowTileHover(), 1.25);
  for (QPoint p : {QPoint(200, 165), QPoint(98, 130), QPoint(200, 104)}) {
    EXPECT_NEAR(qAlpha(one.pixel(p)), qAlpha(large.pixel(p * 1.25)), 3) << p.x() << "," << p.y();
  }
}

}  // namespace
}  // namespace korvane
