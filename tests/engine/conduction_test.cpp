/*
 * Pins down two views of a component's inside: isConductive says whether two given terminals are
 * joined, and getInternalPairs lists the terminal pairs a component offers. The lists are compared
 * in order, so a reordered result fails as well. Components come from three helpers: one sets only
 * type, state and coil, one starts from the catalogue, and one carries a terminal list made for
 * the test. An offered pair need not conduct, and the last test names the types for which it must.
 */
#include "engine/conduction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/catalog/catalog.h"

namespace korvane {
namespace {

// Sets no terminal list and no properties, and takes the type id as given without a catalogue
// lookup. The result therefore rests on type, state and coil alone.
CompInstance comp(std::string defId, std::string state = "", bool energized = false) {
  CompInstance c;
  c.id = "1";
  c.defId = std::move(defId);
  c.state = std::move(state);
  c.energized = energized;
  return c;
}

// An empty state argument keeps the state the catalogue gave, so here "" does not mean an empty
// state. A selector, for example, stays at "0".
CompInstance catalogComp(std::string_view defId, std::string state = "", bool energized = false) {
  CompInstance c = createComponent(defId, 0, 0);
  if (!state.empty()) c.state = std::move(state);
  c.energized = energized;
  return c;
}

// Only the terminal ids are filled in, in the order given, because the derived pairs depend on
// that order.
CompInstance withTerminals(std::string defId, std::vector<std::string> ids) {
  CompInstance c = comp(std::move(defId));
  auto terms = std::make_shared<std::vector<TermDef>>();
  for (std::string& id : ids) terms->push_back(TermDef{std::move(id)});
  c.terminals = std::move(terms);
  return c;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies every pair into strings of its own. Derived pairs only view the component's ids, and the
// tests pass temporary components, so the result must not depend on them. The order of the pairs
// is kept.
Pairs pairsOf(const CompInstance& c) {
  Pairs out;
  for (const TermPair& p : getInternalPairs(c)) out.emplace_back(p.first, p.second);
  return out;
}

// Many rows guard the order in which rules apply. A tripped contactor stays open even when
// energized, while a tripped overload relay still closes 97-98, because its own rule comes first.
TEST(IsConductive, Cases) {
  const struct {
    const char* defId;
    // An empty state stands for a component that has none and must still give a definite answer.
    // For the two-gang switch it means both gangs off, a lone "on" moves just the first gang, and
    // a third part as in "off-on-on" is ignored.
    const char* state;
    // Decides the contacts of coil-driven types: 21-22 of cont_1nc conducts at false and opens at
    // true.
    bool energized;
    const char* a;
    const char* b;
    bool conducts;
  } cases[] = {
      // Breakers follow "on"; the trip rule wins over every later row.
      {"mcb3p", "on", false, "L1", "T1", true},
      {"mcb3p", "off", false, "L1", "T1", false},
      {"mcb3p", "trip", false, "L1", "T1", false},
      {"fuse2p", "", false, "L", "L2", true},
      {"fuse2p", "trip", false, "L", "L2", false},
      // Contactors, energized and not; the pair is unordered.
      {"cont_1nc", "", false, "21", "22", true},
      {"cont_1nc", "", false, "22", "21", true},
      {"cont_1nc", "", false, "L1", "T1", false},
      {"cont_1nc", "", true, "21", "22", false},
      {"cont_1nc", "", true, "T1", "L1", true},
      {"cont_1nc", "trip", true, "L1", "T1", false},
      {"cont_std", "", true, "L2", "T2", true},
      {"cont_std", "", false, "L2", "T2", false},
      {"relay_ac", "", true, "COM1", "NO1", true},
      {"relay_ac", "", true, "COM1", "NC1", false},
      {"relay_ac", "", false, "NC2", "COM2", true},
      {"relay_ac", "", true, "COM1", "NO2", false},
      // The overload relay is ruled before the trip rule.
      {"olr", "trip", false, "97", "98", true},
      {"olr", "trip", false, "1", "2", true},
      {"olr", "trip", false, "95", "96", false},
      {"olr", "trip", false, "A", "B", false},
      {"olr", "", false, "95", "96", true},
      {"olr", "", false, "97", "98", false},
      {"olr", "", false, "A", "B", true},
      // Supplies never conduct through themselves.
      {"pwr3ph", "on", true, "L1", "L2", false},
      {"battery", "", false, "+", "-", false},
      // Two-gang switch: one path per gang from the state split at "-".
      {"sw4w_2g", "on-off", false, "COM1", "L2a", true},
      {"sw4w_2g", "on-off", false, "COM1", "L1a", false},
      {"sw4w_2g", "on-off", false, "L1b", "COM2", true},
      {"sw4w_2g", "", false, "COM1", "L1a", true},
      {"sw4w_2g", "", false, "COM2", "L1b", true},
      {"sw4w_2g", "", false, "COM2", "L2b", false},
      {"sw4w_2g", "on", false, "COM1", "L2a", true},
      {"sw4w_2g", "on", false, "COM2", "L1b", true},
      {"sw4w_2g", "off-on", false, "COM2", "L2b", true},
      {"sw4w_2g", "off-on-on", false, "COM2", "L2b", true},
      {"sw4w_2g", "on-on", false, "COM1", "COM2", false},
      {"sw2w_1g", "off", false, "COM", "L1", true},
      {"sw2w_1g", "", false, "COM", "L2", true},
      {"sw2w_1g", "", false, "COM", "L1", false},
      {"sw_inter", "on", false, "1", "4", true},
      {"sw_inter", "on", false, "1", "3", false},
      {"sw_inter", "off", false, "4", "2", true},
      // Selector and cam switches by position.
      {"selector", "", false, "L", "COM", false},
      {"selector", "", false, "R", "COM", false},
      {"selector", "1", false, "COM", "L", true},
      {"selector", "2", false, "R", "COM", true},
      {"selector", "2", false, "L", "COM", false},
      {"camswitch3ph", "1", false, "L1", "T1", true},
      {"camswitch3ph", "2", false, "L1", "T3", true},
      {"camswitch3ph", "2", false, "L2", "T2", true},
      {"camswitch3ph", "2", false, "L1", "T1", false},
      {"camswitch3ph", "0", false, "L2", "T2", false},
      {"camswitch1ph", "2", false, "N", "M1", true},
      // Push buttons by prefix.
      {"pb_grn", "on", false, "13", "14", true},
      {"pb_grn", "", false, "13", "14", false},
      {"pb_red", "", false, "11", "12", true},
      {"pb_red", "on", false, "21", "22", false},
      {"pb_grn", "on", false, "13", "12", false},
      // Floatless relay: needs power, then the probe picks the contact.
      {"floatless", "", true, "COM", "NC", true},
      {"floatless", "", true, "COM", "NO", false},
      {"floatless", "", false, "COM", "NC", false},
      // Safety curtain: OSSD outputs while nothing interrupts the beam.
      {"safety_c", "off", false, "24V", "OSSD1", true},
      {"safety_c", "off", false, "OSSD1", "OSSD2", true},
      {"safety_c", "off", false, "24V", "0V", false},
      {"safety_c", "on", false, "24V", "OSSD1", false},
      {"safety_c", "on", false, "OSSD1", "OSSD2", false},
      // Phase failure relay: own fault state is not "trip".
      {"phase_fail", "fault", false, "L1", "T1", true},
      {"phase_fail", "trip", false, "L1", "T1", false},
      {"phase_fail", "", false, "COM", "NO", true},
      {"phase_fail", "", false, "COM", "NC", false},
      {"phase_fail", "", true, "COM", "NC", true},
      // Sensors use "tripped", not the trip rule's "trip".
      {"float", "tripped", false, "C", "NO", true},
      {"float", "", false, "C", "NO", false},
      {"pressure", "tripped", false, "COM", "NC", false},
      {"pressure", "", false, "COM", "NC", true},
      {"ats3p", "gen", false, "G_L1", "L1", true},
      {"ats3p", "gen", false, "M_L1", "L1", false},
      {"ats3p", "", false, "M_N", "N", true},
      // Prefix rows and the catch-all.
      {"tb2x6", "", false, "1", "7", true},
      {"wnut_y", "", false, "1", "3", true},
      {"trm_r", "", false, "a", "b", true},
      {"ct", "", false, "P1", "P2", true},
      {"ct", "", false, "S1", "S2", false},
      {"vfd", "", true, "L1", "U", false},
      {"bulb", "", false, "L", "N", true},
      {"bulb", "trip", false, "L", "N", false},
      {"plt_red", "trip", false, "L", "N", false},
      {"no_such_type", "", false, "x", "y", true},
  };
  // The bare helper lets an unknown type such as "no_such_type" reach the catch-all, which
  // conducts.
  for (const auto& tc : cases) {
    // All rows share this one assertion, so the message has to carry the inputs that identify the
    // row.
    EXPECT_EQ(isConductive(comp(tc.defId, tc.state, tc.energized), tc.a, tc.b), tc.conducts)
        << tc.defId << " state '" << tc.state << "' energized " << tc.energized << " " << tc.a
        << "-" << tc.b;
  }
}

// The table covers a relay without a "probe" property, which selects NC. Here the uncovered probe
// moves the contact to NO.
TEST(IsConductive, FloatlessProbeUncoveredSelectsNormallyOpen) {
  CompInstance c = comp("floatless", "", true);
  c.props["probe"] = "uncovered";
  EXPECT_TRUE(isConductive(c, "COM", "NO"));
  EXPECT_FALSE(isConductive(c, "COM", "NC"));
  // Without power the probe no longer matters: neither contact conducts and no pair is offered.
  c.energized = false;
  EXPECT_FALSE(isConductive(c, "COM", "NO"));
  EXPECT_TRUE(pairsOf(c).empty());
}

// These lists give candidates, not closed paths. The three-phase supply offers L1-L2 although
// supplies never conduct through themselves, and a de-energized contactor still offers its main
// contacts. In a terminal block the first half pairs with the second: with 12 terminals, 1 goes to
// 7 and 6 to 12.
TEST(GetInternalPairs, FromCatalogueTerminalLists) {
  const struct {
    const char* defId;
    Pairs pairs;
  } cases[] = {
      {"tb2x6", {{"1", "7"}, {"2", "8"}, {"3", "9"}, {"4", "10"}, {"5", "11"}, {"6", "12"}}},
      {"tb2x2", {{"1", "3"}, {"2", "4"}}},
      {"rosette", {{"IN", "O1"}, {"IN", "O2"}, {"IN", "O3"}, {"IN", "O4"}, {"IN", "O5"}}},
      {"wnut_y", {{"1", "2"}, {"1", "3"}}},
      {"ammeter", {{"+", "-"}}},
      {"mot3ph", {{"U", "V"}, {"V", "W"}}},
      {"mot_dahl", {{"U1", "V1"}, {"V1", "W1"}}},
      {"ac_unit", {{"L", "N"}}},
      {"starter_m", {{"+", "-"}}},
      {"buzzer", {{"+", "-"}}},
      {"pwr3ph", {{"L1", "L2"}, {"L3", "N"}}},
      {"generator", {{"L1", "L2"}, {"L3", "N"}}},
      {"pwr1ph", {{"L", "N"}}},
      {"plc_screen", {}},
      {"pb_led_r", {{"11", "12"}}},
      {"pb_blu", {{"13", "14"}, {"21", "22"}}},
      {"pb_yel", {{"13", "14"}, {"23", "24"}}},
      {"olr", {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"95", "96"}, {"97", "98"}}},
      {"mcb4p", {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"N", "T4"}}},
      {"cont_1no", {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"13", "14"}}},
      {"trm_r", {}},
      {"battery", {}},
      {"selector", {}},  // catalogue state "0"
      {"socket3ph", {{"L1", "L1_out"}, {"L2", "L2_out"}, {"L3", "L3_out"}, {"N", "N_out"}}},
  };
  // Each component keeps its catalogue state and is de-energized, so a list that varies with state
  // is shown here for that one case.
  for (const auto& tc : cases) EXPECT_EQ(pairsOf(catalogComp(tc.defId)), tc.pairs) << tc.defId;
}

// With no terminal list set, these pairs are fixed by type and state. Position "2" of the
// three-phase cam switch exchanges the outer phases, L1 to T3 and L3 to T1, and leaves L2 on T2,
// which reverses the sequence.
TEST(GetInternalPairs, ByState) {
  const struct {
    const char* defId;
    const char* state;
    // Timers differ here: timer_cyc offers only the contact its coil selects, while timer_on
    // offers both NO and NC and leaves the choice to isConductive.
    bool energized;
    Pairs pairs;
  } cases[] = {
      {"sw2w_1g", "on", false, {{"COM", "L2"}}},
      {"sw2w_1g", "off", false, {{"COM", "L1"}}},
      {"sw4w_2g", "", false, {{"COM1", "L1a"}, {"COM2", "L1b"}}},
      {"sw4w_2g", "on-off", false, {{"COM1", "L2a"}, {"COM2", "L1b"}}},
      {"sw4w_2g", "off-on", false, {{"COM1", "L1a"}, {"COM2", "L2b"}}},
      {"sw4w_2g", "on-on", false, {{"COM1", "L2a"}, {"COM2", "L2b"}}},
      {"sw_inter", "on", false, {{"1", "4"}, {"2", "3"}}},
      {"sw_inter", "off", false, {{"1", "3"}, {"2", "4"}}},
      {"timer_cyc", "", true, {{"COM", "NO"}}},
      {"timer_cyc", "", false, {{"COM", "NC"}}},
      {"timer_on", "", false, {{"COM", "NO"}, {"COM", "NC"}}},
      {"auto_rel", "", true, {{"30", "87"}}},
      {"ats1p", "gen", false, {{"G_L", "L"}, {"G_N", "N"}}},
      {"ats1p", "off", false, {{"M_L", "L"}, {"M_N", "N"}}},
      {"safety_c", "on", false, {}},
      {"safety_c", "off", false, {{"24V", "OSSD1"}, {"24V", "OSSD2"}}},
      {"floatless", "", true, {{"COM", "NC"}}},
      {"floatless", "", false, {}},
      {"float", "tripped", false, {{"C", "NO"}}},
      {"level_nc", "tripped", false, {}},
      {"level_nc", "off", false, {{"C", "NC"}}},
      {"selector", "1", false, {{"L", "COM"}}},
      {"selector", "2", false, {{"R", "COM"}}},
      {"camswitch3ph", "1", false, {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}}},
      {"camswitch3ph", "2", false, {{"L1", "T3"}, {"L2", "T2"}, {"L3", "T1"}}},
      {"camswitch3ph", "0", false, {}},
      {"camswitch1ph", "2", false, {{"L", "M2"}, {"N", "M1"}}},
      {"ctl_stn3", "", false, {{"21", "22"}}},
      {"footnc", "on", false, {}},
      {"fl_starter", "", true, {{"S1", "S2"}}},
      {"fl_starter", "", false, {}},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(pairsOf(comp(tc.defId, tc.state, tc.energized)), tc.pairs)
        << tc.defId << " state '" << tc.state << "' energized " << tc.energized;
  }
}

// Derived lists must cope with odd, short and shuffled terminals. Five block terminals have a half
// of two, giving 1-3 and 2-4, and the fifth stays unpaired. An unknown type pairs neighbours, a-b
// and c-d, and drops a leftover. A single terminal gives no pair.
TEST(GetInternalPairs, FromOwnTerminalLists) {
  const struct {
    const char* defId;
    // The order given here matters for some types. A rosette uses IN as its hub wherever it
    // stands, or else the first terminal. A heater takes the first L terminal it meets, so L2 wins
    // when listed before L1. A motor keeps only U, V or W followed by nothing or by digits, so
    // "V12" counts while "UV" and "PE" do not.
    std::vector<std::string> terminals;
    // Push-button pairs follow a fixed contact order, 13-14 before 21-22 whatever the list order,
    // and a contact with just one of its two terminals is left out.
    Pairs pairs;
  } cases[] = {
      {"rosette", {"O1", "O2", "O3"}, {{"O1", "O2"}, {"O1", "O3"}}},
      {"rosette", {"O1", "IN", "O2"}, {{"IN", "O1"}, {"IN", "O2"}}},
      {"rosette", {}, {}},
      {"tb_odd", {"1", "2", "3", "4", "5"}, {{"1", "3"}, {"2", "4"}}},
      {"tb_one", {"1"}, {}},
      {"wnut_x", {"a"}, {}},
      {"ammeter", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}},
      {"heater", {"PE", "N1", "L2", "L1"}, {{"L2", "N1"}}},
      {"heater", {"L"}, {}},
      {"mot3ph", {"PE", "U1", "X", "V12", "W", "UV"}, {{"U1", "V12"}, {"V12", "W"}}},
      {"mot3ph", {"U", "PE", "X"}, {{"U", "PE"}}},  // one winding: the fallback
      {"unknown", {"a", "b", "c", "d", "e"}, {{"a", "b"}, {"c", "d"}}},
      {"unknown", {"a"}, {}},
      {"pb_x", {"21", "22", "13", "14"}, {{"13", "14"}, {"21", "22"}}},
      {"pb_x", {"13", "24"}, {}},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(pairsOf(withTerminals(tc.defId, tc.terminals)), tc.pairs) << tc.defId;
  }
}

TEST(GetInternalPairs, DerivedPairsViewTheComponentsOwnIds) {
  const CompInstance c = withTerminals("wnut_r", {"1", "2", "3"});
  const PairList pairs = getInternalPairs(c);
  ASSERT_EQ(pairs.size(), 2u);
  // Comparing addresses and not text proves that the pairs point into the component's own ids. The
  // component must therefore outlive its pair list and keep its terminals unchanged.
  EXPECT_EQ(pairs[0].first.data(), c.terms()[0].id.data());
  EXPECT_EQ(pairs[1].second.data(), c.terms()[2].id.data());

  // A copy keeps its own storage of the pair list and stays valid on its own.
  PairList copy = pairs;
  {
    // The inner list is destroyed at the end of this block, so a copy that still referred to its
    // storage would be read after its end below. The component itself lives on, which keeps the
    // viewed ids valid.
    const PairList temporary = getInternalPairs(c);
    copy = temporary;
  }
  EXPECT_EQ(copy[1], (TermPair{"1", "3"}));
}

// Where the offered list already depends on the state, every offered pair conducts.
// ("sw2w_1g" agrees only for "on" and "off"; the cases above cover it.)
TEST(GetInternalPairs, StateDependentPairsAlsoConduct) {
  // Types that offer contacts whatever their state do not belong here. timer_on, for example,
  // offers NO and NC together, and both cannot conduct at once.
  const char* types[] = {"sw4w_2g",  "sw_inter", "timer_cyc",    "timer_imp",    "timer_tsw",
                         "auto_rel", "ats3p",    "ats1p",        "temp_ctrl",    "safety_c",
                         "float",    "rotary",   "float_nc",     "level_nc",     "level_no",
                         "pressure", "selector", "camswitch3ph", "camswitch1ph", "ctl_stn2",
                         "footno",   "footnc",   "fl_starter"};
  // Every state is tried on every type, even where it means nothing to that type, so both
  // functions must also fall back in the same way.
  const char* states[] = {"", "on", "off", "tripped", "gen", "0", "1", "2", "on-on", "off-on"};
  for (const char* type : types) {
    for (const char* state : states) {
      for (bool energized : {false, true}) {
        const CompInstance c = catalogComp(type, state, energized);
        // Checks one direction only: what is offered must conduct. The reverse need not hold, as
        // the safety curtain conducts OSSD1-OSSD2 without offering it. An empty list passes with
        // nothing checked.
        for (const TermPair& p : getInternalPairs(c)) {
          // Prints the component's own state, since for "" the catalogue state was used.
          EXPECT_TRUE(isConductive(c, p.first, p.second))
              << type << " state '" << c.state << "' " << p.first << "-" << p.second;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane
