/*
 * Paints push buttons, pilot lights, the buzzer, lamp towers and the motor starter off screen,
 * then compares single pixels and recorded text calls with the expected looks. Each component
 * comes from the catalog with its state word and some properties replaced, and probe points are
 * mostly fractions of its width and height, so they scale with the body. A text recorder has to
 * exist before the paint whose texts it is to catch. The buzzer's wave geometry is also checked as
 * plain numbers, without painting. The last test writes the looks to a contact sheet for viewing
 * by eye.
 */
#include "canvas/component_render/indicator_renderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::nearColor;
using testing::paintBody;

// The unlit lens colour expected of push buttons, LED buttons and pilot lights alike. An unlit LED
// bar is expected to show it too.
constexpr QRgb kDarkLens = 0xFF374151;

// The state word is replaced even by an empty one, while properties are laid over those the
// component was created with, key by key, so a property the test does not name keeps its created
// value.
CompInstance device(std::string_view typeId, std::string_view state, Json props = Json::object()) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  for (auto it = props.begin(); it != props.end(); ++it) c.props[it.key()] = it.value();
  return c;
}

// A point of the lens clear of its centre discs and highlight.
QRgb lensAt(const CompInstance& c, double radiusOfW) {
  // Six tenths of the lens radius to the right of the centre, at mid-height. For a radius of 0.36
  // of the width that is x = 0.5w + 0.216w = 0.716w.
  return paintBody(c).at(0.5 * c.w + 0.6 * radiusOfW * c.w, 0.5 * c.h);
}

// The lens lights in two ways: the state is exactly "on", or both "illuminated" and "lampOn" are
// the boolean true. The strings, the number 1 and the capital "ON" pin down that nothing is
// converted or matched loosely.
TEST(IndicatorRenderer, PushButtonLightsWhenHeldOrItsLampIsOn) {
  const struct {
    const char* state;
    Json props;
    bool lit;
  } cases[] = {
      {"off", Json::object(), false},
      {"on", Json::object(), true},
      {"off", {{"lampOn", true}}, false},  // no lamp without "illuminated"
      {"off", {{"illuminated", true}, {"lampOn", true}}, true},
      {"off", {{"illuminated", true}, {"lampOn", false}}, false},
      {"off", {{"illuminated", "true"}, {"lampOn", true}}, false},
      {"off", {{"illuminated", 1}, {"lampOn", true}}, false},
      {"off", {{"illuminated", true}, {"lampOn", "true"}}, false},
      {"on", {{"illuminated", true}, {"lampOn", false}}, true},
      {"", {{"illuminated", true}}, false},
      {"ON", Json::object(), false},
  };
  const std::pair<const char*, QRgb> buttons[] = {{"pb_grn", 0xFF16A34A},
                                                  {"pb_red", 0xFFDC2626},
                                                  {"pb_blu", 0xFF1D4ED8},
                                                  {"pb_yel", 0xFFCA8A04},
                                                  {"pb_wht", 0xFFCBD5E1}};
  // Every colour runs through every case, because the rule for lighting must not depend on the
  // type; only the lit colour does.
  for (const auto& [type, color] : buttons) {
    for (const auto& c : cases) {
      EXPECT_EQ(lensAt(device(type, c.state, c.props), 0.36), c.lit ? color : kDarkLens)
          << type << " " << c.state << " " << c.props.dump();
    }
  }
  // Unlit, the middle shows the cap colour faintly; lit, a pale disc.
  const CompInstance idle = device("pb_grn", "off");
  // The expected value is the green cap colour at 70 % over the dark lens: red 55 - 0.7 * 33 = 32,
  // green 65 + 0.7 * 98 = 134, blue 81 - 0.7 * 7 = 76. As blending rounds, the match is near, not
  // exact.
  EXPECT_TRUE(nearColor(paintBody(idle).at(0.5 * idle.w, 0.5 * idle.h), qRgb(32, 134, 76)));
}

// Unlike the plain buttons, these need no "illuminated" property: a boolean true "lampOn" lights
// lens and bar together. Holding the button lights the lens alone, which is the one case where the
// two differ.
TEST(IndicatorRenderer, LedButtonBarFollowsTheLampAndTheLensAlsoTheHold) {
  const struct {
    const char* state;
    Json props;
    bool lens;
    bool bar;
  } cases[] = {
      {"off", Json::object(), false, false},       {"on", {{"lampOn", false}}, true, false},
      {"off", {{"lampOn", true}}, true, true},     {"on", {{"lampOn", true}}, true, true},
      {"off", {{"lampOn", "true"}}, false, false},
  };
  for (const auto& [type, color] :
       {std::pair{"pb_led_g", 0xFF16A34Au}, std::pair{"pb_led_r", 0xFFDC2626u}}) {
    for (const auto& c : cases) {
      const CompInstance pb = device(type, c.state, c.props);
      // Both probes are measured in this lens radius: the lens 0.6r to the right of the centre,
      // the bar 0.69r above it. One image serves both, so they are known to hold at the same time.
      const double r = 0.34 * pb.w;
      const auto image = paintBody(pb);
      EXPECT_EQ(image.at(0.5 * pb.w + 0.6 * r, 0.5 * pb.h), c.lens ? color : kDarkLens)
          << type << " " << c.state << " " << c.props.dump();
      EXPECT_EQ(image.at(0.5 * pb.w, 0.5 * pb.h - 0.69 * r), c.bar ? color : kDarkLens)
          << type << " " << c.state << " " << c.props.dump();
    }
  }
}

TEST(IndicatorRenderer, PilotLightColourComesFromTheTypeAndLightsOnOn) {
  const std::pair<const char*, QRgb> pilots[] = {{"plt_red", 0xFFDC2626},
                                                 {"plt_grn", 0xFF16A34A},
                                                 {"plt_blu", 0xFFDC2626},
                                                 {"plt_yel", 0xFF16A34A}};
  for (const auto& [type, color] : pilots) {
    EXPECT_EQ(lensAt(device(type, "on"), 0.34), color) << type;
    // An empty or unknown word such as "lit" counts as off; only "on" lights the lamp.
    for (const char* state : {"off", "", "lit"}) {
      const CompInstance off = device(type, state);
      EXPECT_EQ(lensAt(off, 0.34), kDarkLens) << type << " " << state;
      // This x is in body units, not a fraction of the width: 0.3 falls on the outline at the left
      // edge, which is grey while the lamp is off.
      EXPECT_EQ(paintBody(off).at(0.3, 0.5 * off.h), 0xFFCBD5E1u) << type << " " << state;
    }
    const CompInstance on = device(type, "on");
    EXPECT_EQ(paintBody(on).at(0.4, 0.5 * on.h), color) << type;  // the outline takes the lamp
  }
}

// The expected ages follow frac(t / 0.4 + i / 3) for wave i, so the three waves stay a third of a
// period apart. Width is expected to shrink as 2 - age and opacity as 0.9 * (1 - age): at age 2/3
// they are 4/3 and 0.3.
TEST(IndicatorRenderer, BuzzerWavesAgeThroughAPeriodOfPointFourSeconds) {
  const auto start = buzzerWaves(0);
  EXPECT_DOUBLE_EQ(start[0].age, 0);
  EXPECT_NEAR(start[1].age, 1.0 / 3, 1e-12);
  EXPECT_NEAR(start[2].age, 2.0 / 3, 1e-12);
  EXPECT_DOUBLE_EQ(start[0].halfSpan, 0.2);
  EXPECT_DOUBLE_EQ(start[0].y, 0.26);
  EXPECT_DOUBLE_EQ(start[0].radius, 0.25);
  EXPECT_DOUBLE_EQ(start[0].opacity, 0.9);
  EXPECT_DOUBLE_EQ(start[0].width, 2);
  EXPECT_NEAR(start[2].width, 4.0 / 3, 1e-12);
  EXPECT_NEAR(start[2].opacity, 0.3, 1e-12);

  // A quarter period on, every wave has aged a quarter; half a period on, the oldest has come
  // round as a new one.
  const auto later = buzzerWaves(0.1);
  EXPECT_NEAR(later[0].age, 0.25, 1e-12);
  EXPECT_NEAR(later[2].age, 2.0 / 3 + 0.25, 1e-12);
  // Half a period adds 0.5 to 2/3, giving 7/6, which wraps round to 1/6.
  EXPECT_NEAR(buzzerWaves(0.2)[2].age, 1.0 / 6, 1e-12);
  const auto nearlyOld = buzzerWaves(0.399);
  // At 0.399 s the age is 0.9975, so the width is 2 - 0.9975 = 1.0025.
  EXPECT_NEAR(nearlyOld[0].width, 1.0025, 1e-9);
  for (const auto& wave : buzzerWaves(0.39999)) EXPECT_GE(wave.width, 0.8);

  const CompInstance on = device("buzzer", "on");
  const QImage first = paintBody(on, 0).image;
  // Whole periods must give the very same pixels, so the phase has to wrap without a visible
  // rounding error.
  EXPECT_EQ(paintBody(on, 0.4).image, first);
  EXPECT_EQ(paintBody(on, 0.8).image, first);
  // Exactly a third of a period would bring the ages back to 0, 1/3 and 2/3, only on other waves.
  // At 0.13 s they are 0.325, 0.658 and 0.992: the oldest wave has nearly faded and no new one has
  // started, so the picture differs from the first.
  EXPECT_NE(paintBody(on, 0.13).image, first);
  EXPECT_NE(paintBody(on, 0.27).image, first);
}

TEST(IndicatorRenderer, SilentBuzzerIsStill) {
  const CompInstance off = device("buzzer", "off");
  const QImage still = paintBody(off, 0).image;
  // With the state "off" the time must have no effect at all, hence whole images are compared and
  // not single points.
  for (const double t : {0.13, 0.27, 5.0}) EXPECT_EQ(paintBody(off, t).image, still) << t;
  const auto image = paintBody(off);
  EXPECT_EQ(image.at(0.5 * off.w, 0.42 * off.h), 0xFF7F1D1Du);
  EXPECT_EQ(image.at(1, 0.5 * off.h), 0xFF1F2937u);
  const auto on = paintBody(device("buzzer", "on"));
  EXPECT_EQ(on.at(0.5 * off.w, 0.42 * off.h), 0xFFFCA5A5u);
  // A fifth of the width off centre lies outside the pale middle and shows the red around it.
  EXPECT_EQ(on.at(0.5 * off.w + 0.2 * off.w, 0.42 * off.h), 0xFFDC2626u);
  EXPECT_EQ(on.at(0.35 * off.w, 0.9 * off.h), 0xFFDC2626u);  // leads
  EXPECT_EQ(on.at(0.65 * off.w, 0.9 * off.h), 0xFF1D4ED8u);
}

// The expected look of one tower lamp. The top is a fraction of the tower's height, and the glow
// is not seen pure but mixed with the lit colour by litLook.
struct Lamp {
  const char* letter;
  double top;
  QRgb lit;
  QRgb unlit;
  QRgb glow;
};

// The order R, Y, G is relied on below: the index of a lamp here also picks its column in the
// expected results and its tap zone.
constexpr Lamp kLamps[] = {{"R", 0.04, 0xFFDC2626, 0xFF7F1D1D, 0xFFFCA5A5},
                           {"Y", 0.32, 0xFFCA8A04, 0xFF78350F, 0xFFFDE68A},
                           {"G", 0.6, 0xFF16A34A, 0xFF14532D, 0xFF86EFAC}};

// Lit: the glow at half opacity over the lamp colour.
QRgb litLook(const Lamp& lamp) {
  // Averages two channels and rounds a half up. For the red lamp the red channel is (220 + 252 +
  // 1) / 2 = 236 and green and blue are (38 + 165 + 1) / 2 = 102.
  auto mix = [](int a, int b) { return (a + b + 1) / 2; };
  return qRgb(mix(qRed(lamp.lit), qRed(lamp.glow)), mix(qGreen(lamp.lit), qGreen(lamp.glow)),
              mix(qBlue(lamp.lit), qBlue(lamp.glow)));
}

// A lamp lights only if "_lamps" is an object whose entry for its letter is the boolean true. The
// state is "on" throughout, so the dark cases also show that the state word lights nothing.
TEST(IndicatorRenderer, TowerLampsLightOnlyForABooleanTrueEntry) {
  const struct {
    Json props;
    bool lit[3];
  } cases[] = {
      {Json::object(), {false, false, false}},
      {{{"_lamps", "RYG"}}, {false, false, false}},
      {{{"_lamps", Json::array({true, true, true})}}, {false, false, false}},
      {{{"_lamps", {{"R", "true"}, {"Y", 1}, {"G", nullptr}}}}, {false, false, false}},
      {{{"_lamps", {{"R", true}}}}, {true, false, false}},
      {{{"_lamps", {{"Y", true}, {"R", false}}}}, {false, true, false}},
      {{{"_lamps", {{"G", true}}}}, {false, false, true}},
      {{{"_lamps", {{"R", true}, {"Y", true}, {"G", true}}}}, {true, true, true}},
      {{{"_lamps", {{"R", false}, {"Y", false}, {"G", false}}}}, {false, false, false}},
  };
  for (const char* type : {"tower_l", "tower_dc"}) {
    for (const auto& c : cases) {
      const CompInstance tower = device(type, "on", c.props);
      const auto image = paintBody(tower);
      SvgTextRecorder recorder;
      // Painted a second time because the first paint ran before the recorder existed, so its
      // texts were not caught.
      paintBody(tower);
      for (int i = 0; i < 3; ++i) {
        const Lamp& lamp = kLamps[i];
        // A fifth of the height below the lamp's top: 0.24h for R, 0.52h for Y and 0.8h for G.
        const QRgb probe = image.at(0.75 * tower.w, (lamp.top + 0.2) * tower.h);
        if (c.lit[i]) {
          EXPECT_TRUE(nearColor(probe, litLook(lamp))) << type << c.props.dump() << lamp.letter;
        } else {
          EXPECT_EQ(probe, lamp.unlit) << type << c.props.dump() << lamp.letter;
        }
        const SvgTextCall* letter = recorder.find(lamp.letter);
        // Ends the test if the letter was not drawn, as the next check reads through the pointer.
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->color, c.lit[i] ? QColor(0xFFFFFFFF) : render::withOpacity(lamp.lit, 0.5))
            << type << c.props.dump() << lamp.letter;
      }
    }
  }
  // Each call has its own recorder, so the lists hold one tower's texts in drawing order and do
  // not add up over calls.
  const auto lampsOf = [](const char* type) {
    SvgTextRecorder recorder;
    paintBody(device(type, "off"));
    return recorder.texts();
  };
  EXPECT_EQ(lampsOf("tower_l"), (QStringList{"R", "Y", "G", "AC"}));
  EXPECT_EQ(lampsOf("tower_dc"), (QStringList{"R", "Y", "G", "DC"}));
}

TEST(IndicatorRenderer, TowerLampsStayInsideTheirTapZones) {
  // The controller picks R above 0.31h, Y above 0.59h, G above 0.87h. Each lamp lit alone shows
  // its glow only inside its own zone.
  const double zones[] = {0, 0.31, 0.59, 0.87};
  for (int i = 0; i < 3; ++i) {
    const Lamp& lamp = kLamps[i];
    const CompInstance tower = device("tower_l", "", {{"_lamps", {{lamp.letter, true}}}});
    const auto image = paintBody(tower, 0, 8);
    int glowRows = 0;
    for (int row = 0; row < image.image.height(); ++row) {
      // The middle of the pixel row in body units: at a zoom of 8, row 12 lies at 12.5 / 8 =
      // 1.5625.
      const double y = (row + 0.5) / image.zoom;
      if (!nearColor(image.at(0.75 * tower.w, y), litLook(lamp))) continue;
      ++glowRows;
      EXPECT_GE(y, zones[i] * tower.h) << lamp.letter;
      EXPECT_LT(y, zones[i + 1] * tower.h) << lamp.letter;
    }
    // Without this the test would pass when no row matched the glow at all. The lit part must span
    // more than 15 % of the tower's height.
    EXPECT_GT(glowRows, 0.15 * tower.h * image.zoom) << lamp.letter;
  }
}

TEST(IndicatorRenderer, StarterMotorDiscShowsTheState) {
  const CompInstance on = device("starter_m", "on");
  const double w = on.w;
  const double h = on.h;
  // The probe sits 0.14w to the right of the centre, on the disc.
  EXPECT_EQ(paintBody(on).at(0.5 * w + 0.14 * w, 0.42 * h), 0xFF16A34Au);
  EXPECT_EQ(paintBody(device("starter_m", "off")).at(0.5 * w + 0.14 * w, 0.42 * h), 0xFF374151u);
  SvgTextRecorder recorder;
  paintBody(on);
  paintBody(device("starter_m", "off"));
  // One recorder catches both paints, two texts each, so calls 1 and 3 are the "M" of the running
  // and of the stopped starter. Asserting the list first keeps those indices valid.
  ASSERT_EQ(recorder.texts(), (QStringList{"Starter", "M", "Starter", "M"}));
  EXPECT_EQ(recorder.calls()[1].color, QColor(0xFFFFFFFF));
  EXPECT_EQ(recorder.calls()[3].color, QColor(0xFF6B7280));
  EXPECT_TRUE(recorder.calls()[1].mono);
}

// Only the saving is checked here; the looks themselves are for the eye. A new look of one of
// these types needs its own cell to appear on the sheet.
TEST(ContactSheet, IndicatorsAndPushButtons) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  auto add = [&](const char* type, const char* state, Json props, const QString& caption,
                 double t = 0) {
    testing::SheetCell cell = catalogCell(type, state, t, caption);
    for (auto it = props.begin(); it != props.end(); ++it) cell.component.props[it.key()] = *it;
    cells.push_back(std::move(cell));
  };
  for (const char* type : {"pb_grn", "pb_red", "pb_blu", "pb_yel", "pb_wht"}) {
    add(type, "off", Json::object(), QString("%1 idle").arg(type));
    add(type, "on", Json::object(), QString("%1 held").arg(type));
    add(type, "off", {{"lampOn", true}}, QString("%1 lamp, no illum").arg(type));
    add(type, "off", {{"lampOn", true}, {"illuminated", true}}, QString("%1 lamp+illum").arg(type));
  }
  for (const char* type : {"pb_led_g", "pb_led_r"}) {
    add(type, "off", Json::object(), QString("%1 idle").arg(type));
    add(type, "on", Json::object(), QString("%1 held").arg(type));
    add(type, "off", {{"lampOn", true}}, QString("%1 lamp").arg(type));
    add(type, "on", {{"lampOn", true}}, QString("%1 held+lamp").arg(type));
  }
  for (const char* type : {"plt_red", "plt_grn", "plt_blu", "plt_yel"}) {
    add(type, "off", Json::object(), QString("%1 off").arg(type));
    add(type, "on", Json::object(), QString("%1 on").arg(type));
  }
  add("buzzer", "off", Json::object(), "buzzer off");
  // The same times as in the wave test: the start and two moments whose pictures are known to
  // differ from it.
  for (const double t : {0.0, 0.13, 0.27}) {
    add("buzzer", "on", Json::object(), QString("buzzer on t=%1").arg(t), t);
  }
  for (const char* type : {"tower_l", "tower_dc"}) {
    add(type, "", Json::object(), QString("%1 none").arg(type));
    for (const char* lamp : {"R", "Y", "G"}) {
      add(type, "", {{"_lamps", {{lamp, true}}}}, QString("%1 %2").arg(type, lamp));
    }
    add(type, "", {{"_lamps", {{"R", true}, {"Y", true}, {"G", true}}}},
        QString("%1 all").arg(type));
  }
  add("starter_m", "off", Json::object(), "starter off");
  add("starter_m", "on", Json::object(), "starter on");
  testing::SheetOptions options;
  options.columns = 8;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_indicator", options).isEmpty());
}

}  // namespace
}  // namespace korvane
