/*
 * Paints sensor bodies in chosen states and compares them with expected colours and texts. Pixels
 * are sampled at fractions of the component's box, so the points follow its size, while an
 * SvgTextRecorder collects the texts drawn during its lifetime and must therefore exist before the
 * paint it observes. Tables pair property values with the expected look, covering clamped,
 * numeric-string and unparsable input. The last test saves a sheet of many variants for viewing
 * and checks only that saving gave a non-empty result.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"
#include "support/canvas/render_fixture.h"

namespace korvane {
namespace {

using testing::blendOver;
using testing::bodyTexts;
using testing::nearColor;
using testing::paintBody;
using testing::stateComponent;

constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kGrey = 0xFF94A3B8;
constexpr QRgb kTank = 0xFFF1F5F9;
// Water is drawn at 70% opacity, so the colour to expect is its blend with the tank fill behind
// it, not the plain blue.
const QRgb kWaterInTank = blendOver(0xFF60A5FA, 0.7, kTank);

// Compares whole images, so a difference anywhere in the body fails. The compared components also
// carry a changed "range", which shows that neither the state nor that property reaches the
// drawing.
TEST(SensorRenderer, ProximityAndPhotoelectricNeverChange) {
  for (const char* type : {"prox_npn", "prox_pnp", "photo_pnp", "photo_npn"}) {
    const QImage normal = paintBody(stateComponent(type, "normal")).image;
    for (const char* state : {"on", "tripped", "", "off"}) {
      EXPECT_EQ(paintBody(stateComponent(type, state, {{"range", "30mm"}})).image, normal)
          << type << " " << state;
    }
  }
  // Created after the loop so that it holds only the next two paints. The list is in drawing
  // order, which is why calls()[0] belongs to prox_pnp and calls()[1] to photo_npn.
  SvgTextRecorder recorder;
  paintBody(stateComponent("prox_pnp", "on"));
  paintBody(stateComponent("photo_npn", "on"));
  EXPECT_EQ(recorder.texts(), (QStringList{"PNP", "NPN"}));
  EXPECT_EQ(recorder.calls()[0].weight, 700);
  EXPECT_EQ(recorder.calls()[1].weight, 400);
  const CompInstance prox = stateComponent("prox_npn", "");
  const auto image = paintBody(prox);
  EXPECT_EQ(image.at(0.24 * prox.w, 0.5 * prox.h), 0xFF92400Eu);  // sensing face centre
  EXPECT_EQ(image.at(0.3 * prox.w, 0.5 * prox.h), 0xFFD97706u);
  EXPECT_EQ(image.at(0.96 * prox.w, 0.5 * prox.h), 0xFF111827u);  // cable
}

// The level switch's contact: the body outline, the blade's middle and its raised start.
struct LevelLook {
  QRgb outline;
  QRgb blade;  // at the blade's middle on the arm line; the body fill when there is none
  QRgb text;
};

// Two sample points tell the blade positions apart: one on the arm line, one above it near the
// blade's start. A closed contact colours the first, a raised blade the second. For level_no at
// rest both show the body fill 0xFFF8FAFC, so its open blade touches neither point. An empty state
// must look like "normal".
TEST(SensorRenderer, LevelSwitchContactFollowsTripAndKind) {
  const struct {
    const char* type;
    const char* state;
    LevelLook look;
    bool raised;
  } cases[] = {
      {"level_no", "normal", {0xFFE2E8F0, 0xFFF8FAFC, kRed}, false},
      {"level_no", "", {0xFFE2E8F0, 0xFFF8FAFC, kRed}, false},
      {"level_no", "tripped", {kGreen, kGreen, kGreen}, false},
      {"level_nc", "normal", {0xFFE2E8F0, kGrey, kGreen}, false},
      {"level_nc", "tripped", {kRed, 0xFFF8FAFC, kRed}, true},
  };
  for (const auto& k : cases) {
    const CompInstance c = stateComponent(k.type, k.state);
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    const double w = c.w;
    const double h = c.h;
    EXPECT_EQ(image.at(0.1, 0.5 * h), k.look.outline) << k.type << " " << k.state;
    // Width 1.5 when tripped reaches past the first world unit's edge.
    EXPECT_EQ(image.at(0.6, 0.5 * h) == k.look.outline, std::string_view(k.state) == "tripped")
        << k.type << " " << k.state;
    EXPECT_EQ(image.at(0.68 * w, 0.82 * h), k.look.blade) << k.type << " " << k.state;
    // The raised blade starts above the arm line.
    EXPECT_EQ(image.at(0.53 * w, 0.785 * h) != 0xFFF8FAFC, k.raised) << k.type << " " << k.state;
    const QString word = std::string_view(k.type) == "level_nc" ? "NC" : "NO";
    // A missing word has to end the test here, because the next line dereferences the pointer that
    // find returns.
    ASSERT_TRUE(recorder.find(word));
    EXPECT_EQ(recorder.find(word)->color, QColor(k.look.text)) << k.type << " " << k.state;
  }
}

// The fill is level / 100 held to 0..1, so 150 fills the tank and -10 empties it. Numeric strings
// count as numbers ("42.4" gives 0.424), and other words count as 0. Levels 4 and 5 show water but
// no reading, while 12.5 does show one, rounded to 13%.
TEST(SensorRenderer, LevelSwitchWaterAndTexts) {
  const struct {
    Json level;
    double fill;  // fraction of the tank
    const char* text;
    double baseline;  // of h
  } cases[] = {
      {150, 1, "100%", 0.58 - 2.0 / 80},
      {4, 0.04, nullptr, 0},
      {5, 0.05, nullptr, 0},
      {"42.4", 0.424, "42%", 0.58 - 2.0 / 80},
      {12.5, 0.125, "13%", 0.58 - 0.52 * 0.125 + 8.0 / 80},  // water 5.2 deep: text lower
      {-10, 0, nullptr, 0},
      {"full", 0, nullptr, 0},
  };
  for (const auto& k : cases) {
    const CompInstance c =
        stateComponent("level_no", "normal", {{"level", k.level}, {"setpoint", 50}});
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    const double w = c.w;
    const double h = c.h;
    // The tank's bottom is at 0.58h and a full tank is 0.52h deep. With h = 80 and a fill of 0.424
    // the surface is at 46.4 - 17.64 = 28.76.
    const double surface = 0.58 * h - 0.52 * h * k.fill;
    // Just above the tank's bottom outline, and just over the surface.
    const QRgb low = image.at(0.2 * w, 0.58 * h - 1.2);
    // The sample lies 1.2 units above the bottom, low enough for the shallowest water in the
    // table: level 4 is 0.04 * 41.6 = 1.66 units deep at h = 80.
    EXPECT_TRUE(nearColor(low, k.fill > 0 ? kWaterInTank : kTank, 3)) << k.level.dump();
    // Very shallow water leaves too little room to sample below the surface without nearing the
    // bottom outline, and at a fill of 1 the point above the surface would lie outside the tank.
    if (k.fill > 0.05 && k.fill < 1) {
      EXPECT_TRUE(nearColor(image.at(0.2 * w, surface - 1), kTank, 3)) << k.level.dump();
      EXPECT_TRUE(nearColor(image.at(0.2 * w, surface + 1), kWaterInTank, 3)) << k.level.dump();
    }
    // Order matters here: the setpoint label is drawn first, then the reading if there is one,
    // then the contact word. No reading in the table is "50%", so the lookup below can only find
    // the setpoint label.
    QStringList expected{"50%"};
    if (k.text) expected << k.text;
    expected << "NO";
    EXPECT_EQ(recorder.texts(), expected) << k.level.dump();
    if (k.text) {
      EXPECT_DOUBLE_EQ(recorder.find(k.text)->y, k.baseline * h) << k.level.dump();
    }
    const SvgTextCall* set = recorder.find("50%");
    EXPECT_EQ(set->anchor, TxtAnchor::end);
    // Half of the 0.52h tank depth is 0.26h, and the label's baseline sits one unit above that
    // height.
    EXPECT_DOUBLE_EQ(set->y, 0.58 * h - 0.26 * h - 1);
  }
  // Setpoints are clamped and written short.
  EXPECT_TRUE(bodyTexts(stateComponent("level_nc", "", {{"setpoint", 250}})).contains("100%"));
  EXPECT_TRUE(bodyTexts(stateComponent("level_nc", "", {{"setpoint", "37.5"}})).contains("37.5%"));
}

// The ball's colour follows the level and the contact follows the state, independently of each
// other. With a setpoint of 50 the ball is already amber at 49 but not at 48, even though both
// rows are in state "normal" with the same raised blade.
TEST(SensorRenderer, FloatBallAndContact) {
  const struct {
    const char* type;
    const char* state;
    double level;
    bool amber;
    bool raised;
    QRgb arm;
  } cases[] = {
      {"float", "normal", 49, true, true, kGrey},
      {"float", "normal", 48, false, true, kGrey},
      {"float", "tripped", 60, true, false, kGreen},
      {"float_nc", "normal", 20, false, false, kGrey},
      {"float_nc", "tripped", 80, true, true, kRed},
  };
  for (const auto& k : cases) {
    const CompInstance c = stateComponent(k.type, k.state, {{"level", k.level}, {"setpoint", 50}});
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    const double w = c.w;
    const double h = c.h;
    // The water is 0.48h deep at level 100, measured up from 0.52h. The ball's centre rides 0.12w
    // above the surface, so it moves with every change of level.
    const double l = 0.48 * h * k.level / 100;
    const QPointF ball(0.5 * w, 0.52 * h - l - 0.12 * w);
    // Left of the rod, inside the ball.
    EXPECT_EQ(image.at(ball.x() - 0.06 * w, ball.y()), k.amber ? 0xFFFBBF24u : 0xFFBFDBFEu)
        << k.type << " " << k.level;
    // This point has the arm's colour in raised and closed rows alike, so it checks only the
    // colour. The next point, higher up, tells whether the blade is raised.
    EXPECT_EQ(image.at(0.72 * w, 0.8 * h), k.arm) << k.type << " " << k.state;
    EXPECT_EQ(image.at(0.53 * w, 0.765 * h) != 0xFFF8FAFC, k.raised) << k.type << " " << k.state;
    const QString word = std::string_view(k.type) == "float" ? "NO" : "NC";
    EXPECT_EQ(recorder.find(word)->color, QColor(k.arm));
  }
}

// The needle turns 180 * psi / setpsi degrees and stops at 180: 12.5 of 50 gives 45. Pressure is
// held to 0..1000, so 2000 reads "1000", and a set value of 0 becomes 1, which puts 0.5 at 90
// degrees. Unparsable input falls back to a pressure of 0 and a set value of 50.
TEST(SensorRenderer, PressureGauge) {
  const struct {
    Json psi;
    Json setpsi;
    double needle;  // degrees clockwise from noon
    const char* reading;
    const char* set;
  } cases[] = {
      {25, 50, 90, "25", "50"},  {2000, 50, 180, "1000", "50"}, {0, 50, 0, "0", "50"},
      {50, 50, 180, "50", "50"}, {"12.5", 50, 45, "13", "50"},  {1, 0, 180, "1", "1"},
      {0.5, 0, 90, "1", "1"},    {-5, 50, 0, "0", "50"},        {"x", "y", 0, "0", "50"},
  };
  for (const auto& k : cases) {
    const CompInstance c =
        stateComponent("pressure", "normal", {{"psi", k.psi}, {"setpsi", k.setpsi}});
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    EXPECT_EQ(recorder.texts(), (QStringList{k.reading, "PSI", k.set, "NC"}))
        << k.psi.dump() << " / " << k.setpsi.dump();
    const QPointF centre(0.5 * c.w, 0.44 * c.h);
    const double R = 0.3 * c.w;
    // Each expected needle angle is one of these five, and the comparison works both ways: the
    // needle's colour must appear at its own angle and be absent from the other four.
    for (const double angle : {0.0, 45.0, 90.0, 135.0, 180.0}) {
      const double a = angle * std::numbers::pi / 180;
      // Image y grows downwards, hence the minus before the cosine: 0 degrees points up and 90
      // degrees points right.
      const QPointF q = centre + 0.6 * R * QPointF(std::sin(a), -std::cos(a));
      EXPECT_EQ(image.at(q.x(), q.y()) == 0xFF22D3EE, angle == k.needle)
          << k.psi.dump() << " / " << k.setpsi.dump() << " at " << angle;
    }
  }
  const CompInstance tripped = stateComponent("pressure", "tripped", {{"psi", 25}, {"setpsi", 50}});
  const auto image = paintBody(tripped);
  // 25 of 50 puts the needle at 90 degrees, so the sample is straight right of the centre, at 0.6
  // of the radius: 0.6 * 0.3w = 0.18w.
  const QPointF q(0.5 * tripped.w + 0.18 * tripped.w, 0.44 * tripped.h);
  EXPECT_EQ(image.at(q.x(), q.y()), 0xFFEF4444u);  // red needle
  EXPECT_EQ(image.at(0.1, 0.5 * tripped.h), 0xFFEF4444u);
  EXPECT_EQ(image.at(0.53 * tripped.w, 0.785 * tripped.h), 0xFFEF4444u);  // raised blade
}

// The scale's top is twice the setpoint but at least 10. The column fills (temp + 20) / (top + 20)
// of the tube, held to 0..1: 20 with a setpoint of 30 gives 40 / 80 = 0.5. The mark sits at
// setpoint / top, without the offset of 20: 3 / 10 = 0.3. Unparsable values fall back to 20 and
// 30.
TEST(SensorRenderer, TemperatureControllerScale) {
  const struct {
    Json temp;
    Json setpoint;
    double fill;  // of the tube
    double mark;
    const char* reading;
    const char* set;
  } cases[] = {
      {20, 30, 0.5, 0.5, "20.0°C", "SP:30°C"},
      {20, 3, 1, 0.3, "20.0°C", "SP:3°C"},    // scale top 10
      {-5, 3, 0.5, 0.3, "-5.0°C", "SP:3°C"},  // (−5 + 20) / 30
      {"21.25", 30, 41.25 / 80, 0.5, "21.3°C", "SP:30°C"},
      {-40, 30, 0, 0.5, "-40.0°C", "SP:30°C"},
      {"hot", "cold", 0.5, 0.5, "20.0°C", "SP:30°C"},
      {200, 22.5, 1, 0.5, "200.0°C", "SP:22.5°C"},
  };
  for (const auto& k : cases) {
    const CompInstance c =
        stateComponent("temp_ctrl", "off", {{"temp", k.temp}, {"setpoint", k.setpoint}});
    SvgTextRecorder recorder;
    const auto image = paintBody(c, 0, 8);
    const double w = c.w;
    const double h = c.h;
    const QStringList texts = recorder.texts();
    EXPECT_EQ(texts.mid(1, 2),
              (QStringList{QString::fromUtf8(k.reading), QString::fromUtf8(k.set)}))
        << k.temp.dump();
    // The column's top: column colour below it, the tube's fill above it.
    const double top = 0.22 * h + 0.28 * h * (1 - k.fill);
    if (k.fill > 0.05) {
      EXPECT_EQ(image.at(0.13 * w, 0.5 * h - 1), 0xFF60A5FAu) << k.temp.dump();
    }
    // Samples above the column only where that point is clear of the tube's ends. An empty tube
    // has its top at 0.5h and is skipped.
    if (top - 1 > 0.2 * h + 1 && top - 1 < 0.48 * h - 1) {
      EXPECT_EQ(image.at(0.13 * w, top - 1), 0xFF1E293Bu) << k.temp.dump();
    }
    const double mark = 0.22 * h + 0.28 * h * (1 - k.mark);
    EXPECT_EQ(image.at(0.061 * w + 0.2, mark), 0xFFDC2626u) << k.setpoint.dump();
    // One unit further down the colour must be gone, which pins the mark as a thin line at its
    // exact height.
    EXPECT_NE(image.at(0.061 * w + 0.2, mark + 1), 0xFFDC2626u) << k.setpoint.dump();
  }
  SvgTextRecorder recorder;
  const CompInstance on = stateComponent("temp_ctrl", "on");
  const auto image = paintBody(on);
  EXPECT_EQ(recorder.find(QString::fromUtf8("COM↔NO"))->color, QColor(kRed));
  EXPECT_EQ(recorder.find("20.0°C")->color, QColor(kRed));
  EXPECT_EQ(image.at(0.13 * on.w, 0.45 * on.h), 0xFFEF4444u);  // heating column
  EXPECT_EQ(image.at(0.3, 0.5 * on.h), 0xFFEF4444u);           // outline
  EXPECT_TRUE(
      bodyTexts(stateComponent("temp_ctrl", "normal")).contains(QString::fromUtf8("COM↔NC")));
}

// The state decides power and the "probe" property decides the level texts, which are shown even
// without power. Only "on" counts as powered, and only the exact word "uncovered" counts as
// uncovered: a missing property or "Uncovered" with a capital reads as submerged. The outline
// shows both facts, grey without power, then blue or amber.
TEST(SensorRenderer, FloatlessRelayProbeAndPower) {
  const struct {
    const char* state;
    Json probe;  // null: no property
    QStringList texts;
    QRgb outline;
  } cases[] = {
      {"normal", nullptr, {"Floatless", "FULL", "SUBM.", "NO PWR", "A1", "A2"}, 0xFFE2E8F0},
      {"on", nullptr, {"Floatless", "FULL", "SUBM.", "COM↔NC", "A1", "A2"}, 0xFF3B82F6},
      {"on", "submerged", {"Floatless", "FULL", "SUBM.", "COM↔NC", "A1", "A2"}, 0xFF3B82F6},
      {"on", "uncovered", {"Floatless", "LOW", "UNCOV.", "COM↔NO", "A1", "A2"}, 0xFFF59E0B},
      {"off", "uncovered", {"Floatless", "LOW", "UNCOV.", "NO PWR", "A1", "A2"}, 0xFFE2E8F0},
      {"on", "Uncovered", {"Floatless", "FULL", "SUBM.", "COM↔NC", "A1", "A2"}, 0xFF3B82F6},
  };
  for (const auto& k : cases) {
    CompInstance c = stateComponent("floatless", k.state);
    // Erased first so that a null row really tests a missing property, whatever the catalogue
    // supplies.
    c.props.erase("probe");
    if (!k.probe.is_null()) c.props["probe"] = k.probe;
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    EXPECT_EQ(recorder.texts(), k.texts) << k.state << " " << k.probe.dump();
    EXPECT_EQ(image.at(0.2, 0.5 * c.h), k.outline) << k.state << " " << k.probe.dump();
    // Width 2 when powered reaches one unit into the box.
    EXPECT_EQ(image.at(0.8, 0.5 * c.h) == k.outline, std::string_view(k.state) == "on");
  }
}

// Only "on" turns the paddle, and "tripped" looks the same as off. Both positions are sampled in
// every state, so a paddle drawn twice or left upright while on would fail.
TEST(SensorRenderer, RotaryPaddleTurnsWhenOn) {
  for (const char* state : {"on", "off", "", "tripped"}) {
    const bool on = std::string_view(state) == "on";
    const CompInstance c = stateComponent("rotary", state);
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    const QPointF hub(0.5 * c.w, 0.3 * c.h);
    const double reach = 0.17 * c.h;  // along the paddle, beyond the hub
    // Both points are the same distance from the hub, one straight up and one 45 degrees
    // clockwise. A reach of 10 would put the second about 7.07 right and 7.07 up.
    const QPointF upright = hub - QPointF(0, reach);
    const QPointF turned =
        hub + reach * QPointF(std::sin(std::numbers::pi / 4), -std::cos(std::numbers::pi / 4));
    EXPECT_EQ(image.at(upright.x(), upright.y()) == 0xFF94A3B8, !on) << state;
    EXPECT_EQ(image.at(turned.x(), turned.y()) == 0xFF22C55E, on) << state;
    EXPECT_EQ(recorder.texts(), (QStringList{on ? QString::fromUtf8("●ON") : "PADDLE", "NO"}))
        << state;
    EXPECT_EQ(image.at(0.65 * c.w, 0.82 * c.h) == kGreen, on) << state;  // closing blade
  }
}

TEST(SensorRenderer, SafetyCurtainInterruptedOnlyForOn) {
  for (const char* state : {"on", "off", "", "normal"}) {
    const bool cut = std::string_view(state) == "on";
    const CompInstance c = stateComponent("safety_c", state);
    SvgTextRecorder recorder;
    const auto image = paintBody(c);
    EXPECT_EQ(recorder.texts(), QStringList{cut ? "INTR." : "OK"}) << state;
    // The cross's centre, and a beam away from it.
    EXPECT_EQ(image.at(0.5 * c.w, 0.45 * c.h) == kRed, cut) << state;
    // The beams are translucent, so the expected colour is a blend with the background, which
    // changes too: faint red over near-black when interrupted, strong amber over pale green
    // otherwise. The comparison allows a tolerance instead of demanding an exact match.
    const QRgb beam = image.at(0.31 * c.w, 0.12 * c.h);
    EXPECT_TRUE(nearColor(
        beam, cut ? blendOver(kRed, 0.2, 0xFF1C0A0A) : blendOver(0xFFFBBF24, 0.9, 0xFFF0FDF4)))
        << state << " " << std::hex << beam;
  }
}

// Collects 64 cells: 4 fixed sensors, 40 level and float variants, 4 floatless, 8 pressure and 8
// from the last loop. Their appearance is left to the eye.
TEST(ContactSheet, Sensors) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  auto add = [&](const char* type, const char* state, Json props = Json::object(),
                 QString caption = {}) {
    if (caption.isEmpty()) caption = QString("%1 \"%2\"").arg(type, state);
    cells.push_back(catalogCell(type, {}, 0, caption));
    cells.back().component.state = state;
    // Sets only the named keys, so the component's other properties keep their catalogue values.
    for (auto it = props.begin(); it != props.end(); ++it) {
      cells.back().component.props[it.key()] = it.value();
    }
  };
  for (const char* type : {"prox_npn", "prox_pnp", "photo_pnp", "photo_npn"}) {
    add(type, "normal");
  }
  for (const char* type : {"level_no", "level_nc", "float", "float_nc"}) {
    for (const char* state : {"normal", "tripped"}) {
      // Chosen around the drawing's limits: empty, too low for a level reading, just under the
      // setpoint, on it, and beyond full.
      for (const int level : {0, 4, 49, 50, 150}) {
        add(type, state, {{"level", level}, {"setpoint", 50}},
            QString("%1 %2 L%3").arg(type, state).arg(level));
      }
    }
  }
  for (const char* state : {"normal", "on"}) {
    for (const char* probe : {"submerged", "uncovered"}) {
      add("floatless", state, {{"probe", probe}}, QString("floatless %1 %2").arg(state, probe));
    }
  }
  for (const char* state : {"normal", "tripped"}) {
    for (const int psi : {0, 25, 50, 2000}) {
      add("pressure", state, {{"psi", psi}, {"setpsi", 50}},
          QString("pressure %1 %2psi").arg(state).arg(psi));
    }
  }
  for (const char* state : {"off", "on"}) {
    add("rotary", state);
    add("safety_c", state);
    add("temp_ctrl", state, {{"temp", 20}, {"setpoint", 30}},
        QString("temp_ctrl %1 20/30").arg(state));
    // With a setpoint of 3 the scale's top is held at 10, so 20 degrees fills the whole tube,
    // against half of it in the cell before.
    add("temp_ctrl", state, {{"temp", 20}, {"setpoint", 3}},
        QString("temp_ctrl %1 20/3").arg(state));
  }
  testing::SheetOptions options;
  options.columns = 5;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_sensor", options).isEmpty());
}

}  // namespace
}  // namespace korvane
