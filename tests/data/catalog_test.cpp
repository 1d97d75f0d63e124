/*
 * Pins the built-in component table and the functions that make components, ids and terminal lists
 * from it. The first tests walk the whole table and compare totals, order and defaults, so adding,
 * removing or moving an entry means changing the numbers here too. The later ones create
 * components and wires, and look at what a new instance shares with its table entry, what it gets
 * as its own copy, and how the two id counters move.
 */
#include "data/catalog/catalog.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "engine/errors.h"

namespace korvane {
namespace {

class CatalogTest : public ::testing::Test {
 protected:
  // The id counters outlive a test; without the reset, ids such as "1" and "w1" would depend on
  // what ran before.
  void SetUp() override { resetIdCountersForTest(); }
};

TEST_F(CatalogTest, CategoriesInTableOrderWithTheirCounts) {
  ASSERT_EQ(kCatalog.size(), 127u);
  std::vector<std::pair<std::string, int>> blocks;
  for (const CompDef& d : kCatalog) {
    // A new block starts whenever the category changes from one entry to the next. A category
    // split over two places would therefore give two blocks and fail, which a plain count by name
    // would not notice.
    if (blocks.empty() || blocks.back().first != d.category) blocks.push_back({d.category, 0});
    ++blocks.back().second;
  }
  // The counts add up to the 127 entries checked above, so a changed block size needs both numbers
  // changed.
  const std::vector<std::pair<std::string, int>> expected = {
      {"power_supply", 8}, {"switches", 26}, {"protection", 20},  {"control", 17},
      {"sensors", 14},     {"loads", 23},    {"power_meters", 5}, {"others", 14}};
  EXPECT_EQ(blocks, expected);
  EXPECT_EQ(kCatalog.begin()->id, "pwr3ph");
  EXPECT_EQ((kCatalog.end() - 1)->id, "panel_empty");

  std::set<std::string> ids;
  for (const CompDef& d : kCatalog) ids.insert(d.id);
  EXPECT_EQ(ids.size(), 127u) << "type ids are unique";
}

TEST_F(CatalogTest, InitialStatesAndVersions) {
  std::map<std::string, int> states;
  std::set<std::string> version2;
  int withoutProps = 0;
  for (const CompDef& d : kCatalog) {
    ++states[d.state];
    if (d.version == 2) version2.insert(d.id);
    // Checked apart from empty(), because a null value counts as empty as well; an entry without
    // props must hold {}.
    EXPECT_TRUE(d.props.is_object()) << d.id;
    if (d.props.empty()) ++withoutProps;
  }
  EXPECT_EQ(states,
            (std::map<std::string, int>{
                {"off", 63}, {"normal", 48}, {"on", 10}, {"0", 3}, {"main", 2}, {"off-off", 1}}));
  // These nine types also need a step in kComponentMigrations, which component_migrations_test.cpp
  // checks, so the two change together.
  EXPECT_EQ(version2, (std::set<std::string>{"thermostat", "timer_on", "timer_off", "trm_r",
                                             "trm_y", "trm_b", "trm_g", "trm_bk", "trm_gr"}));
  EXPECT_EQ(withoutProps, 13);
}

// Spot entries across every category: size, state, terminals, props in order and kind.
TEST_F(CatalogTest, SpotEntries) {
  // One expected entry, of which parts may be left out: a null name or propsDump and a zero size
  // are skipped, while the state is compared for each spot. The terminals listed are a selection,
  // and extra ones in the table do not fail.
  struct Spot {
    const char* id;
    const char* name;
    double w, h;
    const char* state;
    std::vector<std::tuple<const char*, double, double, const char*>> someTerminals;
    const char* propsDump;  // exact member order and number kinds
  };
  const Spot spots[] = {
      {"pwr3ph",
       "3-Phase Supply",
       140,
       90,
       "on",
       {{"L1", 20, 90, "r"}, {"PE", 120, 90, "g"}},
       R"({"voltage":"380V","freq":"50Hz","phases":3,"impedance":"0.1Ω"})"},
      {"tx_stepup",
       "Step-Up TX",
       72,
       80,
       "normal",
       {{"X2", 58, 80, "b"}},
       R"({"primary":"220","secondary":"380","kVA":1})"},
      {"tx_stepdown",
       "Step-Down TX",
       72,
       80,
       "normal",
       {{"H1", 14, 0, "r"}},
       R"({"primary":"380","secondary":"220","kVA":1})"},
      {"mcb1p",
       "MCB 1P",
       44,
       80,
       "off",
       {{"T", 22, 0, "r"}, {"B", 22, 80, "r"}},
       R"({"rating":16,"curve":"C","ika":6})"},
      {"fuse1p", "Fuse 1P", 36, 72, "on", {{"B", 18, 72, "r"}}, R"({"rating":10,"type":"gG"})"},
      {"ats3p",
       "ATS 3-Phase",
       176,
       96,
       "main",
       {{"G_N", 166, 0, "bk"}, {"N", 134, 96, "bk"}},
       "{}"},
      {"sw4w_2g",
       "2-Gang 2-Way",
       88,
       60,
       "off-off",
       {{"L2b", 78, 60, "y"}},
       R"({"rating":10,"type":"2-gang-2-way"})"},
      {"estop",
       "Emergency Stop",
       64,
       80,
       "off",
       {{"22", 56, 0, "r"}},
       R"({"type":"2NC","latching":true})"},
      {"selector",
       "Selector Sw.",
       56,
       72,
       "0",
       {{"COM", 28, 72, "gr"}},
       R"({"positions":3,"pos":"0"})"},
      {"camswitch3ph",
       "Cam Sw 3Ph FWD/OFF/REV",
       88,
       80,
       "0",
       {{"T3", 74, 80, "b"}},
       R"({"positions":"F/O/R","rating":16})"},
      {"vfd", nullptr, 0, 0, "off", {}, nullptr},
      {"timer_cyc", nullptr, 0, 0, "off", {}, nullptr},
      {"mot3ph", nullptr, 0, 0, "off", {}, nullptr},
      {"plt_blu", "Pilot Red DC", 0, 0, "off", {}, nullptr},
      {"em1ph", nullptr, 0, 0, "normal", {}, nullptr},
      {"rosette",
       nullptr,
       160,
       34,
       "normal",
       {{"IN", 14, 0, "gr"}, {"O1", 44, 0, "gr"}, {"O5", 140, 0, "gr"}},
       nullptr},
      {"panel_empty", nullptr, 600, 440, "normal", {}, nullptr},
      {"trm_g", nullptr, 40, 40, "normal", {}, nullptr},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.id);
    const CompDef* d = kCatalog.find(s.id);
    ASSERT_NE(d, nullptr);
    if (s.name) {
      EXPECT_EQ(d->name, s.name);
    }
    if (s.w) {
      EXPECT_EQ(d->w, s.w);
    }
    if (s.h) {
      EXPECT_EQ(d->h, s.h);
    }
    EXPECT_EQ(d->state, s.state);
    for (const auto& [tid, x, y, color] : s.someTerminals) {
      // Looked up by id, so the order of the terminals is not pinned here. The assert after it
      // must stop the test on a miss, as the lines below read through the iterator.
      const auto it = std::find_if(d->terminals->begin(), d->terminals->end(),
                                   [&](const TermDef& t) { return t.id == tid; });
      ASSERT_NE(it, d->terminals->end()) << tid;
      EXPECT_EQ(it->x, x) << tid;
      EXPECT_EQ(it->y, y) << tid;
      EXPECT_EQ(it->color, color) << tid;
    }
    if (s.propsDump) {
      // Comparing the dumped text catches what comparing values would not: a changed member order,
      // or 1 turned into 1.0.
      EXPECT_EQ(d->props.dump(), s.propsDump);
    }
  }

  // Number kinds are kept: integers stay integers, decimals stay floats.
  const Json& vfd = kCatalog.at("vfd").props;
  // The kind is asked separately because == compares numbers by value: an integer 50 and a float
  // 50.0 would both pass the value check.
  EXPECT_TRUE(vfd["kW"].is_number_float());
  EXPECT_EQ(vfd["kW"], 5.5);
  EXPECT_TRUE(vfd["freqOut"].is_number_integer());
  EXPECT_EQ(vfd["freqOut"], 50);
  const Json& mot = kCatalog.at("mot3ph").props;
  EXPECT_TRUE(mot["kW"].is_number_float());
  EXPECT_TRUE(mot["FLA"].is_number_float());
  EXPECT_EQ(mot["FLA"], 11.5);
  EXPECT_TRUE(mot["V"].is_number_integer());
  EXPECT_EQ(mot["RPM"], 1450);
  EXPECT_EQ(kCatalog.at("timer_on").props["timeS"], 5);
  EXPECT_EQ(kCatalog.at("timer_off").version, 2);
  EXPECT_EQ(kCatalog.at("timer_cyc").props.dump(), R"({"tonS":5,"toffS":3})");
  EXPECT_EQ(kCatalog.at("timer_cyc").version, 1);
  EXPECT_EQ(kCatalog.at("float").props["setpoint"], 10);
  EXPECT_EQ(kCatalog.at("float").props["level"], 50);
  EXPECT_EQ(kCatalog.at("float_nc").props["setpoint"], 90);
  EXPECT_EQ(kCatalog.at("em1ph").props.dump(), R"({"maxA":63,"_kWh":0,"_W":0})");
  EXPECT_EQ(kCatalog.at("plt_blu").props["col"], "red");
  EXPECT_TRUE(kCatalog.at("tb2x4").props["mm2"].is_number_float());
  EXPECT_TRUE(kCatalog.at("trm_g").props["mm2"].is_number_integer());
  EXPECT_EQ(kCatalog.at("panel_empty").props.dump(), R"({"size":"medium","label":""})");
  EXPECT_TRUE(kCatalog.at("panel_empty").terminals->empty());
  EXPECT_EQ(kCatalog.at("ats3p").terminals->size(), 12u);
}

TEST_F(CatalogTest, OnlyPushButtonsCarryTerminalLabels) {
  for (const CompDef& d : kCatalog) {
    // rfind with position 0 can match only at the start, so it works as "begins with". The ids
    // starting with pb_led begin with pb_ too and have to be taken out: pb_blu gives true,
    // pb_led_g and estop give false.
    const bool pushButton = d.id.rfind("pb_", 0) == 0 && d.id.rfind("pb_led", 0) != 0;
    for (const TermDef& t : *d.terminals) {
      // Comparing the two flags tests both directions: a push button without a label fails, and so
      // does a label on anything else.
      EXPECT_EQ(t.label.has_value(), pushButton) << d.id << ":" << t.id;
    }
  }
  EXPECT_EQ(kCatalog.at("pb_blu").terminals->at(2).label, "21 NC");
  EXPECT_EQ(kCatalog.at("pb_led_g").terminals->at(0).label, std::nullopt);
}

TEST_F(CatalogTest, CreateComponentDrawsIdsAndCopiesDefaults) {
  CompInstance a = createComponent("mcb1p", 10, 20);
  CompInstance b = createComponent("mcb1p", 30, 40);
  EXPECT_EQ(a.id, "1");
  EXPECT_EQ(b.id, "2");
  EXPECT_EQ(a.name, "MCB 1P");
  EXPECT_EQ(a.state, "off");
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 20);
  EXPECT_EQ(a.w, 44);
  EXPECT_EQ(a.rot, 0);
  EXPECT_FALSE(a.energized);
  EXPECT_EQ(a.defVersion, 1);
  // Pointers are compared: both instances and the table entry use one terminal list, so a change
  // made through one of them would show in the others. The props below are a separate copy for
  // each instance.
  EXPECT_EQ(a.terminals.get(), b.terminals.get());
  EXPECT_EQ(a.terminals.get(), kCatalog.at("mcb1p").terminals.get());

  a.props["rating"] = 32;
  EXPECT_EQ(b.props["rating"], 16);
  EXPECT_EQ(kCatalog.at("mcb1p").props["rating"], 16);

  EXPECT_EQ(createComponent("estop", 0, 0).props["latching"], true);
  EXPECT_EQ(createComponent("thermostat", 0, 0).defVersion, 2);
}

TEST_F(CatalogTest, UnknownTypeThrowsAndKeepsTheCounter) {
  EXPECT_EQ(createComponent("bulb", 0, 0).id, "1");
  // Caught by hand to compare the message; FAIL covers the case where nothing is thrown.
  try {
    createComponent("rcd1pn", 0, 0);
    FAIL() << "expected an argument error";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "unknown component type: rcd1pn");
  }
  // The refused call used up no number, so the type has to be looked up before an id is drawn.
  EXPECT_EQ(createComponent("bulb", 0, 0).id, "2");
}

TEST_F(CatalogTest, WireIdsAndCounterRaise) {
  EXPECT_EQ(nextWireId(), "w1");
  EXPECT_EQ(nextWireId(), "w2");
  // Lifts both counters to 40, so the next component and the next wire are both 41, although no
  // component had been made and two wires had.
  raiseIdCounters(40);
  EXPECT_EQ(createComponent("bulb", 0, 0).id, "41");
  EXPECT_EQ(nextWireId(), "w41");
  raiseIdCounters(10);  // never lowers
  EXPECT_EQ(createComponent("bulb", 0, 0).id, "42");
  EXPECT_EQ(nextWireId(), "w42");
}

// Counting never gets past the ceiling, so nothing above it raises a counter and no counter is
// left where one more id would overflow it.
TEST_F(CatalogTest, NothingAboveTheCeilingRaisesTheCounters) {
  // A value above the ceiling is ignored, not cut down to it: the counters stay at 0.
  for (const long long n : {kIdCounterCeiling + 1, std::numeric_limits<long long>::max()}) {
    raiseIdCounters(n);
    EXPECT_EQ(componentIdCounter(), 0) << n;
    EXPECT_EQ(wireIdCounter(), 0) << n;
  }
  // The ceiling itself is still accepted, so ids drawn afterwards may lie above it.
  raiseIdCounters(kIdCounterCeiling);
  EXPECT_EQ(createComponent("bulb", 0, 0).id, std::to_string(kIdCounterCeiling + 1));
  EXPECT_EQ(nextWireId(), "w" + std::to_string(kIdCounterCeiling + 1));
}

TEST_F(CatalogTest, RoseTerminals) {
  // The count is that of the outputs; IN comes on top, so 3 gives four terminals. Outputs start at
  // 40 and stand 24 apart: O3 is at 40 + 2 * 24 = 88 and O5 at 136. The table's own rosette entry
  // is spaced differently, with O1 at 44 and O5 at 140.
  const TermList three = roseTerminals(3);
  ASSERT_EQ(three->size(), 4u);
  const std::vector<std::pair<std::string, double>> expected = {
      {"IN", 14}, {"O1", 40}, {"O2", 64}, {"O3", 88}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*three)[i].id, expected[i].first);
    EXPECT_EQ((*three)[i].x, expected[i].second);
    EXPECT_EQ((*three)[i].y, 0);
    EXPECT_EQ((*three)[i].color, "gr");
  }
  EXPECT_EQ(roseTerminals(5)->back().x, 136);
  // Zero and negative counts leave just IN.
  EXPECT_EQ(roseTerminals(0)->size(), 1u);
  EXPECT_EQ(roseTerminals(-3)->size(), 1u);
}

}  // namespace
}  // namespace korvane
