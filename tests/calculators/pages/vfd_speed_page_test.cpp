// The VFD speed page's evaluation (tiles, method, reference, validation) and its drawings'
// geometry: dial fraction and needle, curve positions, dashed segments.
#include "calculators/pages/vfd_speed_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calculators/calculations/vfd_speed.h"

namespace korvane {
namespace {

// Joins the text and drops the roles, so a test that cares about bold or cite styling has to
// compare the Span itself.
std::string textOf(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// Finds a tile by label, so these checks do not depend on tile order. view.results must be set,
// and the reference is tied to the view.
const CalcResultTile& tileOf(const VfdView& view, const std::string& label) {
  for (const CalcResultTile& t : view.results->tiles) {
    if (t.label == label) return t;
  }
  ADD_FAILURE() << "no tile " << label;
  // ADD_FAILURE records the failure but does not leave the function, so something must still be
  // returned. The static tile outlives the call, and the caller's checks then run against an empty
  // tile instead of a dangling reference.
  static const CalcResultTile none;
  return none;
}

VfdView viewWith(VfdSpeedState state, VfdTexts texts) { return vfdSpeedView(state, texts); }

TEST(VfdSpeed, RoutineAppliesSlipToSynchronousSpeed) {
  // The routine takes slip as a fraction, 0.03, while the page's field holds a percentage.
  // 120·50/4 = 1500 rpm, and 1500 × 0.97 = 1455.
  const VfdResult r = vfd(4, 50, 0.03);
  EXPECT_DOUBLE_EQ(r.synchronous, 1500);
  EXPECT_DOUBLE_EQ(r.actual, 1455);
}

TEST(VfdSpeedPage, DefaultsShowEveryTileAndTheDrawings) {
  const VfdView v = viewWith({}, {});
  ASSERT_TRUE(v.results);
  struct Row {
    const char* label;
    const char* value;
    const char* unit;
    bool computed;
    const char* note;
  };
  // At 30 Hz the synchronous speed is 120·30/4 = 900 rpm and 3% slip takes off 27. The voltage is
  // 400/50 = 8 V/Hz times 30 = 240 V. The two rows that are not computed, frequency and slip,
  // repeat what was entered.
  const Row rows[] = {
      {"Synchronous speed", "900", "rpm", true, "at 30.0 Hz"},
      {"Actual speed", "873", "rpm", true, "slip 27 rpm"},
      {"Output frequency", "30.0", "Hz", false, nullptr},
      {"% of base speed", "60", "%", true, nullptr},
      {"V/f region", "Constant torque", "", true, "full torque"},
      {"Output voltage", "240", "V", true, "V/f 8.0 V/Hz"},
      {"Base speed", "1455", "rpm", true, "at 50 Hz"},
      {"Slip", "3.0", "%", false, nullptr},
  };
  ASSERT_EQ(v.results->tiles.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const CalcResultTile& t = v.results->tiles[i];
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(t.label, rows[i].label);
    EXPECT_EQ(t.value, rows[i].value);
    EXPECT_EQ(t.unit, rows[i].unit);
    EXPECT_EQ(t.computed, rows[i].computed);
    // A null note in the table means that the tile must have no note at all, which differs from an
    // empty string.
    EXPECT_EQ(t.note, rows[i].note ? std::optional<std::string>(rows[i].note) : std::nullopt);
  }
  EXPECT_EQ(tileOf(v, "V/f region").valueSize, 17);
  ASSERT_EQ(v.results->method.size(), 6u);
  EXPECT_EQ(textOf(v.results->method[0]), "nₛ = 120·f/p = 120·30.0/4 = 900.0 rpm");
  EXPECT_EQ(textOf(v.results->method[4]), "V_out = (V/f_base)·f = 8.0·30.0 = 240 V");
  EXPECT_EQ(textOf(v.results->method[5]), "Region: f ≤ f_base → constant V/f, full torque");
  EXPECT_EQ(v.results->method[0].back(), (Span{"900.0 rpm", SpanRole::bold}));
  EXPECT_EQ(textOf(v.results->reference).find("⚠"), std::string::npos);
  EXPECT_TRUE(v.inputState("fout").shown);
  EXPECT_FALSE(v.inputState("nout").shown);

  ASSERT_TRUE(v.drawing);
  // The dial's full scale is the synchronous speed at the maximum frequency, 120·60/4 = 1800 rpm,
  // so the needle stands at 873/1800 = 0.485.
  EXPECT_DOUBLE_EQ(v.drawing->fullScale, 1800);
  EXPECT_NEAR(vfdDial(v.drawing->speed, v.drawing->fullScale).fraction, 0.485, 1e-12);
  const VfdCurve c = vfdCurve(v.drawing->baseHz, v.drawing->f, v.drawing->fmax);
  EXPECT_DOUBLE_EQ(c.axisTop, 60);
  // These positions fit x = 40 + 380·f/axisTop: 50/60 gives 356.67 for the base and 30/60 gives
  // 230 for the output.
  EXPECT_NEAR(c.baseX, 356.67, 0.005);
  EXPECT_DOUBLE_EQ(c.outX, 230);
  EXPECT_NEAR(c.pointY, 58.8, 1e-9);
}

TEST(VfdSpeedPage, SpeedModeWorksOutTheFrequency) {
  VfdTexts texts;
  texts.fout = "garbage";  // the other mode's field is ignored
  const VfdView v = viewWith({.mode = 1}, texts);
  ASSERT_TRUE(v.results);
  // Working back from speed to frequency puts one extra line in front of the usual six. 900/0.97 =
  // 927.8 rpm synchronous, times 4/120, is 30.93 Hz.
  ASSERT_EQ(v.results->method.size(), 7u);
  EXPECT_EQ(v.results->method[0],
            joinSpans({eqPlain("f = (n/(1−s))·p/120 = (900/0.970)·4/120 = "), eqBold("30.93 Hz")}));
  EXPECT_EQ(tileOf(v, "Synchronous speed").value, "928");
  EXPECT_EQ(tileOf(v, "Actual speed").value, "900");
  // The computed marks swap with the mode: speed is now the input and frequency the result.
  EXPECT_FALSE(tileOf(v, "Actual speed").computed);
  EXPECT_TRUE(tileOf(v, "Output frequency").computed);
  EXPECT_FALSE(v.inputState("fout").shown);
  EXPECT_TRUE(v.inputState("nout").shown);
}

TEST(VfdSpeedPage, InvalidFieldsGiveOnlyTheMessage) {
  struct Case {
    const char* slip;
    const char* volts;
    const char* fmax;
    const char* fout;
    const char* key;  // nullptr: valid
  };
  // Slip may be 0 but must stay below 100, because at 100% the factor 1 - s is zero and the speed
  // mode divides by it. The last row shows that zeros in these four fields are valid.
  const Case cases[] = {
      {"100", "400", "60", "30", "slip"}, {"99.9", "400", "60", "30", nullptr},
      {"", "400", "60", "30", "slip"},    {"-1", "400", "60", "30", "slip"},
      {"3", "-5", "60", "30", "V"},       {"3", "400", "", "30", "fmax"},
      {"3", "400", "60", "x", "fout"},    {"0", "0", "0", "0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slip) + " " + c.volts + " " + c.fmax + " " + c.fout);
    VfdTexts texts;
    texts.slip = c.slip;
    texts.volts = c.volts;
    texts.fmax = c.fmax;
    texts.fout = c.fout;
    // The speed field is hidden in the default frequency mode, so its unusable text must not make
    // any row invalid.
    texts.nout = "x";
    const VfdView v = viewWith({}, texts);
    if (!c.key) {
      EXPECT_TRUE(v.results);
      continue;
    }
    EXPECT_FALSE(v.results);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, "Enter valid values (slip 0–100%).");
    EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
  }
}

TEST(VfdSpeedPage, RegionAndMaximumFollowTheFrequency) {
  VfdTexts texts;
  texts.fout = "55";
  VfdView v = viewWith({}, texts);
  EXPECT_EQ(tileOf(v, "V/f region").value, "Field weakening");
  EXPECT_EQ(tileOf(v, "V/f region").note, "torque ∝ 1/f");
  // 8 V/Hz × 55 Hz would be 440 V, so the output is held at the rated 400 V. The curve's point
  // likewise stays at kTop beyond the base frequency.
  EXPECT_EQ(tileOf(v, "Output voltage").value, "400");
  EXPECT_EQ(textOf(v.results->method[4]), "V_out = V_rated (clamped, field weakening) = 400 V");
  EXPECT_EQ(textOf(v.results->method[5]),
            "Region: f > f_base → V clamped, field weakening (torque ∝ 1/f)");
  EXPECT_DOUBLE_EQ(vfdCurve(50, 55, 60).pointY, VfdCurve::kTop);

  texts.fout = "50";
  v = viewWith({}, texts);
  // A frequency equal to the base still belongs to constant torque; weakening starts strictly
  // above it.
  EXPECT_EQ(tileOf(v, "V/f region").value, "Constant torque");
  EXPECT_DOUBLE_EQ(vfdCurve(50, 50, 60).pointY, VfdCurve::kTop);  // on the knee

  texts.fout = "70";
  v = viewWith({}, texts);
  const std::string ref = textOf(v.results->reference);
  // Lengths are in bytes, and the warning sign takes several in UTF-8, so the length is taken from
  // the same string instead of being counted by hand. A reference shorter than the suffix would
  // wrap the subtraction and make substr throw.
  EXPECT_EQ(ref.substr(ref.size() - std::string(" ⚠ Output exceeds max frequency.").size()),
            " ⚠ Output exceeds max frequency.");
  EXPECT_EQ(v.results->reference.front().role, SpanRole::citeLead);
  // The axis stretches to fit an output above the maximum, here 70 Hz. In the next check it
  // reaches 72, which is 1.2 × the 60 Hz base, leaving room beyond the knee even when the maximum
  // equals the base.
  EXPECT_DOUBLE_EQ(vfdCurve(50, 70, 60).axisTop, 70);
  EXPECT_DOUBLE_EQ(vfdCurve(60, 30, 60).axisTop, 72);
}

TEST(VfdSpeedPage, ZeroVoltageAndZeroMaximumStayDrawable) {
  VfdTexts texts;
  texts.volts = "0";
  texts.fmax = "0";
  const VfdView v = viewWith({}, texts);
  EXPECT_EQ(tileOf(v, "Output voltage").value, "0");
  EXPECT_EQ(tileOf(v, "Output voltage").note, "V/f 0.0 V/Hz");
  const VfdCurve c = vfdCurve(v.drawing->baseHz, v.drawing->f, v.drawing->fmax);
  // The point's height follows f/base, 30/50, and not the volts, so zero voltage leaves it where
  // the defaults put it.
  EXPECT_NEAR(c.pointY, 58.8, 1e-9);
  // A zero maximum frequency makes the full scale zero. The dial counts that as 1, and 873/1 is
  // then clamped to 1, so there is no division by zero.
  EXPECT_DOUBLE_EQ(vfdDial(v.drawing->speed, v.drawing->fullScale).fraction, 1);
}

// The needle turns about (150, 130) with a length of 92, from the left end at zero over the top to
// the right end at full scale. With y growing downwards, the halfway tip is at 130 - 92 = 38. A
// speed above the full scale stops at the right end.
TEST(VfdDialGeometry, NeedleEndsAndScaleFloor) {
  const VfdDial full = vfdDial(5000, 1800);
  EXPECT_DOUBLE_EQ(full.fraction, 1);
  EXPECT_NEAR(full.needleTip.x, 242, 1e-9);
  EXPECT_NEAR(full.needleTip.y, 130, 1e-9);
  const VfdDial zero = vfdDial(0, 1800);
  EXPECT_NEAR(zero.needleTip.x, 58, 1e-9);
  EXPECT_NEAR(zero.needleTip.y, 130, 1e-9);
  EXPECT_DOUBLE_EQ(vfdDial(0.5, 0.5).fraction, 0.5);  // a full scale below 1 counts as 1
  const VfdDial half = vfdDial(900, 1800);
  EXPECT_NEAR(half.needleTip.x, 150, 1e-9);
  EXPECT_NEAR(half.needleTip.y, 38, 1e-9);
}

TEST(DashSegments, CutsTheLastDashAndSkipsZeroLength) {
  // Dashes start every dash plus gap, here at 0 and 6; the next start, 12, lies past the end at
  // 10.
  const auto dashes = dashSegments({0, 0}, {10, 0}, 3, 3);
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_EQ(dashes[1].first, (DesignPoint{6, 0}));
  EXPECT_EQ(dashes[1].second, (DesignPoint{9, 0}));
  // The second dash would start at 6 + 4 = 10, beyond the length of 8, so one dash remains.
  const auto cut = dashSegments({0, 0}, {0, 8}, 6, 4);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].second, (DesignPoint{0, 6}));
  // Equal end points give no direction to step along, and the result is an empty list.
  EXPECT_EQ(dashSegments({0, 12}, {0, 12}, 4, 3).size(), 0u);
  // The second dash starts at 7 and ends exactly on the end point, 11, which must not drop it.
  const auto tail = dashSegments({0, 0}, {11, 0}, 4, 3);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[1].second, (DesignPoint{11, 0}));
}

}  // namespace
}  // namespace korvane
