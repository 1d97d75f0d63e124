// The UPS sizing page's evaluation: defaults, redundancy, the module field, units and the power
// factor, validation, the load bar's level and the loads no module can carry.
#include "calculators/pages/ups_sizing_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view_testing.h"

namespace korvane {
namespace {

using testing::boldOf;
using testing::expectTiles;
using testing::spanText;

// Collects copies of the tile values in display order, so an index here matches the tile's index.
// v.results must be set.
std::vector<std::string> tileValues(const UpsView& v) {
  std::vector<std::string> out;
  for (const CalcResultTile& t : v.results->tiles) out.push_back(t.value);
  return out;
}

TEST(UpsSizingPage, DefaultsShowHeadlineTilesAndMethod) {
  // The defaults run through the whole chain: 8 kW / 0.9 = 8.89 kVA connected, × 1.2 growth =
  // 10.67 kVA design, / 0.8 utilisation = 13.33 kVA required, and the module chosen is 15 kVA.
  const UpsView v = upsSizingView({}, {});
  ASSERT_TRUE(v.results);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Recommended UPS (per module)");
  EXPECT_EQ(h.value, "15.0 kVA");
  EXPECT_EQ(h.valueSize, 30);
  ASSERT_EQ(h.notes.size(), 2u);
  EXPECT_EQ(spanText(h.notes[0]), "1 module(s) · N · system 15 kVA");
  EXPECT_EQ(spanText(h.notes[1]), "load 71% · delivers 15.0 kW @ 1.0 PF");
  EXPECT_EQ(h.notes[0].front().role, SpanRole::hint);

  // The load on the UPS compares the design VA with the module, 10.67/15 = 71%. Using the required
  // VA would count the utilisation margin twice and give 89%.
  expectTiles(v.results->tiles, {
                                    {"Connected VA", "8.9", "kVA", true, "8.0 kW"},
                                    {"Design VA (+growth)", "10.7", "kVA", true, nullptr},
                                    {"Required VA @80%", "13.3", "kVA", true, nullptr},
                                    {"UPS module", "15", "kVA", true, nullptr},
                                    {"Modules (N)", "1", "", true, "1 active"},
                                    {"System VA", "15", "kVA", true, nullptr},
                                    {"Load on UPS", "71", "%", true, nullptr},
                                    {"Deliverable", "15.0", "kW", true, "×1.0 PF"},
                                });

  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(spanText(m[0]), "VA = W/PF = 8000/0.90 = 8889 VA ×1 = 8.9 kVA");
  EXPECT_EQ(boldOf(m[0]), "8.9 kVA");
  EXPECT_EQ(spanText(m[1]), "Design = ×(1+20%) = 10.7 kVA; required @ 80% util = 13.3 kVA");
  EXPECT_EQ(spanText(m[2]), "-> module 15 kVA, N -> 1 modules = 15 kVA system");
  EXPECT_EQ(boldOf(m[2]), "15 kVA");
  EXPECT_EQ(spanText(m[3]), "Load on UPS = design / (module × active) = 10.7/(15×1) = 71%");
  EXPECT_EQ(spanText(m[4]), "Deliverable = module × output PF = 15 × 1.0 = 15.0 kW");
  ASSERT_TRUE(v.loadPct);
  // loadPct keeps the unrounded percentage, 71.1 where the tile shows 71, so the bar's level is
  // not decided by a rounded number.
  EXPECT_NEAR(*v.loadPct, 71.1, 0.05);
  EXPECT_EQ(upsLoadLevel(*v.loadPct), UpsLoadLevel::ok);
}

TEST(UpsSizingPage, RedundancyNamesItsKeyAndCountsModules) {
  UpsSizingState n1;
  // Redundancy is an index, and its key is printed as it stands, so the label reads N1. This
  // choice adds one module, which doubles the system to 30 kVA, but the spare does not count as
  // active and the load stays at 71%.
  n1.redundancy = 1;
  const UpsView a = upsSizingView(n1, {});
  EXPECT_EQ(a.results->tiles[4].label, "Modules (N1)");
  EXPECT_EQ(a.results->tiles[4].value, "2");
  EXPECT_EQ(a.results->tiles[4].note, "1 active");
  EXPECT_EQ(a.results->tiles[5].value, "30");
  EXPECT_EQ(a.results->tiles[6].value, "71");
  EXPECT_EQ(spanText(a.results->headline->notes[0]), "2 module(s) · N1 · system 30 kVA");
  EXPECT_EQ(spanText(a.results->method[2]), "-> module 15 kVA, N1 -> 2 modules = 30 kVA system");

  UpsSizingState twoN;
  // Here both modules are active and share the load: 10.67/(15 × 2) = 36%.
  twoN.redundancy = 2;
  // The output power factor is also an index; 0 selects 0.8. The deliverable power is for a single
  // module, 15 × 0.8 = 12.0 kW, not for the 30 kVA system.
  twoN.outputPf = 0;
  const UpsView b = upsSizingView(twoN, {});
  EXPECT_EQ(b.results->tiles[6].value, "36");
  EXPECT_EQ(b.results->tiles[4].note, "2 active");
  EXPECT_EQ(b.results->tiles[7].value, "12.0");
  EXPECT_EQ(b.results->tiles[7].note, "×0.8 PF");
}

TEST(UpsSizingPage, ModuleFieldIsNeverInvalid) {
  // Text that is empty, not a number or not positive means that the module is chosen
  // automatically, so it gives the default 15 kVA instead of an error.
  for (const char* text : {"", "0", "-5", "abc"}) {
    SCOPED_TRACE(text);
    UpsTexts t;
    t.module = text;
    const UpsView v = upsSizingView({}, t);
    ASSERT_TRUE(v.results);
    EXPECT_EQ(v.results->tiles[3].label, "UPS module");
    EXPECT_EQ(v.results->tiles[3].value, "15");
    EXPECT_TRUE(v.results->tiles[3].computed);
  }
  UpsTexts given;
  given.module = "10";
  const UpsView v = upsSizingView({}, given);
  EXPECT_EQ(v.results->tiles[3].label, "Module (specified)");
  EXPECT_EQ(v.results->tiles[3].value, "10");
  // A module size taken from the field is an input, so its tile is not marked as computed and gets
  // another label.
  EXPECT_FALSE(v.results->tiles[3].computed);
}

TEST(UpsSizingPage, ApparentUnitsTakeThePowerFactorAsEntered) {
  UpsSizingState kva;
  kva.unit = "kVA";
  UpsTexts t;
  // In kVA the load is already apparent power and the factor is not needed to find it, so 1.5 is
  // accepted here. The same text is refused below for a load in watts, where VA = W/PF depends on
  // it.
  t.pf = "1.5";
  const UpsView v = upsSizingView(kva, t);
  ASSERT_TRUE(v.results);
  EXPECT_TRUE(v.invalid.empty());
  EXPECT_EQ(spanText(v.results->method[0]), "VA = as entered = 8000 VA ×1 = 8.0 kVA");
  t.pf = "abc";  // not a number: only the connected watts read as a dash
  const UpsView nan = upsSizingView(kva, t);
  ASSERT_TRUE(nan.results);
  EXPECT_EQ(nan.results->tiles[0].note, "— kW");

  UpsSizingState watts;
  watts.unit = "W";
  UpsTexts w;
  // 8000 W must give the same line as the default 8 kW, which shows that the unit's scale is
  // applied before the division.
  w.load = "8000";
  EXPECT_EQ(spanText(upsSizingView(watts, w).results->method[0]),
            "VA = W/PF = 8000/0.90 = 8889 VA ×1 = 8.9 kVA");
  w.pf = "1.5";
  EXPECT_EQ(upsSizingView(watts, w).invalid, std::set<std::string>{"pf"});
}

TEST(UpsSizingPage, LoadBarLevelFollowsFixedSteps) {
  UpsTexts t;
  t.load = "18";
  t.pf = "1";
  t.growth = "0";
  t.module = "10";
  const UpsView v = upsSizingView({}, t);
  // 18 kVA on two 10 kVA modules is 18/20 = 90%. The module count comes from the design VA, since
  // 18/10 rounds up to 2; the required VA at 80%, 22.5 kVA, would have needed 3.
  EXPECT_EQ(tileValues(v)[6], "90");
  EXPECT_EQ(tileValues(v)[4], "2");
  EXPECT_EQ(upsLoadLevel(*v.loadPct), UpsLoadLevel::high);
  // The upper limits are inclusive: 80 is still ok and 90 is still high, and the next level starts
  // just above.
  EXPECT_EQ(upsLoadLevel(80), UpsLoadLevel::ok);
  EXPECT_EQ(upsLoadLevel(80.01), UpsLoadLevel::high);
  EXPECT_EQ(upsLoadLevel(90), UpsLoadLevel::high);
  EXPECT_EQ(upsLoadLevel(90.01), UpsLoadLevel::over);
}

TEST(UpsSizingPage, InvalidFieldsAndUncarriedLoadsReplaceTheResults) {
  struct Row {
    UpsTexts texts;
    const char* message;
    const char* key;
  };
  constexpr const char* kInvalid = "Load & qty > 0; PF 0–1; utilisation 1–100%.";
  // The texts are given by position: load, power factor, quantity, growth, utilisation, module.
  // Changing the member order of UpsTexts would silently shift these rows. Module "0" means
  // automatic choice. In the 600 kW row the chain gives 667, 800 and then 1000 kVA required, above
  // the 800 kVA limit. 1e-300 is positive and so counts as a given size, but 10.7 kVA would need
  // about 10³⁰¹ such modules.
  const Row rows[] = {
      {{"8", "0.9", "1", "20", "0", "0"}, kInvalid, "util"},
      {{"8", "0.9", "1", "20", "101", "0"}, kInvalid, "util"},
      {{"8", "0.9", "1", "-1", "80", "0"}, kInvalid, "growth"},
      {{"8", "0", "1", "20", "80", "0"}, kInvalid, "pf"},
      {{"", "0.9", "1", "20", "80", "0"}, kInvalid, "load"},
      {{"8", "0.9", "0", "20", "80", "0"}, kInvalid, "qty"},
      {{"600", "0.9", "1", "20", "80", "0"},
       "Required capacity exceeds the largest standard module (800 kVA) — enter a module size.",
       nullptr},
      {{"8", "0.9", "1", "20", "80", "1e-300"},
       "Module size too small for this load — enter a larger module.",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const UpsView v = upsSizingView({}, row.texts);
    EXPECT_FALSE(v.results);
    EXPECT_FALSE(v.loadPct);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, row.message);
    EXPECT_FALSE(v.message->warning);
    // A load that no module can carry is a failure of the combination, not of one field, so the
    // message appears with no field marked.
    if (row.key) {
      EXPECT_EQ(v.invalid, std::set<std::string>{row.key});
    } else {
      EXPECT_TRUE(v.invalid.empty());
    }
  }
  // Zero growth is valid, unlike a zero load, quantity or utilisation; the field is refused just
  // below zero.
  UpsTexts zeroGrowth;
  zeroGrowth.growth = "0";
  EXPECT_TRUE(upsSizingView({}, zeroGrowth).results);
}

}  // namespace
}  // namespace korvane
