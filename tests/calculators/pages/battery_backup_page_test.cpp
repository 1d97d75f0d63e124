// The battery backup page's evaluation: defaults, chemistry presets, load units and the power
// factor, validation, the hours-and-minutes text and the gauge's fraction.
#include "calculators/pages/battery_backup_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calculators/calculations/battery_backup.h"

namespace korvane {
namespace {

// Joins the texts and drops the roles, so a test using it checks wording but not emphasis.
std::string textOf(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// The view must have results, and the returned reference points into it, so it must not outlive
// the view.
const CalcResultTile& tileOf(const BatteryView& view, const std::string& label) {
  for (const CalcResultTile& t : view.results->tiles) {
    if (t.label == label) return t;
  }
  ADD_FAILURE() << "no tile " << label;
  // A missing label has already been recorded as a failure. The static empty tile lets the
  // function still return a valid reference, so the test carries on.
  static const CalcResultTile none;
  return none;
}

TEST(BatteryBackup, RoutineUsesTheUsableCapacityInPeukert) {
  const BackupResult r = backup(1000, 100, 48, 1, 50, 90, 1.25, 20);
  EXPECT_DOUBLE_EQ(r.usableAh, 50);
  EXPECT_NEAR(r.dcAmps, 23.148, 1e-3);
  EXPECT_NEAR(r.idealH, 2.16, 1e-9);
  EXPECT_NEAR(r.peukertH, 1.238, 1e-3);
  EXPECT_NEAR(r.usableWh, 2160, 1e-9);
  // With an exponent of 1 the rated hours cancel out and Peukert's formula becomes usable Ah
  // divided by current.
  const BackupResult linear = backup(1000, 100, 48, 1, 50, 90, 1, 20);
  EXPECT_NEAR(linear.peukertH, linear.idealH, 1e-12);
}

TEST(BatteryBackupPage, DefaultsShowHeadlineTilesAndMethod) {
  const BatteryView v = batteryBackupView({}, {});
  ASSERT_TRUE(v.results);
  EXPECT_EQ(v.results->headline->value, "1h 14m");
  ASSERT_EQ(v.results->headline->notes.size(), 2u);
  EXPECT_EQ(textOf(v.results->headline->notes[0]), "ideal 2h 10m · DC draw 23.1 A");
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "flooded · k=1.25 · DoD 50%");
  struct Row {
    const char* label;
    const char* value;
    bool computed;
  };
  // The load tile is not marked computed because a load in W is shown as entered. The loss is 1 -
  // 1.238 / 2.16 = 43%, and the C-rate is 23.1 A over the full 100 Ah, not over the usable 50.
  const Row rows[] = {{"Runtime (Peukert)", "1.24", true}, {"Runtime (ideal)", "2.16", true},
                      {"DC current", "23.1", true},        {"Usable energy", "2160", true},
                      {"Usable capacity", "50", true},     {"Load (real)", "1000", false},
                      {"Peukert loss", "43", true},        {"C-rate", "0.23", true}};
  // The row count must match before the loop indexes the tiles.
  ASSERT_EQ(v.results->tiles.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(v.results->tiles[i].label, rows[i].label);
    EXPECT_EQ(v.results->tiles[i].value, rows[i].value);
    EXPECT_EQ(v.results->tiles[i].computed, rows[i].computed);
  }
  EXPECT_EQ(tileOf(v, "Runtime (Peukert)").note, "1h 14m");
  ASSERT_EQ(v.results->method.size(), 7u);  // no load line in W
  EXPECT_EQ(textOf(v.results->method[0]), "Usable C = Ah×strings×DoD = 100×1×50% = 50 Ah");
  EXPECT_EQ(textOf(v.results->method[3]),
            "Peukert t = H·(C/(I·H))^k = 20·(50/(23.1·20))^1.25 = 1.24 h");
  EXPECT_TRUE(v.inputState("pf").dimmed);
  EXPECT_NEAR(runtimeGaugeFraction(v.gaugeHours), 1.238 / 8, 1e-3);
}

TEST(BatteryBackupPage, ChemistryPresetTexts) {
  EXPECT_EQ(chemTexts(0).k, "1.25");
  EXPECT_EQ(chemTexts(1).k, "1.12");
  EXPECT_EQ(chemTexts(2).k, "1.15");
  const ChemTexts li = chemTexts(3);
  EXPECT_EQ(li.k, "1.05");
  EXPECT_EQ(li.dod, "90");
  EXPECT_EQ(li.eff, "95");
  BatteryTexts texts;
  texts.k = li.k;
  texts.dod = li.dod;
  texts.eff = li.eff;
  const BatteryView v = batteryBackupView({.chem = 3}, texts);
  EXPECT_NEAR(v.gaugeHours, 3.79, 0.005);
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "lifepo4 · k=1.05 · DoD 90%");
}

TEST(BatteryBackupPage, LoadUnitsAndPowerFactor) {
  BatteryTexts texts;
  texts.load = "1.5";
  BatteryView v = batteryBackupView({.unit = "kW"}, texts);
  EXPECT_EQ(tileOf(v, "Load (real)").value, "1500");
  EXPECT_TRUE(tileOf(v, "Load (real)").computed);
  // Any unit but W adds a load line to the method, at index 5, which makes eight lines instead of
  // seven.
  ASSERT_EQ(v.results->method.size(), 8u);
  // Comparing the spans themselves also checks that the result is bold.
  EXPECT_EQ(v.results->method[5],
            joinSpans({eqPlain("Load = 1.5 kW × 1000 = "), eqBold("1500 W")}));

  texts.load = "1000";
  // An empty power factor is not an error: it takes the default 0.90.
  texts.pf = "";
  v = batteryBackupView({.unit = "VA"}, texts);
  EXPECT_EQ(textOf(v.results->method[5]), "Load = 1000 VA × PF 0.90 = 900 W");
  EXPECT_FALSE(v.inputState("pf").dimmed);

  // The power factor must be above 0 and at most 1, but it is checked in VA alone. The same bad
  // text leaves a load in W with its results.
  for (const char* pf : {"0", "-0.5", "1.2", "x"}) {
    SCOPED_TRACE(pf);
    texts.pf = pf;
    v = batteryBackupView({.unit = "VA"}, texts);
    EXPECT_FALSE(v.results);
    EXPECT_EQ(v.invalid, std::set<std::string>{"pf"});
    EXPECT_TRUE(batteryBackupView({.unit = "W"}, texts).results);  // unused outside VA
  }
  texts.pf = "1";
  EXPECT_TRUE(batteryBackupView({.unit = "VA"}, texts).results);
}

// The percentages must be above 0, and 100 itself is accepted. Unlike the power factor, an empty
// depth of discharge has no default and is marked.
TEST(BatteryBackupPage, PercentFieldsAcceptUpTo100) {
  struct Case {
    const char* dod;
    bool ok;
  };
  for (const Case& c : {Case{"100", true}, Case{"101", false}, Case{"0", false}, Case{"0.5", true},
                        Case{"", false}}) {
    SCOPED_TRACE(c.dod);
    BatteryTexts texts;
    texts.dod = c.dod;
    const BatteryView v = batteryBackupView({}, texts);
    EXPECT_EQ(bool(v.results), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v.message->text, "All values > 0; DoD & efficiency 1–100%.");
      EXPECT_EQ(v.invalid, std::set<std::string>{"dod"});
    }
  }
  BatteryTexts texts;
  texts.strings = "0";
  EXPECT_EQ(batteryBackupView({}, texts).invalid, std::set<std::string>{"strings"});
}

TEST(BatteryHm, MinutesHoursAndNonFinite) {
  EXPECT_EQ(batteryHm(0.75), "45 min");
  EXPECT_EQ(batteryHm(1.238), "1h 14m");
  EXPECT_EQ(batteryHm(2), "2h 0m");
  // Rounding to whole minutes comes before the choice of form; the other way round this value
  // would read "60 min".
  EXPECT_EQ(batteryHm(59.5 / 60), "1h 0m");  // half a minute rounds up
  EXPECT_EQ(batteryHm(std::numeric_limits<double>::infinity()), "—");
  EXPECT_EQ(batteryHm(std::nan("")), "—");
}

// The fraction is hours / 8, capped at 1 for longer runtimes. A runtime that is not finite empties
// the gauge instead of filling it, so infinity gives 0 and not 1.
TEST(RuntimeGauge, FractionSpansEightHours) {
  EXPECT_DOUBLE_EQ(runtimeGaugeFraction(4), 0.5);
  EXPECT_DOUBLE_EQ(runtimeGaugeFraction(8), 1);
  EXPECT_DOUBLE_EQ(runtimeGaugeFraction(30), 1);
  EXPECT_DOUBLE_EQ(runtimeGaugeFraction(std::numeric_limits<double>::infinity()), 0);
  EXPECT_DOUBLE_EQ(runtimeGaugeFraction(std::nan("")), 0);
}

}  // namespace
}  // namespace korvane
