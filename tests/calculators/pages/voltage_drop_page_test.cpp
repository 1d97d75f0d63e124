// The voltage drop page's evaluation: chips, tiles, method and reference at the defaults and in
// the changed settings, the validation with its two messages, the cross-section choices and the
// profile drawing's geometry.
#include "calculators/pages/voltage_drop_page.h"

#include <gtest/gtest.h>

#include <string>

#include "support/span_text.h"

namespace korvane {
namespace {

using testing::boldText;
using testing::spanText;

// Joins the spans of each chip into plain text, one string per chip in display order, so that a
// whole chip row can be compared in a single expectation; roles such as bold are lost here.
std::vector<std::string> chipTexts(const CalcView& view) {
  std::vector<std::string> out;
  for (const SpanList& c : view.chips) out.push_back(spanText(c));
  return out;
}

// Dereferences results, so the view must come from inputs that evaluate; a rejected view has none.
std::string reference(const CalcView& view) { return spanText(view.results->reference); }

TEST(VoltageDropPage, DefaultsShowChipsTilesMethodAndDrawing) {
  // Empty braces stand for the default state and default texts, so every figure below also pins
  // the page's default inputs.
  const VoltageDropView v = voltageDropView({}, {});
  ASSERT_TRUE(v.results);
  EXPECT_EQ(chipTexts(v), (std::vector<std::string>{"R(70°C) = 1.388 Ω/km/cond", "X = 0.080 Ω/km",
                                                    "CSA = 16.00 mm²", "L = 40.0 m"}));
  // chipTexts drops the roles, so this checks separately that the number, the second span of the
  // chip, is the bold part.
  EXPECT_EQ(v.chips[0][1], (Span{"1.388", SpanRole::bold}));

  const auto& tiles = v.results->tiles;
  ASSERT_EQ(tiles.size(), 4u);
  const char* labels[] = {"Voltage drop", "Drop %", "Voltage at load", "Power loss"};
  const char* values[] = {"3.91", "0.98", "396.1", "177.7"};
  const char* units[] = {"V", "%", "V", "W"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(tiles[i].label, labels[i]);
    EXPECT_EQ(tiles[i].value, values[i]);
    EXPECT_EQ(tiles[i].unit, units[i]);
    EXPECT_TRUE(tiles[i].computed);
  }
  // The 5% is the limit of the default tier, and 0.98% is below it, hence PASS with the ok tone
  // and no badge colour of its own.
  EXPECT_EQ(tiles[1].badge, "PASS ≤ 5%");
  EXPECT_EQ(tiles[1].tone, CalcTone::ok);
  EXPECT_FALSE(tiles[1].badgeColor);

  const auto& method = v.results->method;
  ASSERT_EQ(method.size(), 8u);
  // Traced by hand: 0.01851/16 is 1.157 Ω/km at 20 °C, and 50 K of warming multiplies it by 1.2 to
  // give 1.388. With 40 A over 40 m out and back, 2·40·0.040·(1.388·0.85 + 0.080·0.527) is 3.91 V,
  // which is 0.98% of 400 V. The loss is 2·40²·0.001388·40 = 177.7 W.
  EXPECT_EQ(spanText(method[0]), "R₂₀ = ρ/A = 0.01851/16.00 = 1.157 Ω/km");
  EXPECT_EQ(spanText(method[1]), "R(70°C) = R₂₀·[1+α(T−20)] = 1.157·[1+0.004·50] = 1.388 Ω/km");
  EXPECT_EQ(boldText(method[1]), "1.388 Ω/km");
  EXPECT_EQ(spanText(method[2]), "Vᴅ = 2·I·L·(R·cosφ + X·sinφ)/N");
  EXPECT_EQ(spanText(method[3]), "= 2·40·40.0·(R·0.85 + X·0.527)/1 = 3.91 V");
  EXPECT_EQ(spanText(method[4]), "V_load = V − Vᴅ = 400 − 3.91 = 396.1 V");
  EXPECT_EQ(spanText(method[5]), "%drop = Vᴅ/V·100 = 3.91/400·100 = 0.98%");
  EXPECT_EQ(spanText(method[6]), "Pₗₒₛₛ = 2·I²·R(T)·L/N");
  EXPECT_EQ(spanText(method[7]), "= 2·40²·0.001388·40.0/1 = 177.7 W");
  EXPECT_EQ(reference(v),
            "Reference: ρ₂₀ Cu 0.01851 / Al 0.0294 Ω·mm²/m, α 0.004 /°C, R at conductor temp "
            "(Cenelec TR 50480 / IEC 60909-0). X 0.08 Ω/km @50Hz multicore (AS/NZS 3008 / IEC "
            "60287), scaled by f. Limit IEC 60364 — ≤5% general, 3% lighting.");

  ASSERT_TRUE(v.drawing);
  EXPECT_DOUBLE_EQ(v.drawing->sourceV, 400);
  // The drawing gets the unrounded voltage, 400 − 3.911, where the tile shows 396.1; hence the
  // tight tolerance.
  EXPECT_NEAR(v.drawing->loadV, 396.089, 1e-3);
  EXPECT_DOUBLE_EQ(v.drawing->limitPct, 5);
  EXPECT_TRUE(v.drawing->pass);
  EXPECT_EQ(v.inputState(kVdTier).items, (std::vector<std::string>{"Lighting (3%)", "Power (5%)"}));
  // The selection is a position in the items above, so 1 is the 5% tier; setting lowerTier moves
  // it to 0.
  EXPECT_EQ(v.inputState(kVdTier).selection, 1);
  EXPECT_EQ(v.inputState("I").label, "Load — current (A)");
  EXPECT_TRUE(v.inputState("PF").shown);
  EXPECT_TRUE(v.inputState(kVdFreq).shown);
}

TEST(VoltageDropPage, TierAndStandardSetTheLimitAndLabels) {
  VoltageDropState s;
  s.lowerTier = true;
  EXPECT_EQ(voltageDropView(s, {}).results->tiles[1].badge, "PASS ≤ 3%");
  s.standard = 2;  // NEC keeps the tier position
  const VoltageDropView nec = voltageDropView(s, {});
  // The standard renames the two tiers but keeps the 3% tier first, so a stored lowerTier selects
  // the same position and the same limit under either set of labels.
  EXPECT_EQ(nec.inputState(kVdTier).items, (std::vector<std::string>{"Branch (3%)", "Total (5%)"}));
  EXPECT_EQ(nec.inputState(kVdTier).selection, 0);
  EXPECT_DOUBLE_EQ(nec.drawing->limitPct, 3);
  EXPECT_NE(reference(nec).find("Limit NEC 210.19/215.2 IN — 3% branch / 5% total (advisory)."),
            std::string::npos);
  s.standard = 3;
  EXPECT_EQ(vdTierLabels(3)[0], "Branch (3%)");
  EXPECT_NE(reference(voltageDropView(s, {})).find("Limit CEC 8-102"), std::string::npos);
}

TEST(VoltageDropPage, DcDropsPowerFactorFrequencyAndReactance) {
  VoltageDropState s;
  s.system = 0;
  VdTexts t;
  t.pf = "1.2";  // left over from AC: not read in DC
  const VoltageDropView v = voltageDropView(s, t);
  ASSERT_TRUE(v.results);
  EXPECT_FALSE(v.inputState("PF").shown);
  EXPECT_FALSE(v.inputState(kVdFreq).shown);
  // Without reactance the X chip disappears and the later chips move up one place, so chip
  // positions differ between DC and AC.
  EXPECT_EQ(chipTexts(v), (std::vector<std::string>{"R(70°C) = 1.388 Ω/km/cond", "CSA = 16.00 mm²",
                                                    "L = 40.0 m"}));
  ASSERT_EQ(v.results->method.size(), 7u);
  // DC leaves only resistance in the formula: 2·40·1.388·0.040 = 4.44 V, more than the 3.91 V of
  // the AC default because no cosφ reduces it. Formula and numbers share one line here, which
  // makes seven method lines instead of eight.
  EXPECT_EQ(spanText(v.results->method[2]), "Vᴅ = 2·I·R·L /N = 2·40·(R/N)·40.0 = 4.44 V");
  EXPECT_NE(reference(v).find(" X n/a (DC). Limit "), std::string::npos);
}

TEST(VoltageDropPage, UnitsCrossSectionAndParallelShowInTheChips) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // one changes a fresh default state and its texts.
    void (*set)(VoltageDropState&, VdTexts&);
    std::size_t chip;
    const char* text;
  };
  // The chip index depends on the case. A load in kW puts the computed current first,
  // 5000/(√3·400·0.85) = 8.49 A, while with amps the order is R, X, CSA, L. Hence 40 ft is looked
  // up at 3, where 40·0.3048 gives 12.2 m.
  const Case cases[] = {
      {"5 kW three-phase",
       [](VoltageDropState& s, VdTexts& t) {
         s.loadUnit = "kW";
         s.system = 2;
         t.load = "5";
       },
       0, "I = 8.49 A"},
      {"40 ft", [](VoltageDropState& s, VdTexts&) { s.lengthFactor = VoltageDropState::kFeet; }, 3,
       "L = 12.2 m"},
      {"4/0",
       [](VoltageDropState& s, VdTexts&) {
         s.csaUnit = "awg";
         s.awg = "4/0";
       },
       2, "CSA = 107.20 mm²"},
      {"parallel 3", [](VoltageDropState& s, VdTexts&) { s.parallel = 3; }, 2,
       "CSA = 16.00 mm² × 3∥"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoltageDropState s;
    VdTexts t;
    c.set(s, t);
    const VoltageDropView v = voltageDropView(s, t);
    ASSERT_TRUE(v.results);
    // Stops before the indexing below if the view has fewer chips than the case expects.
    ASSERT_GT(v.chips.size(), c.chip);
    EXPECT_EQ(spanText(v.chips[c.chip]), c.text);
  }
  VoltageDropState kw;
  kw.loadUnit = "kW";
  EXPECT_EQ(voltageDropView(kw, {}).inputState("I").label, "Load — power (kW)");
  VoltageDropState parallel;
  parallel.parallel = 3;
  const VoltageDropView p = voltageDropView(parallel, {});
  // Three parallel conductors divide the drop by three: 3.91/3 = 1.30 V. The CSA chip in the table
  // above keeps the area of one conductor and adds the count.
  EXPECT_EQ(spanText(p.results->method[3]), "= 2·40·40.0·(R·0.85 + X·0.527)/3 = 1.30 V");
}

TEST(VoltageDropPage, ValidationMarksFieldsWithTheRightMessage) {
  constexpr const char* kGeneric =
      "Check inputs — currents/lengths/voltages must be valid & non-negative.";
  struct Case {
    const char* name;
    VdTexts texts;
    const char* key;  // nullptr: valid
    const char* message;
    bool kw = false;
  };
  // Builds default texts with one field replaced through a member pointer, so each case has a
  // single possible cause of rejection.
  const auto with = [](std::string VdTexts::*field, const char* text) {
    VdTexts t;
    t.*field = text;
    return t;
  };
  // Temperature may be negative, but at −240 °C the factor 1 + 0.004·(−260) is −0.04 and the
  // resistance would be negative; at −10 °C it is still 0.88. A power factor of 0 is accepted with
  // amps, where it is just multiplied in, and rejected with kW, where the current is found by
  // dividing by it.
  const Case cases[] = {
      {"pf 1.2", with(&VdTexts::pf, "1.2"), "PF", "Power factor cannot exceed 1."},
      {"empty temperature", with(&VdTexts::temp, ""), "T", kGeneric},
      {"-10 °C", with(&VdTexts::temp, "-10"), nullptr, nullptr},
      {"-240 °C", with(&VdTexts::temp, "-240"), "T", kGeneric},
      {"0 V", with(&VdTexts::source, "0"), "V", kGeneric},
      {"negative load", with(&VdTexts::load, "-1"), "I", kGeneric},
      {"length text", with(&VdTexts::length, "4 m"), "L", kGeneric},
      {"zero load", with(&VdTexts::load, "0"), nullptr, nullptr},
      {"pf 0 with amps", with(&VdTexts::pf, "0"), nullptr, nullptr},
      {"pf 0 with kW", with(&VdTexts::pf, "0"), "PF", kGeneric, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoltageDropState s;
    if (c.kw) s.loadUnit = "kW";
    const VoltageDropView v = voltageDropView(s, c.texts);
    if (!c.key) {
      EXPECT_TRUE(v.results);
      continue;
    }
    // A rejected view carries no results, chips or drawing. Comparing the whole invalid set also
    // proves that no other field is marked, and the message is an error rather than a warning.
    EXPECT_FALSE(v.results);
    EXPECT_TRUE(v.chips.empty());
    EXPECT_FALSE(v.drawing);
    EXPECT_EQ(v.invalid, (std::set<std::string>{c.key}));
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, c.message);
    EXPECT_FALSE(v.message->warning);
    EXPECT_EQ(v.inputState(kVdTier).items->size(), 2u);  // the choices still show
  }
}

TEST(VoltageDropPage, LongThinRunExceedsTheLimit) {
  VoltageDropState s;
  s.csaMm2 = 2.5;
  VdTexts t;
  t.length = "200";
  t.source = "230";
  const VoltageDropView v = voltageDropView(s, t);
  ASSERT_TRUE(v.results);
  const auto& tiles = v.results->tiles;
  // Checked by hand: 2.5 mm² at 70 °C is 8.885 Ω/km, so 2·40·0.2·(8.885·0.85 + 0.080·0.527) is
  // 121.5 V, or 52.83% of 230 V. The loss of 2·40²·0.008885·200 = 5686 W is shown in kW.
  EXPECT_EQ(tiles[0].value, "121.5");
  EXPECT_EQ(tiles[1].value, "52.83");
  EXPECT_EQ(tiles[1].badge, "EXCEEDS ≤ 5%");
  EXPECT_EQ(tiles[1].tone, CalcTone::error);
  EXPECT_EQ(tiles[2].value, "108.5");
  EXPECT_EQ(tiles[3].value, "5.69");
  EXPECT_EQ(tiles[3].unit, "kW");
  // Takes the last eight bytes of the line. The expected ending is plain ASCII, so the cut cannot
  // fall inside a multibyte character such as the ² earlier in the line.
  EXPECT_EQ(spanText(v.results->method[7]).substr(spanText(v.results->method[7]).size() - 8),
            " 5.69 kW");
  ASSERT_TRUE(v.drawing);
  EXPECT_FALSE(v.drawing->pass);
  EXPECT_NEAR(runGeometry(v.drawing->dropPct, v.drawing->limitPct).d, 73.08, 1e-9);
}

TEST(VoltageDropPage, CrossSectionChoices) {
  const std::vector<AwgSize> awg = awgSizes();
  const char* keys[] = {"14", "12",  "10",  "8",   "6",   "4",         "3",         "2",
                        "1",  "1/0", "2/0", "3/0", "4/0", "250 kcmil", "350 kcmil", "500 kcmil"};
  // The sizes must match before the loop, since it indexes keys with the positions of awg.
  ASSERT_EQ(awg.size(), std::size(keys));
  for (std::size_t i = 0; i < awg.size(); ++i) EXPECT_EQ(awg[i].key, keys[i]);
  EXPECT_DOUBLE_EQ(awg[12].areaMm2, 107.2);

  EXPECT_EQ(iecSizeLabel(1.5), "1.5 mm²");
  EXPECT_EQ(iecSizeLabel(4), "4.0 mm²");
  EXPECT_EQ(iecSizeLabel(500), "500.0 mm²");

  // The state holds a metric and an AWG size side by side, and csaUnit decides which one vdGetA
  // reads. Switching back therefore returns the untouched 25.
  VoltageDropState s;
  s.csaMm2 = 25;
  s.csaUnit = "awg";
  s.awg = "2";
  EXPECT_DOUBLE_EQ(vdGetA(s), 33.6);
  s.csaUnit = "mm2";  // the unit switch converts nothing
  EXPECT_DOUBLE_EQ(vdGetA(s), 25);
}

TEST(VoltageDropPage, RunGeometry) {
  // Within the limit: the line ends 6 below the limit line when the drop reaches it.
  const RunGeometry at = runGeometry(5, 5);
  // The line starts at y 58 and the larger of drop and limit spans 67.08, so a limit that fills
  // the scale lies at 58 + 67.08 = 125.08.
  EXPECT_NEAR(at.yLim, 125.08, 1e-9);
  EXPECT_NEAR(at.end.y - at.yLim, 6, 1e-9);
  EXPECT_DOUBLE_EQ(at.end.x, 496);
  // Above it: the drop is the full scale, the limit line rises.
  const RunGeometry over = runGeometry(52.83, 5);
  EXPECT_NEAR(over.end.y, 58 + 73.08, 1e-9);
  EXPECT_LT(over.yLim, at.yLim);
  // No drop still slopes by 6.
  EXPECT_NEAR(runGeometry(0, 5).end.y, 64, 1e-9);
  // Half the limit takes half of the 67.08 span plus the fixed slope of 6, which makes 39.54.
  EXPECT_NEAR(runGeometry(2.5, 5).d, 0.5 * 67.08 + 6, 1e-9);
}

}  // namespace
}  // namespace korvane
