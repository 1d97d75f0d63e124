// The relay setting page: the defaults with every text, the standard switch with its curve and
// multiplier, no trip at or below pickup, the highset element, the CT secondary, validity, and
// where the time-current drawing puts its curve and operating point.
#include "calculators/pages/relay_setting_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculators/calc_format.h"
#include "support/calc_view_text.h"

namespace korvane {
namespace {

using testing::spanText;
using testing::tileTexts;

// PSM = 2000/400 = 5. Since 5^0.02 − 1 is about 0.0327, the time is 0.30·0.14/0.0327 = 1.284 s.
// The tests below start from these settings and change one or a few fields.
TEST(RelaySettingPage, Defaults) {
  const RelaySettingView v = evaluateRelaySetting({});
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->label, "Operating time");
  EXPECT_EQ(r.headline->value, "1.284 s");
  EXPECT_EQ(spanText(r.headline->notes[0]), "PSM = I/Iₛ = 5.00");
  // Compares text and role together, so the number must be a span of its own, apart from the
  // formula before it.
  EXPECT_EQ(r.headline->notes[0].back(), (Span{"5.00", SpanRole::hintBold}));
  EXPECT_EQ(spanText(r.headline->notes[1]), "Standard Inverse · TMS 0.30");
  // These texts hold the values without their units; the unit of the time is checked separately
  // below.
  EXPECT_EQ(tileTexts(r), (std::vector<std::string>{"5.00", "1.284", "1.00", "k 0.14 / α 0.02"}));
  EXPECT_EQ(r.tiles[1].unit, "s");
  EXPECT_EQ(r.tiles[2].note, "plug 100%");
  EXPECT_EQ(r.tiles[3].label, "Curve constants");
  EXPECT_FALSE(r.tiles[3].computed);
  EXPECT_EQ(r.tiles[3].valueSize, 16);
  const std::vector<std::string> lines = {
      "PSM = I_fault / Iₛ = 2000 / 400 = 5.00",
      "t = TMS·k/(PSM^α - 1) = 0.30·0.14/(5.00^0.02 - 1) = 1.284 s",
      "Pickup (secondary) = Iₛ/CT_p · CT_s = 400/400 · 1 = 1.00 A",
      "Plug % = Iₛ/CT_p · 100 = 400/400 · 100 = 100%",
  };
  // Asserts the size first, because the loop indexes the method lines by the expected count.
  ASSERT_EQ(r.method.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(spanText(r.method[i]), lines[i]);
  EXPECT_EQ(spanText(r.reference),
            "Reference: IEC 60255-151: t = TMS·k/((I/Iₛ)^α − 1). SI k0.14/α0.02; VI 13.5/1.0; EI "
            "80/2.0; LTI 120/1.0. Valid for PSM > 1. PSM = plug-setting multiplier. Grade "
            "downstream/upstream relays with ≥0.3–0.4 s margin.");
  EXPECT_EQ(v.inputState(kRlMultiplier).label, "TMS");
  ASSERT_TRUE(v.drawing);
  const std::optional<DesignPoint> at = relayTccPoint(*v.drawing);
  ASSERT_TRUE(at);
  // Both axes are logarithmic. PSM 1.1 to 30 spans x 52 to 452, so PSM 5 lies at 52 +
  // 400·ln(5/1.1)/ln(30/1.1) = 235.2. The height agrees with 0.01 to 100 s spanning y 250 to 20.
  EXPECT_NEAR(at->x, 235.2, 0.05);
  EXPECT_NEAR(at->y, 128.8, 0.05);
}

TEST(RelaySettingPage, StandardSwitchKeepsSharedCurvesAndResetsTheMultiplier) {
  RelaySettingState s;
  // Changes the state in place. The default curve SI does not exist under IEEE, so the first IEEE
  // curve, MI, takes its place, and the multiplier goes to that standard's default of 5.
  pickRelayStandard(s, RelaySettingState::kIeee);
  EXPECT_EQ(s.curve, "MI");
  EXPECT_EQ(s.multiplier, "5");
  RelaySettingView v = evaluateRelaySetting(s);
  // 5·(0.0515/0.0327 + 0.114) = 8.442 s. The IEEE form adds a constant term inside the brackets
  // that the IEC form does not have.
  EXPECT_EQ(v.results->headline->value, "8.442 s");
  EXPECT_EQ(spanText(v.results->headline->notes[1]), "Moderately Inverse · TD 5.00");
  EXPECT_EQ(v.results->tiles[3].value, "A 0.0515");
  EXPECT_EQ(spanText(v.results->method[1]),
            "t = TD·(A/(PSM^p - 1) + B) = 5.0·(0.0515/(5.00^0.02 - 1) + 0.114) = 8.442 s");
  EXPECT_TRUE(spanText(v.results->reference).starts_with("Reference: IEEE C37.112: "));
  EXPECT_EQ(v.inputState(kRlMultiplier).label, "Time Dial (TD)");

  pickRelayStandard(s, RelaySettingState::kIec);
  EXPECT_EQ(s.curve, "SI");
  EXPECT_EQ(s.multiplier, "0.3");
  // Set directly, not through the pick function. VI exists under both standards, so it must
  // survive the switch that follows, as EI does in the other direction further down.
  s.curve = "VI";
  pickRelayStandard(s, RelaySettingState::kIeee);
  EXPECT_EQ(s.curve, "VI");
  s.multiplier = "7";  // typed, then the same standard picked again
  pickRelayStandard(s, RelaySettingState::kIeee);
  EXPECT_EQ(s.multiplier, "5");
  s.curve = "EI";
  pickRelayStandard(s, RelaySettingState::kIec);
  EXPECT_EQ(s.curve, "EI");

  const auto iec = relayCurveOptions(RelaySettingState::kIec);
  ASSERT_EQ(iec.size(), 4u);
  // The order of the options matters as well as their content: the first IEEE entry is also the
  // fallback curve seen above.
  EXPECT_EQ(iec[3], (std::pair<std::string, std::string>{"LTI", "Long-Time Inverse"}));
  EXPECT_EQ(relayCurveOptions(RelaySettingState::kIeee).front().first, "MI");
}

TEST(RelaySettingPage, NoTripAtPickup) {
  RelaySettingState s;
  // A fault equal to the pickup gives PSM = 1, so PSM^α − 1 is zero and the formula would divide
  // by it. The page reports no trip instead.
  s.fault = "400";
  const RelaySettingView v = evaluateRelaySetting(s);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->value, "no trip");
  EXPECT_EQ(r.tiles[1].value, "∞");
  // The formula line stays, with a dash for the time, so the method keeps its usual four lines
  // before the warning is added as a fifth.
  EXPECT_EQ(r.method[1].back(), (Span{"— s", SpanRole::bold}));
  ASSERT_EQ(r.method.size(), 5u);
  EXPECT_EQ(spanText(r.method[4]), "⚠ PSM ≤ 1 — relay does not pick up (no operation).");
  // There is no operating point to draw, but the curve does not depend on a trip and is still
  // there.
  EXPECT_FALSE(relayTccPoint(*v.drawing));
  EXPECT_FALSE(relayTccCurve(*v.drawing).empty());
}

TEST(RelaySettingPage, Highset) {
  RelaySettingState s;
  // The highset is a multiple of the pickup: 8·400 = 3200 A. It takes over the fourth tile, which
  // otherwise shows the curve constants.
  s.highset = "8";
  // Takes the results out of the temporary view, which is gone at the end of this statement; a
  // reference would dangle.
  CalcResults r = *evaluateRelaySetting(s).results;
  EXPECT_EQ(r.tiles[3].label, "Highset pickup");
  EXPECT_EQ(r.tiles[3].value, "3200");
  EXPECT_EQ(r.tiles[3].note, "IDMT region");
  EXPECT_TRUE(r.tiles[3].computed);
  EXPECT_EQ(spanText(r.method.back()), "Highset = 8×Iₛ = 3200 A -> below highset, IDMT governs");
  // Exactly at the highset pickup counts as an instantaneous trip, while the default fault of 2000
  // A is still in the IDMT region.
  s.fault = "3200";
  r = *evaluateRelaySetting(s).results;
  EXPECT_EQ(r.tiles[3].note, "instantaneous trip");
  EXPECT_EQ(spanText(r.method.back()),
            "Highset = 8×Iₛ = 3200 A -> instantaneous element trips first");
}

TEST(RelaySettingPage, CtSecondaryAndValidity) {
  RelaySettingState s;
  s.ctSecondary = "5";
  // 400/400·5 = 5.00 A: the secondary rating scales the pickup without changing the multiple.
  EXPECT_EQ(evaluateRelaySetting(s).results->tiles[2].value, "5.00");

  struct Case {
    // A pointer to member lets one table spoil a different field in each row.
    std::string RelaySettingState::*field;
    std::string text;
    std::string key;
  };
  const Case cases[] = {{&RelaySettingState::highset, "-1", kRlHighset},
                        {&RelaySettingState::highset, "", kRlHighset},
                        {&RelaySettingState::ctPrimary, "0", kRlCtPrimary},
                        {&RelaySettingState::pickup, "x", kRlPickup},
                        {&RelaySettingState::multiplier, "", kRlMultiplier},
                        {&RelaySettingState::fault, "-5", kRlFault}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each row starts from the valid defaults, so the set of invalid keys must hold exactly the
    // one field that was changed.
    RelaySettingState bad;
    bad.*c.field = c.text;
    const RelaySettingView v = evaluateRelaySetting(bad);
    EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
    EXPECT_FALSE(v.results);
    EXPECT_EQ(v.message->text, "Enter positive CT, pickup, TMS/TD and fault current.");
  }
}

TEST(RelaySettingPage, DrawingLeavesOutTimesAbove100s) {
  RelaySettingState s;
  pickRelayStandard(s, RelaySettingState::kIeee);
  s.curve = "EI";
  s.multiplier = "15";
  s.fault = "440";  // PSM 1.1: far above 100 s
  const RelaySettingView v = evaluateRelaySetting(s);
  // The headline still gives the long time in full; the 100 s limit concerns the drawing alone.
  EXPECT_EQ(v.results->headline->value, fmtN(v.drawing->seconds, 3) + " s");
  EXPECT_GT(v.drawing->seconds, 100);
  EXPECT_FALSE(relayTccPoint(*v.drawing));
  const std::vector<DesignPoint> curve = relayTccCurve(*v.drawing);
  ASSERT_FALSE(curve.empty());
  // The x of PSM 1.1 is the left edge of the plot. A first point to the right of it shows that the
  // slow part near pickup was dropped and not flattened along the top edge.
  EXPECT_GT(curve.front().x, relayTccX(1.1));  // the first points are left out
  for (const DesignPoint& p : curve) EXPECT_GE(p.y, 20);
  // The plot's own corners: x runs from 52 to 452. PSM 1 falls about 11.5 to the left of that
  // range and is returned as it is, so a caller must keep such points out. Times are held within
  // 20 to 250, with longer times higher up.
  EXPECT_DOUBLE_EQ(relayTccX(1.1), 52);
  EXPECT_DOUBLE_EQ(relayTccX(30), 452);
  EXPECT_NEAR(relayTccX(1), 40.5, 0.1);   // not clamped
  EXPECT_DOUBLE_EQ(relayTccY(1000), 20);  // clamped
  EXPECT_DOUBLE_EQ(relayTccY(0.001), 250);
}

}  // namespace
}  // namespace korvane
