/*
 * Checks how motors are drawn, from the angle and phase functions up to whole pictures. The
 * functions are tested first as plain numbers; the picture tests then build on them, painting at
 * chosen times and looking for rotor spokes at the angle those numbers predict. motor() gives id
 * "0" unless told otherwise, which has no phase offset, so the paint time alone sets the rotor's
 * angle. Texts are collected by a SvgTextRecorder that must exist before the paint. The last test
 * saves two contact sheets, one for the overall look and one enlarged.
 */
#include "canvas/component_render/motor_renderer.h"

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

// The id matters for pictures: it shifts the motor's time, so tests that compare angles should
// keep "0" or allow for the offset.
CompInstance motor(std::string_view typeId, std::string_view state, std::string id = "0") {
  CompInstance c = createComponent(typeId, 0, 0);
  c.id = std::move(id);
  c.state = std::string(state);
  return c;
}

constexpr double kPi = std::numbers::pi;

// The outer ring takes 1.2 s for a turn and the rotor 0.5 s, so 0.3 s and 0.125 s are quarter
// turns. 1.5 s on the ring is 1.2 + 0.3 and gives a quarter turn again. Only "REV" makes the angle
// negative; no rotation, an empty one or "?" turns clockwise. At 168 s the rotor has made 336
// turns.
TEST(MotorAngles, OneTurnPerPeriodClockwiseUnlessReversed) {
  EXPECT_DOUBLE_EQ(motorOuterAngle("REV", 0.3), -kPi / 2);
  EXPECT_DOUBLE_EQ(motorOuterAngle("FWD", 0.3), kPi / 2);
  EXPECT_DOUBLE_EQ(motorOuterAngle(std::nullopt, 0.9), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(motorOuterAngle("?", 1.5), kPi / 2);  // past one whole turn
  EXPECT_DOUBLE_EQ(motorRotorAngle("FWD", 0.125), kPi / 2);
  EXPECT_DOUBLE_EQ(motorRotorAngle("REV", 0.375), -1.5 * kPi);
  EXPECT_NEAR(motorRotorAngle("", 168), 0, 1e-9);  // the clock's cycle is whole turns
  // A time before zero still lands in one turn, the same way round.
  EXPECT_NEAR(motorRotorAngle("FWD", -0.125), 1.5 * kPi, 1e-12);
}

// A numeric id is multiplied by 173, taken modulo 500 and read as milliseconds: 12 * 173 = 2076,
// which leaves 76, so 0.076 s. Other texts are first folded into a number with factor 31. The
// range of half a second is one rotor turn, so offsets can spread motors over the whole turn.
TEST(MotorPhaseOffset, FixedPerIdAndAlwaysWithinHalfASecond) {
  EXPECT_DOUBLE_EQ(motorPhaseOffset("12"), 0.076);
  EXPECT_DOUBLE_EQ(motorPhaseOffset("1"), 0.173);
  EXPECT_DOUBLE_EQ(motorPhaseOffset("2"), 0.346);
  EXPECT_DOUBLE_EQ(motorPhaseOffset("0"), 0);
  EXPECT_DOUBLE_EQ(motorPhaseOffset("-1"), 0.327);  // modulo taken non-negative
  // "ab": 97 * 31 + 98 = 3105; 3105 * 173 = 537165.
  EXPECT_DOUBLE_EQ(motorPhaseOffset("ab"), 0.165);
  for (const char* id : {"motor-A", "thumb", "", "123456789012345678901234567890", "9e3", " 7",
                         "ünïcode ⚡ id", "18446744073709551615"}) {
    const double g = motorPhaseOffset(id);
    EXPECT_GE(g, 0) << id;
    EXPECT_LT(g, 0.5) << id;
    // The same id must give the same offset on each call, or the motor would jump between frames.
    EXPECT_EQ(g, motorPhaseOffset(id)) << id;
  }
  // Too long for 64 bits, so folded like any other text.
  EXPECT_NE(motorPhaseOffset("123456789012345678901234567890"), motorPhaseOffset("0"));
}

// A spoke of the rotor lies along screen angle `degrees` (y down) at 0.7 R from the centre.
bool spokeAt(const testing::BodyImage& image, const CompInstance& c, double degrees) {
  // With y growing downward a positive angle lies clockwise from the right-hand side.
  const double a = degrees * kPi / 180;
  // 0.3 of the width is the rotor's radius R. The width is used for both directions because the
  // rotor is a circle even if the body is not square.
  const double r = 0.7 * 0.3 * c.w;
  // Any colour other than the rotor's fill counts as a spoke, so this only means something at
  // points where nothing else is drawn.
  return image.at(0.5 * c.w + r * std::cos(a), 0.5 * c.h + r * std::sin(a)) != 0xFF1E293Bu;
}

TEST(MotorRenderer, RunningRotorTurnsClockwiseOnScreenAndBackForRev) {
  // Id "0" has no phase offset; at 0.5 s / 24 the rotor has turned 15 degrees.
  const double t = 0.5 / 24;
  CompInstance fwd = motor("mot3ph", "on");
  fwd.props["rotation"] = "FWD";
  const auto forward = paintBody(fwd, t);
  // Both sides are checked for each direction: a rotor turning the wrong way would show its spoke
  // at -15 instead.
  EXPECT_TRUE(spokeAt(forward, fwd, 15));
  EXPECT_FALSE(spokeAt(forward, fwd, -15));

  CompInstance rev = fwd;
  rev.props["rotation"] = "REV";
  const auto backward = paintBody(rev, t);
  EXPECT_TRUE(spokeAt(backward, rev, -15));
  EXPECT_FALSE(spokeAt(backward, rev, 15));

  // No rotation property, or one that is not a text, turns the default way.
  CompInstance none = fwd;
  none.props.erase("rotation");
  EXPECT_TRUE(spokeAt(paintBody(none, t), none, 15));
  // A number is not taken as a direction and must not break the paint either.
  none.props["rotation"] = 42;
  EXPECT_TRUE(spokeAt(paintBody(none, t), none, 15));

  // The phase offset shifts the picture in time: id "1" (0.173 s) a whole number of turns
  // later, less its offset, stands as id "0" does.
  CompInstance shifted = fwd;
  shifted.id = "1";
  // 6 s is 12 rotor turns, and taking off 0.173 cancels the offset of id "1", so the spoke is back
  // at 15 degrees.
  const auto later = paintBody(shifted, t + 6 - 0.173);
  EXPECT_TRUE(spokeAt(later, shifted, 15));
  EXPECT_FALSE(spokeAt(later, shifted, -15));
}

TEST(MotorRenderer, StoppedMotorShowsNoSpokesNoBadgeAndItsPower) {
  for (const char* state : {"off", "", "running", "fault"}) {
    CompInstance m = motor("mot3ph", state);
    m.props["rotation"] = "FWD";
    const auto image = paintBody(m, 0.37);
    // Looks every 30 degrees around the rotor, so a spoke left standing at its rest position would
    // be found.
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(spokeAt(image, m, k * 30)) << state << " " << k;
    // Standing still at any time.
    EXPECT_EQ(paintBody(m, 1.1).image, image.image) << state;

    SvgTextRecorder recorder;
    paintBody(m);
    EXPECT_EQ(recorder.texts(), (QStringList{"M", "3~", "5.5 kW"})) << state;
  }
  CompInstance noPower = motor("mot1ph", "off");
  noPower.props.erase("kW");
  SvgTextRecorder recorder;
  paintBody(noPower);
  // contains() on a list matches whole entries, so the leading space counts: an absent power
  // leaves the text " kW", with its space.
  EXPECT_TRUE(recorder.texts().contains(" kW"));
  EXPECT_FALSE(recorder.texts().contains("kW"));
}

// The badge needs a running motor, more than one phase and a rotation that is a non-empty text. A
// text other than "FWD" or "REV" still gets a badge, with a question mark in amber.
TEST(MotorRenderer, DirectionBadgeOnlyForRunningMultiPhaseMotorsWithARotation) {
  const struct {
    std::string_view typeId;
    std::optional<Json> rotation;
    const char* glyph;  // null: no badge
    QRgb color;
  } cases[] = {
      {"mot3ph", Json("FWD"), "↻", 0xFF16A34A},   {"mot3ph", Json("REV"), "↺", 0xFFDC2626},
      {"mot3ph", Json("?"), "?", 0xFFCA8A04},     {"mot_vib", Json("odd"), "?", 0xFFCA8A04},
      {"mot_dahl", Json("FWD"), "↻", 0xFF16A34A}, {"mot3ph", Json(""), nullptr, 0},
      {"mot3ph", std::nullopt, nullptr, 0},       {"mot3ph", Json(true), nullptr, 0},
      {"mot1ph", Json("FWD"), nullptr, 0},        {"mot1ph", Json("?"), nullptr, 0},
  };
  for (const auto& c : cases) {
    CompInstance m = motor(c.typeId, "on");
    // A nullopt row leaves the rotation as the catalog has it, and expects no badge from that.
    if (c.rotation) m.props["rotation"] = *c.rotation;
    SvgTextRecorder recorder;
    const auto image = paintBody(m);
    const QStringList texts = recorder.texts();
    const std::string label = std::string(c.typeId) + " " + (c.rotation ? c.rotation->dump() : "-");
    EXPECT_TRUE(texts.contains("● RUN")) << label;
    // Right of the stator disc, inside the badge disc, clear of the glyph.
    const QRgb probe = image.at(0.92 * m.w, 0.5 * m.h);
    if (!c.glyph) {
      // Three texts are the motor's own; the badge glyph adds a fourth and is drawn last. Without
      // a badge the sampled point shows the bare body.
      EXPECT_EQ(texts.size(), 3) << label;
      EXPECT_EQ(probe, 0xFF1E3A5Fu) << label;
      continue;
    }
    ASSERT_EQ(texts.size(), 4) << label;
    EXPECT_EQ(texts.back(), QString::fromUtf8(c.glyph)) << label;
    EXPECT_EQ(recorder.calls().back().color, QColor(0xFFFFFFFF)) << label;
    // 90 % of the badge colour over the body's 0xFF1E3A5F.
    const auto blend = [](int fg, int bg) { return qRound(0.9 * fg + 0.1 * bg); };
    const QRgb expected =
        qRgb(blend(qRed(c.color), 0x1E), blend(qGreen(c.color), 0x3A), blend(qBlue(c.color), 0x5F));
    EXPECT_TRUE(testing::nearColor(probe, expected))
        << label << ": " << std::hex << probe << " vs " << expected;
  }
}

// The single-phase motor has two dots, at 0.32 and 0.68 of the width, and bare body between them;
// the other kinds have three, at 0.22, 0.5 and 0.78.
TEST(MotorRenderer, KindsDrawTheirBadgeAndPhaseDots) {
  const std::pair<const char*, const char*> kinds[] = {{"mot3ph", "3~"},
                                                       {"mot1ph", "1~"},
                                                       {"mot_ind", "IM"},
                                                       {"mot_dahl", "Dahl"},
                                                       {"mot_vib", "VIB"}};
  for (const auto& [type, badge] : kinds) {
    const CompInstance m = motor(type, "off");
    SvgTextRecorder recorder;
    const auto image = paintBody(m);
    ASSERT_NE(recorder.find(badge), nullptr) << type;
    EXPECT_EQ(recorder.find(badge)->color, QColor(0xFF475569)) << type;
    const double y = 0.08 * m.h;
    if (std::string_view(type) == "mot1ph") {
      EXPECT_EQ(image.at(0.32 * m.w, y), 0xFFDC2626u);
      EXPECT_EQ(image.at(0.68 * m.w, y), 0xFF1D4ED8u);
      EXPECT_EQ(image.at(0.5 * m.w, y), 0xFF1E3A5Fu);
    } else {
      EXPECT_EQ(image.at(0.22 * m.w, y), 0xFFDC2626u) << type;
      EXPECT_EQ(image.at(0.5 * m.w, y), 0xFFCA8A04u) << type;
      EXPECT_EQ(image.at(0.78 * m.w, y), 0xFF1D4ED8u) << type;
    }
  }
}

TEST(ContactSheet, Motors) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  const char* types[] = {"mot3ph", "mot1ph", "mot_ind", "mot_dahl", "mot_vib"};
  for (const char* type : types)
    cells.push_back(catalogCell(type, "off", 0, QString("%1 off").arg(type)));
  for (const char* rotation : {"FWD", "REV", "?", ""}) {
    for (const double t : {0.0, 0.3, 0.6}) {
      for (const char* type : types) {
        testing::SheetCell cell =
            catalogCell(type, "on", t, QString("%1 %2 t%3").arg(type, rotation).arg(t));
        // The empty rotation is left out instead of being stored, so those cells show a motor
        // without the property.
        if (*rotation) cell.component.props["rotation"] = rotation;
        cells.push_back(cell);
      }
    }
  }
  testing::SheetOptions options;
  options.columns = 10;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_motor", options).isEmpty());

  // A few cells large enough to judge the strokes.
  const std::vector<testing::SheetCell> detail = {cells[0], cells[5], cells[6], cells[18]};
  // The picks depend on the loop order above: 0 is mot3ph off, 5 and 6 are mot3ph and mot1ph
  // running FWD at 0 s, and 18 is mot_dahl running FWD at 0.6 s.
  options.columns = 4;
  options.scale = 6;
  options.terminals = false;
  EXPECT_FALSE(testing::saveContactSheet(detail, "renderers_motor_detail", options).isEmpty());
}

}  // namespace
}  // namespace korvane
