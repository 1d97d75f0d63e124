/*
 * Paints the load components (fan coil, air conditioner, heaters, conveyor) and checks the result
 * from two sides: the text calls made during the paint and the colours of single pixels. Each test
 * builds a component with load(), changes its props, paints it with paintBody() and compares. A
 * SvgTextRecorder must exist before the paint whose texts it is to collect, and it keeps
 * collecting until cleared or destroyed. The fan coil's speed and angle functions are also called
 * directly, so a wrong picture can be told from a wrong number. The last test saves a sheet of
 * pictures for the eye and checks only that the save returned something.
 */
#include "canvas/component_render/load_renderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::paintBody;

// Props stay as the catalog sets them, so a test that needs a key to be absent has to erase it.
CompInstance load(std::string_view typeId, std::string_view state) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  return c;
}

// The recorder is not passed to paintBody(); being alive during the call is what makes it collect
// the texts. The image is dropped.
QStringList textsOf(const CompInstance& c, double t = 0) {
  SvgTextRecorder recorder;
  paintBody(c, t);
  return recorder.texts();
}

// Integers and whole-number texts are held to 1 to 5, so 9 gives 5 and -3 gives 1. Everything else
// falls back to 1, including 3.0, which is stored as floating point though its value is whole. The
// twenty-digit text also gives 1, not 5: a number too long for 64 bits counts as unreadable, not
// as large.
TEST(FancoilSpeed, WholeDecimalNumbersHeldToOneToFive) {
  const struct {
    Json speed;
    int n;
  } cases[] = {{1, 1},
               {3, 3},
               {"4", 4},
               {0, 1},
               {-3, 1},
               {9, 5},
               {"9", 5},
               {"2.5", 1},
               {2.5, 1},
               {3.0, 1},
               {"fast", 1},
               {"", 1},
               {nullptr, 1},
               {true, 1},
               {"99999999999999999999", 1},
               {"-99999999999999999999", 1},
               {"+2", 2}};
  for (const auto& c : cases) {
    CompInstance fcu = load("fancoil", "on");
    fcu.props["speed"] = c.speed;
    EXPECT_EQ(fancoilSpeed(fcu), c.n) << c.speed.dump();
  }
  // An absent key is a different case from the null value in the table, and it has to give 1 as
  // well.
  CompInstance missing = load("fancoil", "on");
  missing.props.erase("speed");
  EXPECT_EQ(fancoilSpeed(missing), 1);
}

// A quarter period gives a quarter turn, and ten and a half periods give half a turn, so the angle
// is wrapped and does not grow with time. 168 s is a whole number of turns at each speed: 168 /
// 2.4 = 70 and 168 / 0.35 = 480. The cosine is compared there because rounding may leave the angle
// just under a full turn instead of at 0.
TEST(FancoilFanAngle, OneTurnPerPeriodOfTheSpeed) {
  constexpr double kPi = std::numbers::pi;
  const double periods[] = {2.4, 1.6, 1.0, 0.6, 0.35};
  for (int n = 1; n <= 5; ++n) {
    const double p = periods[n - 1];
    EXPECT_NEAR(fancoilFanAngle(n, p / 4), kPi / 2, 1e-9) << n;
    EXPECT_NEAR(fancoilFanAngle(n, 10 * p + p / 2), kPi, 1e-9) << n;
    EXPECT_NEAR(std::cos(fancoilFanAngle(n, 168)), 1, 1e-9) << n;  // whole turns
  }
}

// The speed text is the same whether on or off; only its colour changes. The dots light up to the
// speed when on and are all grey when off.
TEST(FancoilRenderer, SpeedLightsAndTextFollowTheStateAndSpeed) {
  const struct {
    Json speed;
    const char* text;
    int lit;
  } cases[] = {{0, "S1", 1}, {-3, "S1", 1},    {3, "S3", 3},
               {9, "S5", 5}, {"2.5", "S1", 1}, {"high", "S1", 1}};
  for (const auto& c : cases) {
    for (const bool on : {true, false}) {
      CompInstance fcu = load("fancoil", on ? "on" : "off");
      fcu.props["speed"] = c.speed;
      SvgTextRecorder recorder;
      const auto image = paintBody(fcu, 0.7);
      const SvgTextCall* speed = recorder.find(c.text);
      ASSERT_NE(speed, nullptr) << c.speed.dump();
      EXPECT_EQ(speed->anchor, TxtAnchor::end);
      EXPECT_EQ(speed->color, QColor(on ? 0xFF0EA5E9 : 0xFF94A3B8));
      // The dots left of the speed text; the fifth sits right of it.
      for (const int j : {1, 2, 3, 5}) {
        // Dot j is centred at 0.14 + 0.15 * j of the width, so dot 1 is at 0.29 and dot 5 at 0.89.
        // Dot 4, at 0.74, is not sampled.
        const QRgb dot = image.at((0.14 + 0.15 * j) * fcu.w, 0.88 * fcu.h);
        const bool lit = on && j <= c.lit;
        EXPECT_EQ(dot, lit ? 0xFF0EA5E9u : 0xFFCBD5E1u)
            << c.speed.dump() << (on ? " on" : " off") << " dot " << j;
      }
    }
  }
}

// An absent power and an empty text both leave the bare name, with no stray unit behind it.
TEST(FancoilRenderer, LabelNamesThePowerWhenThereIsOne) {
  CompInstance fcu = load("fancoil", "on");
  fcu.props.erase("kW");
  EXPECT_TRUE(textsOf(fcu).contains("FCU"));
  fcu.props["kW"] = "";
  EXPECT_TRUE(textsOf(fcu).contains("FCU"));
  fcu.props["kW"] = 2.2;
  EXPECT_TRUE(textsOf(fcu).contains("FCU 2.2kW"));
}

TEST(FancoilRenderer, FanTurnsOnlyWhileOn) {
  CompInstance fcu = load("fancoil", "on");
  // Speed 3 has a period of 1 s, so 0.25 s is the quarter turn and 0.125 s the eighth.
  fcu.props["speed"] = 3;
  // A quarter turn brings the four blades back over themselves; an eighth does not.
  EXPECT_EQ(paintBody(fcu, 0).image, paintBody(fcu, 0.25).image);
  EXPECT_NE(paintBody(fcu, 0).image, paintBody(fcu, 0.125).image);
  // The eighth turn is used again because it is the time that changed the picture while on; a
  // quarter turn would look equal even with the fan moving.
  fcu.state = "off";
  EXPECT_EQ(paintBody(fcu, 0).image, paintBody(fcu, 0.125).image);
}

// Unlike the fan coil, these two fall back to a default power when the value is absent or empty.
TEST(LoadRenderer, PowerLabelsAndDefaults) {
  const struct {
    std::string_view typeId;
    std::optional<Json> kW;
    const char* label;
  } cases[] = {
      {"ac_unit", std::nullopt, "AC 1.5kW"},
      {"ac_unit", Json(""), "AC 1.5kW"},
      {"ac_unit", Json(3), "AC 3kW"},
      {"ac_unit", Json("2.5"), "AC 2.5kW"},
      {"room_heater", std::nullopt, "HEATER 2kW"},
      {"room_heater", Json(""), "HEATER 2kW"},
      {"room_heater", Json(1.5), "HEATER 1.5kW"},
  };
  for (const auto& c : cases) {
    CompInstance comp = load(c.typeId, "on");
    // Erased first so that a nullopt row really tests the absent key and not the catalog's own
    // value.
    comp.props.erase("kW");
    if (c.kW) comp.props["kW"] = *c.kW;
    EXPECT_TRUE(textsOf(comp).contains(c.label))
        << c.label << ": " << textsOf(comp).join("|").toStdString();
  }
}

TEST(LoadRenderer, AcDisplayAndColours) {
  const CompInstance on = load("ac_unit", "on");
  const CompInstance off = load("ac_unit", "off");
  SvgTextRecorder recorder;
  const auto lit = paintBody(on);
  EXPECT_EQ(recorder.find("22°")->color, QColor(0xFF7DD3FC));
  // Without this the "22°" of the lit paint would still be found after the dark one.
  recorder.clear();
  const auto dark = paintBody(off);
  EXPECT_EQ(recorder.find("22°"), nullptr);
  EXPECT_EQ(recorder.find("--")->color, QColor(0xFF94A3B8));
  EXPECT_EQ(lit.at(0.14 * on.w, 0.22 * on.h), 0xFF22C55Eu);  // power lamp
  EXPECT_EQ(dark.at(0.14 * on.w, 0.22 * on.h), 0xFF94A3B8u);
  EXPECT_EQ(lit.at(0.72 * on.w, 0.18 * on.h), 0xFF0C4A6Eu);  // display
  EXPECT_EQ(dark.at(0.72 * on.w, 0.18 * on.h), 0xFFCBD5E1u);
}

// Any state but "on" should look cold; the empty state stands in for that on the tube heater.
TEST(LoadRenderer, HeatersGlowOnlyWhenOn) {
  const CompInstance tube = load("heater", "on");
  EXPECT_EQ(textsOf(tube), QStringList{"~~~"});
  EXPECT_EQ(textsOf(load("heater", "off")), QStringList{});
  // Between the glow and the tube's outline: the tube's fill.
  EXPECT_EQ(paintBody(tube).at(0.5 * tube.w, 0.32 * tube.h), 0xFFFEF3C7u);
  EXPECT_EQ(paintBody(load("heater", "")).at(0.5 * tube.w, 0.32 * tube.h), 0xFFE2E8F0u);

  const CompInstance room = load("room_heater", "on");
  const double gap = (0.12 + 0.055) * room.w;  // between the first two fins
  EXPECT_EQ(paintBody(room).at(gap, 0.45 * room.h), 0xFFFEE2E2u);
  EXPECT_EQ(paintBody(load("room_heater", "off")).at(gap, 0.45 * room.h), 0xFFE2E8F0u);
  EXPECT_EQ(paintBody(room).at(0.5 * room.w, 0.72 * room.h), 0xFFB91C1Cu);  // foot bar
}

TEST(LoadRenderer, ConveyorBeltShowsTheState) {
  const CompInstance on = load("conveyor", "on");
  // The belt at 80 % over the rollers' dark grey, between the rollers over the box.
  const QRgb lit = paintBody(on).at(0.5 * on.w, 0.5 * on.h);
  const QRgb dark = paintBody(load("conveyor", "off")).at(0.5 * on.w, 0.5 * on.h);
  // Plain alpha blending per channel. The lit belt's red is 0.8 * 74 + 0.2 * 248 = 108.8, so 109;
  // nearColor() leaves room for the painter's own rounding.
  const auto over = [](QRgb fg, QRgb bg) {
    return qRgb(qRound(0.8 * qRed(fg) + 0.2 * qRed(bg)),
                qRound(0.8 * qGreen(fg) + 0.2 * qGreen(bg)),
                qRound(0.8 * qBlue(fg) + 0.2 * qBlue(bg)));
  };
  EXPECT_TRUE(testing::nearColor(lit, over(0xFF4ADE80, 0xFFF8FAFC))) << std::hex << lit;
  EXPECT_TRUE(testing::nearColor(dark, over(0xFF94A3B8, 0xFFF8FAFC))) << std::hex << dark;
}

TEST(ContactSheet, Loads) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  for (const char* state : {"on", "off"}) {
    for (const char* type : {"conveyor", "heater", "room_heater", "ac_unit"}) {
      cells.push_back(catalogCell(type, state, 0, QString("%1 %2").arg(type, state)));
    }
  }
  for (const int speed : {1, 3, 5}) {
    for (const double t : {0.0, 0.1}) {
      for (const char* state : {"on", "off"}) {
        testing::SheetCell cell = catalogCell(
            "fancoil", state, t, QString("fcu %1 S%2 t%3").arg(state).arg(speed).arg(t));
        // The speed goes in after catalogCell(), which is given only type, state, time and
        // caption.
        cell.component.props["speed"] = speed;
        cells.push_back(cell);
      }
    }
  }
  testing::SheetOptions options;
  options.columns = 8;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_load", options).isEmpty());
}

}  // namespace
}  // namespace korvane
