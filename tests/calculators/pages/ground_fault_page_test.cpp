// The ground-fault loop page: the IEC check with its device, system and temperature rules, the
// NEC loop with its optional breaker ratio and its line-to-ground fault voltage, and each side
// keeping its own entries.
#include "calculators/pages/ground_fault_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculators/calc_format.h"
#include "support/calc_view_text.h"

namespace korvane {
namespace {

using testing::spanText;
using testing::tileTexts;

// The default state has to fail two separate checks. R1+R2 corrected to 70 °C is 0.598 Ω, so Zs is
// 0.350 + 0.598 = 0.948 Ω, above the 0.683 Ω limit, and the resulting 243 A is below the 320 A
// that Iₐ requires. The same figures are then followed through the headline, tiles, method lines
// and drawing, so a change to one default or rounding rule shows up in several expectations at
// once.
TEST(GroundFaultPage, IecDefaultsFailOnBothCounts) {
  const GroundFaultView v = evaluateGroundFault({});
  // Stops the test here when there are no results, because the next line dereferences them.
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->label, "Ground fault current");
  EXPECT_EQ(r.headline->value, "243 A");
  EXPECT_EQ(r.headline->tone, CalcTone::error);
  // The headline rounds Zs and its limit to two decimals and the method lines use three, so 0.948
  // reads 0.95 here. The verdict comes from the limit with the Cmin factor.
  EXPECT_EQ(spanText(r.headline->notes[0]), "Zs 0.95 Ω vs max 0.68 Ω — FAIL ⚠");
  // Only the closing span is compared with its role, which pins the verdict as a bold span of its
  // own and not as part of the sentence before it.
  EXPECT_EQ(r.headline->notes[0].back(), (Span{"FAIL ⚠", SpanRole::hintBold}));
  EXPECT_EQ(spanText(r.headline->notes[1]), "below Iₐ — too slow ⚠");
  // 0.8 × 230 / 320 is stored just below 0.575.
  EXPECT_EQ(tileTexts(r), (std::vector<std::string>{"243", "0.95", "320", "0.68", "0.598", "0.57",
                                                    "0.4", "TOO HIGH"}));
  EXPECT_EQ(r.tiles[2].label, "Iₐ disconnect");
  // Iₐ counts as computed here because it follows from the device and its rating. The
  // disconnection time below is an entry, so its flag is false.
  EXPECT_TRUE(r.tiles[2].computed);
  EXPECT_EQ(r.tiles[4].label, "R1+R2 @70°C");
  EXPECT_EQ(r.tiles[6].unit, "s");
  EXPECT_FALSE(r.tiles[6].computed);
  EXPECT_EQ(r.tiles[7].tone, CalcTone::error);
  EXPECT_EQ(r.tiles[7].valueSize, 16);
  // The size is asserted before indexing, since a shorter list would make the accesses below
  // undefined behaviour.
  ASSERT_EQ(r.method.size(), 5u);
  EXPECT_EQ(spanText(r.method[0]), "R1+R2 @70°C = 0.500·(1+0.00393·(70-20)) = 0.598 Ω (Cu)");
  EXPECT_EQ(spanText(r.method[1]), "Zs = Ze + (R1+R2) = 0.350 + 0.598 = 0.948 Ω");
  EXPECT_EQ(spanText(r.method[2]), "I_fault = U₀/Zs = 230/0.948 = 243 A");
  // Two limits are listed, but the verdict is attached to the design one, 0.95·230/320 = 0.683 Ω.
  // The measured limit on the next line uses 0.8 in place of 0.95 and comes out lower, at 0.575 Ω.
  EXPECT_EQ(spanText(r.method[3]), "Max Zs (design) = Cmin·U₀/Iₐ = 0.95·230/320 = 0.683 Ω -> FAIL");
  EXPECT_EQ(spanText(r.method[4]), "Max Zs (measured) = 0.8·U₀/Iₐ = 0.8·230/320 = 0.575 Ω");
  EXPECT_TRUE(spanText(r.reference).starts_with("Reference: BS 7671 411.4 / IEC 60364 — "));
  ASSERT_TRUE(v.drawing);
  EXPECT_EQ(v.drawing->tone, GfLoopColor::bad);
  EXPECT_EQ(v.drawing->lineLabel, "R1");
  EXPECT_EQ(v.drawing->returnLabel, "R2 (CPC)");
  // The drawing carries plain numbers and the box text does its own formatting, with three
  // decimals for Zs where the tile shows two.
  EXPECT_EQ(groundFaultBoxText(v.drawing->zs, v.drawing->iFault), "Zs 0.948Ω · 243 A");
  // With a listed device the rating is the input and Iₐ is derived from it, so just one of the two
  // fields shows. The NEC inputs stay hidden on this side.
  EXPECT_TRUE(v.inputState(kGfIn).shown);
  EXPECT_FALSE(v.inputState(kGfIa).shown);
  EXPECT_FALSE(v.inputState(kGfNecInputs).shown);
}

// With a custom device Iₐ is taken from the entry, 160 A by default, and not from the rating. The
// loop is unchanged, but the limit rises to 0.95·230/160 = 1.37 Ω and 243 A now exceeds Iₐ, so
// both checks pass.
TEST(GroundFaultPage, EnteredIaComplies) {
  GroundFaultState s;
  s.device = "custom";
  const GroundFaultView v = evaluateGroundFault(s);
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.tiles[2].value, "160");
  EXPECT_FALSE(r.tiles[2].computed);
  EXPECT_EQ(r.tiles[3].value, "1.37");
  EXPECT_EQ(r.tiles[7].value, "COMPLIES");
  EXPECT_EQ(r.tiles[7].tone, CalcTone::ok);
  EXPECT_EQ(r.headline->tone, CalcTone::ok);
  EXPECT_EQ(spanText(r.headline->notes[1]), "disconnects in time ✓");
  EXPECT_TRUE(spanText(r.method[3]).ends_with(" -> PASS"));
  // The two device inputs swap places compared with the default state.
  EXPECT_FALSE(v.inputState(kGfIn).shown);
  EXPECT_TRUE(v.inputState(kGfIa).shown);
  EXPECT_EQ(v.drawing->tone, GfLoopColor::ok);
}

TEST(GroundFaultPage, SystemPickRewritesZeAndTimeEveryTime) {
  GroundFaultState s;
  // The pick edits the state itself, so the evaluation below sees the new Ze and time as if they
  // had been typed.
  pickGroundFaultSystem(s, GroundFaultState::kTt);
  EXPECT_EQ(s.ze, "21");
  EXPECT_EQ(s.disconnectTime, "0.2");
  GroundFaultView v = evaluateGroundFault(s);
  // Zs is 21 + 0.598 = 21.598 Ω, and 230/21.598 gives 10.6 A, shown as 11 A.
  EXPECT_EQ(v.results->headline->value, "11 A");
  EXPECT_EQ(v.results->tiles[6].value, "0.2");
  EXPECT_EQ(v.results->tiles[7].value, "TOO HIGH");

  s.ze = "0.1";  // typed, then TN picked again
  s.disconnectTime = "5";
  pickGroundFaultSystem(s, GroundFaultState::kTn);
  EXPECT_EQ(s.ze, "0.35");
  EXPECT_EQ(s.disconnectTime, "0.4");
  s.ze = "0.2";  // the present system picked again still rewrites
  pickGroundFaultSystem(s, GroundFaultState::kTn);
  EXPECT_EQ(s.ze, "0.35");
}

// Each case starts from a fresh default state and applies one edit, so the expected key is the
// only field that can be at fault.
TEST(GroundFaultPage, IecValidity) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, which lets them convert to this plain function pointer.
    void (*edit)(GroundFaultState&);
    std::string key;  // empty: valid
  };
  // The custom device changes which entry is checked: an empty Iₐ is then an error and an empty In
  // is ignored. The temperature bound depends on the conductor. For copper, −234 °C gives 1 −
  // 0.00393·254 = 0.0018, just above zero and so valid, while −300 °C gives −0.26.
  const Case cases[] = {
      {"empty In", [](GroundFaultState& s) { s.in = ""; }, kGfIn},
      {"zero In", [](GroundFaultState& s) { s.in = "0"; }, kGfIn},
      {"empty Ia, custom",
       [](GroundFaultState& s) {
         s.device = "custom";
         s.ia = "";
       },
       kGfIa},
      {"empty In, custom",
       [](GroundFaultState& s) {
         s.device = "custom";
         s.in = "";
       },
       ""},
      {"U0 zero", [](GroundFaultState& s) { s.u0 = "0"; }, kGfU0},
      {"Ze negative", [](GroundFaultState& s) { s.ze = "-0.1"; }, kGfZe},
      {"R1+R2 text", [](GroundFaultState& s) { s.r1r2 = "x"; }, kGfR1R2},
      {"temp empty", [](GroundFaultState& s) { s.temp = ""; }, kGfTemp},
      {"temp -10", [](GroundFaultState& s) { s.temp = "-10"; }, ""},
      // 1 + α·(T − 20) ≤ 0 would make R1+R2 negative and the loop pass.
      {"temp -300 Cu", [](GroundFaultState& s) { s.temp = "-300"; }, kGfTemp},
      {"temp -234 Cu", [](GroundFaultState& s) { s.temp = "-234"; }, ""},
      {"temp -230 Al",
       [](GroundFaultState& s) {
         // Copper would still be accepted at −230 °C, since 1 − 0.00393·250 = 0.0175. The
         // rejection here shows that the check uses the coefficient of the chosen conductor and
         // not a fixed lowest temperature.
         s.conductor = 1;
         s.temp = "-230";
       },
       kGfTemp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroundFaultState s;
    c.edit(s);
    const GroundFaultView v = evaluateGroundFault(s);
    if (c.key.empty()) {
      EXPECT_TRUE(v.invalid.empty());
      EXPECT_TRUE(v.results);
      continue;
    }
    // Comparing the whole set also catches a second field being marked by mistake.
    EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
    // Invalid input withholds the results and the drawing together, leaving just the message,
    // which is a plain hint and not a warning.
    EXPECT_FALSE(v.results);
    EXPECT_FALSE(v.drawing);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, "Enter U₀>0, Ze/(R1+R2)≥0, device rating > 0.");
    EXPECT_FALSE(v.message->warning);
  }
}

// Ze and R1+R2 may both be zero. Zs is then 0 and the current has no finite value, so it is shown
// as a dash in the headline, the tile and the drawing box, while both checks still count as
// passed.
TEST(GroundFaultPage, ZeroLoopGivesAnInfiniteCurrentThatPasses) {
  GroundFaultState s;
  s.ze = "0";
  s.r1r2 = "0";
  const GroundFaultView v = evaluateGroundFault(s);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->value, "— A");
  EXPECT_EQ(r.tiles[0].value, "—");
  EXPECT_EQ(r.tiles[7].value, "COMPLIES");
  EXPECT_EQ(spanText(r.headline->notes[0]), "Zs 0.00 Ω vs max 0.68 Ω — PASS ✓");
  EXPECT_EQ(spanText(r.headline->notes[1]), "disconnects in time ✓");
  EXPECT_EQ(groundFaultBoxText(v.drawing->zs, v.drawing->iFault), "Zs 0.000Ω · — A");
}

TEST(GroundFaultPage, NecDefaultsWithTheBreakerRatio) {
  GroundFaultState s;
  s.standard = GroundFaultState::kNec;
  const GroundFaultView v = evaluateGroundFault(s);
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->value, "266 A");
  EXPECT_EQ(r.headline->tone, CalcTone::ok);
  EXPECT_EQ(spanText(r.headline->notes[0]), "loop Zs 0.452 Ω");
  EXPECT_EQ(r.headline->notes[0].back(), (Span{"0.452 Ω", SpanRole::hintBold}));
  EXPECT_EQ(spanText(r.headline->notes[1]), "13.3× breaker — fast trip ✓");
  EXPECT_EQ(tileTexts(r), (std::vector<std::string>{"266", "0.452", "0.396", "5.8", "50", "120",
                                                    "13.3", "GOOD"}));
  EXPECT_EQ(r.tiles[0].note, "V / Zs");
  EXPECT_EQ(r.tiles[2].note, "0.198+0.198");
  // The transformer tile is in milliohms while the other impedance tiles are in ohms, so 5.8 here
  // is 0.0058 Ω in the sum.
  EXPECT_EQ(r.tiles[3].unit, "mΩ");
  EXPECT_FALSE(r.tiles[4].computed);
  EXPECT_EQ(r.tiles[6].unit, "×");
  EXPECT_EQ(r.tiles[7].tone, CalcTone::ok);
  ASSERT_EQ(r.method.size(), 8u);
  EXPECT_EQ(spanText(r.method[0]), "Z_xfmr = (%Z/100)·V²/VA = 5.8 mΩ");
  EXPECT_EQ(spanText(r.method[1]), "Z_line = 1.98 Ω/kft × 100/1000 = 0.198 Ω");
  EXPECT_EQ(spanText(r.method[3]), "Line + EGC = Z_line + Z_EGC = 0.198 + 0.198 = 0.396 Ω");
  EXPECT_EQ(spanText(r.method[4]), "Z_conn = 0.050 Ω");
  EXPECT_EQ(spanText(r.method[5]), "Zs = Σ = 0.452 Ω -> I_fault = V/Zs = 120/0.452 = 266 A");
  EXPECT_EQ(spanText(r.method[6]), "Fault/breaker = I_fault/I_cb = 266/20 = 13.3×");
  EXPECT_EQ(spanText(r.method[7]), "-> ≥5×, instantaneous trip likely");
  ASSERT_TRUE(v.drawing);
  // The NEC drawing stays neutral even though the headline and status tile are marked ok.
  EXPECT_EQ(v.drawing->tone, GfLoopColor::neutral);
  EXPECT_EQ(v.drawing->lineLabel, "line");
  EXPECT_EQ(v.drawing->returnLabel, "EGC");
  EXPECT_FALSE(v.inputState(kGfSystem).shown);
  EXPECT_FALSE(v.inputState(kGfDisconnectTime).shown);
  EXPECT_TRUE(v.inputState(kGfNecInputs).shown);
}

// A breaker that is empty, zero, negative or not a number counts as not given and is no error. The
// ratio tile, the second headline note and the last two method lines drop out, so 8 tiles become 7
// and 8 method lines become 6.
TEST(GroundFaultPage, NecBreakerIsOptionalAndNeverInvalid) {
  for (const char* breaker : {"", "0", "abc", "-5"}) {
    SCOPED_TRACE(breaker);
    GroundFaultState s;
    s.standard = GroundFaultState::kNec;
    s.breaker = breaker;
    const GroundFaultView v = evaluateGroundFault(s);
    EXPECT_TRUE(v.invalid.empty());
    ASSERT_TRUE(v.results);
    const CalcResults& r = *v.results;
    EXPECT_EQ(r.headline->tone, CalcTone::none);
    EXPECT_EQ(r.headline->notes.size(), 1u);
    ASSERT_EQ(r.tiles.size(), 7u);
    // The status tile remains but moves up to index 6, with a dash and no tone because there is no
    // ratio to judge.
    EXPECT_EQ(r.tiles[6].label, "Status");
    EXPECT_EQ(r.tiles[6].value, "—");
    EXPECT_EQ(r.tiles[6].tone, CalcTone::none);
    EXPECT_EQ(r.method.size(), 6u);
  }
}

// The limit of 5 is inclusive, so this test sets the ratio to 5 and then well below it.
TEST(GroundFaultPage, NecRatioOfFiveIsGoodBelowIsReview) {
  GroundFaultState s;
  s.standard = GroundFaultState::kNec;
  // The current is read from the drawing because the headline is rounded. Dividing the shown 266 A
  // by 5 would give a 53.2 A breaker and a ratio of about 4.99, which falls on the wrong side of
  // the limit.
  const double amps = evaluateGroundFault(s).drawing->iFault;
  s.breaker = numText(amps / 5);  // a ratio of exactly 5
  // The results are copied because the view is a temporary that ends with this statement.
  CalcResults r = *evaluateGroundFault(s).results;
  EXPECT_EQ(r.tiles.back().value, "GOOD");
  EXPECT_EQ(r.tiles.back().tone, CalcTone::ok);
  EXPECT_EQ(r.headline->tone, CalcTone::ok);
  EXPECT_EQ(spanText(r.headline->notes[1]), "5.0× breaker — fast trip ✓");

  // 266 A over 100 A is about 2.7, below 5, so the status turns to a warning. The current itself
  // does not depend on the breaker.
  s.breaker = "100";
  r = *evaluateGroundFault(s).results;
  EXPECT_EQ(r.tiles.back().value, "REVIEW");
  EXPECT_EQ(r.tiles.back().tone, CalcTone::warn);
  EXPECT_EQ(r.headline->tone, CalcTone::warn);
  EXPECT_EQ(spanText(r.headline->notes[1]), "2.7× breaker — below 5× ⚠");
  EXPECT_EQ(spanText(r.method[7]), "-> <5×, verify device curve");
}

// At 480 V the fault is driven by 480/√3 = 277 V. The transformer impedance grows with V², sixteen
// times its 120 V value or about 0.092 Ω, which lifts Zs to 0.538 Ω and gives 515 A.
TEST(GroundFaultPage, NecThreePhaseVoltageDrivesTheFaultLineToGround) {
  GroundFaultState s;
  s.standard = GroundFaultState::kNec;
  s.systemVoltage = "480";
  const CalcResults r = *evaluateGroundFault(s).results;
  EXPECT_EQ(r.headline->value, "515 A");
  EXPECT_EQ(r.tiles[0].note, "V/√3 / Zs");
  // The voltage tile keeps the system voltage as picked, and the division by √3 appears only in
  // the note and the method line.
  EXPECT_EQ(r.tiles[5].value, "480");
  EXPECT_EQ(r.tiles[6].value, "25.7");
  EXPECT_EQ(spanText(r.method[5]),
            "Zs = Σ = 0.538 Ω -> I_fault = (V/√3)/Zs = (480/√3)/0.538 = 515 A");
  EXPECT_EQ(r.method[5].back(), (Span{"515 A", SpanRole::bold}));
}

// 120 V and 277 V drive the loop directly, while 208 V and 480 V are divided by √3. The reference
// and the method line must name the same formula, so both are checked for each voltage.
TEST(GroundFaultPage, NecReferenceNamesTheFormulaTheMethodUsed) {
  struct Case {
    const char* volts;
    std::string formula;
  };
  for (const Case& c : {Case{"120", "V/Zs"}, Case{"277", "V/Zs"}, Case{"208", "(V/√3)/Zs"},
                        Case{"480", "(V/√3)/Zs"}}) {
    SCOPED_TRACE(c.volts);
    GroundFaultState s;
    s.standard = GroundFaultState::kNec;
    s.systemVoltage = c.volts;
    const CalcResults r = *evaluateGroundFault(s).results;
    const std::string reference = spanText(r.reference);
    EXPECT_TRUE(reference.starts_with("Reference: NEC 250.4(A)(5) — ")) << reference;
    // The text around the formula is part of the search, so a longer or shorter formula does not
    // match by accident.
    EXPECT_NE(reference.find("; I_fault = " + c.formula + ". "), std::string::npos) << reference;
    EXPECT_NE(spanText(r.method[5]).find("I_fault = " + c.formula + " = "), std::string::npos);
  }
}

// Several bad fields are reported together, not just the first one found.
TEST(GroundFaultPage, NecValidity) {
  GroundFaultState s;
  s.standard = GroundFaultState::kNec;
  s.pctZ = "0";
  s.length = "";
  s.conn = "-1";
  const GroundFaultView v = evaluateGroundFault(s);
  EXPECT_EQ(v.invalid, (std::set<std::string>{kGfPctZ, kGfLength, kGfConn}));
  EXPECT_EQ(v.message->text, "Enter %Z > 0, length > 0, connection resistance ≥ 0.");
  // The hidden side's entries are not checked.
  s.pctZ = "2";
  s.length = "100";
  // Zero is allowed for the connection resistance, unlike %Z and the length, which must be above
  // zero.
  s.conn = "0";
  s.u0 = "";
  EXPECT_TRUE(evaluateGroundFault(s).invalid.empty());
}

}  // namespace
}  // namespace korvane
