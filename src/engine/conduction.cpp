// The conduction rules of every component type as two ordered tables: the first row
// whose types match a component decides. Both are asked for every terminal of every
// solve, so a row is found by a hash lookup and fixed pairs are returned as views.
#include "engine/conduction.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/models/ordered_map.h"
#include "engine/winding_terminal.h"

namespace korvane {

namespace {

// A short list stored inline, so whole tables can be constant data.
template <class T, std::size_t N>
struct SmallList {
  std::array<T, N> items{};
  std::size_t size = 0;

  constexpr SmallList() = default;
  // A constant table entry with more than N items does not compile, because constant evaluation
  // rejects the write past the array. The row from mcb1p to disconnect fills the eleven ids of
  // TypeMatch, and ats3p fills the eight pairs of ConductionRule, so a longer row needs a larger
  // N.
  constexpr SmallList(std::initializer_list<T> init) {
    for (const T& item : init) items[size++] = item;
  }
  // The span points into this list and must not outlive it; the rule tables have static storage,
  // so views of their entries stay valid inside a returned PairList.
  constexpr std::span<const T> view() const { return {items.data(), size}; }
};

// The state tests the tables refer to. All text comparisons are exact.
enum class When : std::uint8_t {
  kAlways,
  kNever,
  kOn,              // state "on"
  kNotOn,           //
  kNotOff,          // any state but "off"
  kOff,             //
  kTrip,            // state "trip"
  kNotTrip,         //
  kTripped,         // state "tripped" (the sensors' word)
  kNotTripped,      //
  kEnergized,       //
  kNotEnergized,    //
  kGen,             // state "gen" (transfer switches)
  kNotGen,          //
  kPosition1,       // position "1" (an empty state reads as "0")
  kPosition2,       // position "2"
  kProbeUncovered,  // energized and the property "probe" is "uncovered"
  kProbeCovered,    // energized and "probe" is anything else or absent
};
using enum When;

// Props that are not an object, a missing "probe" and a "probe" that is not a string all give
// false. The string test has to come before get_ref, which throws on another type.
bool probeUncovered(const CompInstance& comp) {
  if (!comp.props.is_object()) return false;
  const auto it = comp.props.find("probe");
  return it != comp.props.end() && it->is_string() &&
         it->get_ref<const std::string&>() == "uncovered";
}

// An empty or unknown state passes the negated text tests and fails the positive ones, so an estop
// with an empty state conducts under kNotOn, while a selector with one has neither position
// closed.
bool holds(When when, const CompInstance& comp) {
  const std::string& s = comp.state;
  switch (when) {
    case kAlways:
      return true;
    case kNever:
      return false;
    case kOn:
      return s == "on";
    case kNotOn:
      return s != "on";
    case kOff:
      return s == "off";
    case kNotOff:
      return s != "off";
    case kTrip:
      return s == "trip";
    case kNotTrip:
      return s != "trip";
    case kTripped:
      return s == "tripped";
    case kNotTripped:
      return s != "tripped";
    case kEnergized:
      return comp.energized;
    case kNotEnergized:
      return !comp.energized;
    case kGen:
      return s == "gen";
    case kNotGen:
      return s != "gen";
    case kPosition1:
      return s == "1";
    case kPosition2:
      return s == "2";
    case kProbeUncovered:
      // Neither probe test holds without energized, so a floatless switch that is not energized
      // has no conducting contact and offers no pairs.
      return comp.energized && probeUncovered(comp);
    case kProbeCovered:
      return comp.energized && !probeUncovered(comp);
  }
  return false;
}

// Which type ids a row takes: listed ids, ids with a listed prefix, or every id.
struct TypeMatch {
  SmallList<std::string_view, 11> ids;
  SmallList<std::string_view, 3> prefixes;
  bool anyType = false;

  // Runs only while a RowIndex is built, not during lookups. With no ids, no prefixes and anyType
  // false it takes nothing, which keeps the trip row out of the index.
  bool matches(std::string_view defId) const {
    if (anyType) return true;
    for (std::string_view id : ids.view()) {
      if (id == defId) return true;
    }
    for (std::string_view prefix : prefixes.view()) {
      if (defId.starts_with(prefix)) return true;
    }
    return false;
  }
};

constexpr TypeMatch types(std::initializer_list<std::string_view> ids) { return {ids, {}}; }
constexpr TypeMatch prefixed(std::initializer_list<std::string_view> prefixes,
                             std::initializer_list<std::string_view> ids = {}) {
  return {ids, prefixes};
}
constexpr TypeMatch anyType() { return {{}, {}, true}; }
constexpr TypeMatch noType() { return {}; }

// The row a scan in table order would find first, without the scan: listed ids come
// from a map built once; any other id can only match a prefix row or the catch-all.
class RowIndex {
 public:
  // catchAll_ starts at rows.size(), meaning that no catch-all has been seen. Both tables end in
  // an anyType row, so find gives a row inside the table for any id, even an empty one.
  template <class Row>
  explicit RowIndex(std::span<const Row> rows) : catchAll_(rows.size()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TypeMatch& m = rows[i].types;
      for (std::string_view id : m.ids.view()) {
        // An earlier prefix or catch-all row may already take a listed id, so the search starts at
        // the top instead of using i. It ends at row i at the latest, since that row lists the id.
        // An id listed twice gets the same answer both times, so try_emplace loses nothing.
        std::size_t first = 0;
        while (!rows[first].types.matches(id)) ++first;
        byId_.try_emplace(id, first);
      }
      for (std::string_view prefix : m.prefixes.view()) byPrefix_.emplace_back(prefix, i);
      if (m.anyType && catchAll_ == rows.size()) catchAll_ = i;
    }
  }

  // An id such as "pb_x" is in no list and gets its row from the prefixes, which are stored in row
  // order so that the first hit is the earliest row. In the conduction table "bulb" matches
  // neither way and ends at the catch-all.
  std::size_t find(std::string_view defId) const {
    if (const auto it = byId_.find(defId); it != byId_.end()) return it->second;
    for (const auto& [prefix, row] : byPrefix_) {
      // A scan in table order would have stopped at the catch-all, so a prefix row behind it must
      // not win.
      if (row > catchAll_) break;
      if (defId.starts_with(prefix)) return row;
    }
    return catchAll_;
  }

 private:
  std::unordered_map<std::string_view, std::size_t, TextHash, std::equal_to<>> byId_;
  std::vector<std::pair<std::string_view, std::size_t>> byPrefix_;
  std::size_t catchAll_;
};

bool samePair(std::string_view x, std::string_view y, std::string_view a, std::string_view b) {
  return (x == a && y == b) || (x == b && y == a);
}

// ---- Two-gang two-way switch: the state text, split at "-", selects one path per gang.

constexpr TermPair kSw4wPaths[4][2] = {
    {{"COM1", "L1a"}, {"COM2", "L1b"}},
    {{"COM1", "L1a"}, {"COM2", "L2b"}},
    {{"COM1", "L2a"}, {"COM2", "L1b"}},
    {{"COM1", "L2a"}, {"COM2", "L2b"}},
};

// The index is 2 when the first gang is on, plus 1 when the second is. "on-off" gives 2, so COM1
// meets L2a and COM2 meets L1b; an empty state counts as "off-off" and gives 0. A state with no
// dash sets the first gang and leaves the second off. Text after a second dash is ignored.
std::span<const TermPair> sw4wSelected(const CompInstance& comp) {
  const std::string_view state =
      comp.state.empty() ? std::string_view("off-off") : std::string_view(comp.state);
  const std::size_t dash = state.find('-');
  const std::string_view first = state.substr(0, dash);
  bool secondOn = false;
  if (dash != std::string_view::npos) {
    const std::string_view rest = state.substr(dash + 1);
    secondOn = rest.substr(0, rest.find('-')) == "on";
  }
  return kSw4wPaths[(first == "on" ? 2 : 0) + (secondOn ? 1 : 0)];
}

// ---- isConductive

struct PairWhen {
  std::string_view a;
  std::string_view b;
  When when;
};

using CustomTest = bool (*)(const CompInstance&, std::string_view, std::string_view);

// A pair named in `pairs` conducts when one of its entries holds (a pair may be named
// for two positions); an unnamed pair follows `otherwise`.
struct ConductionRule {
  TypeMatch types;
  SmallList<PairWhen, 8> pairs;
  // The answer for a pair that no entry names: from 1 to 4 of an olr this is kNotTrip, while COM1
  // to NO2 of a relay gets kNever.
  When otherwise = kNever;
  // When set, it decides in place of pairs and otherwise, but the trip test still comes before it.
  CustomTest custom = nullptr;
  bool tripRule = false;  // takes every type whose state is "trip", whatever its id
};

constexpr ConductionRule rule(TypeMatch t, When otherwise) { return {t, {}, otherwise}; }
constexpr ConductionRule rule(TypeMatch t, std::initializer_list<PairWhen> pairs,
                              When otherwise = kNever) {
  return {t, pairs, otherwise};
}
constexpr ConductionRule customRule(TypeMatch t, CustomTest test) { return {t, {}, kNever, test}; }

// Shares sw4wSelected with sw4wPairs, so both read the state text alike. A pair across the gangs,
// such as COM1 with L1b, is in no path and never conducts.
bool sw4wConducts(const CompInstance& comp, std::string_view a, std::string_view b) {
  for (const TermPair& p : sw4wSelected(comp)) {
    if (samePair(p.first, p.second, a, b)) return true;
  }
  return false;
}

// One output in the pair is enough, whatever the other terminal is, so outside state "on" OSSD1
// conducts to OSSD2 as well as to 24V. A pair with no output never conducts.
bool safetyCurtainConducts(const CompInstance& comp, std::string_view a, std::string_view b) {
  const auto isOutput = [](std::string_view t) { return t == "OSSD1" || t == "OSSD2"; };
  return (isOutput(a) || isOutput(b)) && comp.state != "on";
}

// An id goes to the first row that takes it, and rows below the trip row are cut off in state
// "trip". So olr must stay above that row, or its 97-98 contact could not close on a trip. The
// anyType row must stay last, since it takes whatever reaches it; loads such as bulb and mot3ph
// have no row of their own and conduct through it.
constexpr ConductionRule kConductionRules[] = {
    rule(types({"olr"}),
         {{"1", "2", kAlways},
          {"3", "4", kAlways},
          {"5", "6", kAlways},
          {"95", "96", kNotTrip},
          {"97", "98", kTrip}},
         kNotTrip),
    rule(types({"pwr3ph", "pwr1ph", "generator", "battery", "psu"}), kNever),
    ConductionRule{noType(), {}, kNever, nullptr, true},
    rule(types({"fuse1p", "fuse2p", "fuse3p", "fuse4p"}), kAlways),
    rule(types({"mcb1p", "mcb2p", "mcb3p", "mcb4p", "rcd2p", "rcd3p", "rcd4p", "mccb3p", "mccb4p",
                "mpcb", "disconnect"}),
         kOn),
    rule(types({"cont_aux", "auxblock", "cont_1nc"}), {{"21", "22", kNotEnergized}}, kEnergized),
    rule(types({"cont_std", "cont_1no"}), kEnergized),
    rule(types({"relay_ac", "relay_dc"}), {{"COM1", "NO1", kEnergized},
                                           {"COM2", "NO2", kEnergized},
                                           {"COM1", "NC1", kNotEnergized},
                                           {"COM2", "NC2", kNotEnergized}}),
    rule(types({"sw2w_1g"}), {{"COM", "L1", kOff}, {"COM", "L2", kNotOff}}),
    customRule(types({"sw4w_2g"}), sw4wConducts),
    rule(types({"sw_inter"}),
         {{"1", "4", kOn}, {"2", "3", kOn}, {"1", "3", kNotOn}, {"2", "4", kNotOn}}),
    rule(types({"sw1w_1g", "keycard"}), kOn),
    rule(types({"limitswitch", "microswitch", "thermostat"}),
         {{"COM", "NO", kOn}, {"COM", "NC", kNotOn}}),
    rule(types({"footno"}), kOn),
    rule(types({"footnc"}), kNotOn),
    rule(types({"socket", "outlet", "socket3ph"}), kAlways),
    rule(prefixed({"pb_"}),
         {{"13", "14", kOn}, {"23", "24", kOn}, {"11", "12", kNotOn}, {"21", "22", kNotOn}}),
    rule(types({"estop"}), kNotOn),
    rule(prefixed({"trm_", "tb", "wnut"}, {"rosette"}), kAlways),
    rule(types({"panel_empty"}), kNever),
    rule(types({"timer_on", "timer_off", "timer_cyc"}),
         {{"COM", "NO", kEnergized}, {"COM", "NC", kNotEnergized}}),
    rule(types({"fl_starter"}), {{"S1", "S2", kEnergized}}),
    rule(types({"timer_imp", "timer_tsw"}),
         {{"COM", "NO", kEnergized}, {"COM", "NC", kNotEnergized}}),
    rule(types({"ssr_ac", "ssr_dc"}), kEnergized),
    rule(types({"sol_ac", "sol_dc"}), kAlways),
    rule(types({"auto_rel"}), {{"30", "87", kEnergized}, {"30", "87a", kNotEnergized}}),
    rule(types({"phase_fail"}), {{"L1", "T1", kAlways},
                                 {"L2", "T2", kAlways},
                                 {"L3", "T3", kAlways},
                                 {"COM", "NO", kNotEnergized},
                                 {"COM", "NC", kEnergized}}),
    rule(types({"mpr_nc"}), kNotEnergized),
    rule(types({"mpr_no"}), kEnergized),
    rule(types({"ovuv"}), {{"COM", "NO", kEnergized}, {"COM", "NC", kNotEnergized}}),
    rule(types({"temp_ctrl"}), {{"COM", "NO", kOn}, {"COM", "NC", kNotOn}}),
    customRule(types({"safety_c"}), safetyCurtainConducts),
    rule(types({"floatless"}), {{"COM", "NO", kProbeUncovered}, {"COM", "NC", kProbeCovered}}),
    rule(types({"float"}), {{"C", "NO", kTripped}}),
    rule(types({"float_nc"}), {{"C", "NC", kNotTripped}}),
    rule(types({"rotary"}), {{"C", "NO", kOn}}),
    rule(types({"level_no"}), {{"C", "NO", kTripped}}),
    rule(types({"level_nc"}), {{"C", "NC", kNotTripped}}),
    rule(types({"pressure"}), {{"COM", "NC", kNotTripped}}),
    rule(types({"prox_npn", "prox_pnp", "photo_pnp", "photo_npn"}), kNever),
    rule(types({"selector"}), {{"L", "COM", kPosition1}, {"R", "COM", kPosition2}}),
    rule(types({"camswitch3ph"}), {{"L1", "T1", kPosition1},
                                   {"L2", "T2", kPosition1},
                                   {"L3", "T3", kPosition1},
                                   {"L1", "T3", kPosition2},
                                   {"L2", "T2", kPosition2},
                                   {"L3", "T1", kPosition2}}),
    rule(types({"camswitch1ph"}), {{"L", "M1", kPosition1},
                                   {"N", "M2", kPosition1},
                                   {"L", "M2", kPosition2},
                                   {"N", "M1", kPosition2}}),
    rule(types({"ctl_stn2"}), {{"S1_13", "S1_14", kOn}, {"S2_21", "S2_22", kNotOn}}),
    rule(types({"ctl_stn3"}), {{"13", "14", kOn}, {"21", "22", kNotOn}}),
    rule(types({"ats3p"}), {{"G_L1", "L1", kGen},
                            {"G_L2", "L2", kGen},
                            {"G_L3", "L3", kGen},
                            {"G_N", "N", kGen},
                            {"M_L1", "L1", kNotGen},
                            {"M_L2", "L2", kNotGen},
                            {"M_L3", "L3", kNotGen},
                            {"M_N", "N", kNotGen}}),
    rule(types({"ats1p"}),
         {{"G_L", "L", kGen}, {"G_N", "N", kGen}, {"M_L", "L", kNotGen}, {"M_N", "N", kNotGen}}),
    rule(types({"vfd", "tx_stepdown", "tx_stepup", "dc_chopper"}), kNever),
    rule(types({"ct"}), {{"P1", "P2", kAlways}}),
    rule(types({"ammeter", "em1ph", "em3ph"}), kAlways),
    rule(types({"voltmeter", "spd"}), kNever),
    rule(anyType(), kAlways),
};
static_assert(std::size(kConductionRules) == 52);

struct ConductionTable {
  RowIndex index{std::span<const ConductionRule>(kConductionRules)};
  // The index can never return the trip row, which lists no types, so its position is searched for
  // here and compared with the row found. The search has no end check and needs one row with
  // tripRule set.
  std::size_t tripRow = [] {
    std::size_t i = 0;
    while (!kConductionRules[i].tripRule) ++i;
    return i;
  }();
};

// Built on the first call and then kept; the language makes that construction happen once even
// when several threads arrive together.
const ConductionTable& conductionTable() {
  static const ConductionTable table;
  return table;
}

// ---- getInternalPairs

struct PairChoice {
  When when;
  SmallList<TermPair, 5> pairs;
};

using PairBuilder = PairList (*)(const CompInstance&);

// Fixed pairs (one choice that always holds), pairs chosen by state (the first choice
// that holds; none when none does), or pairs built from the component's terminal list.
struct PairRule {
  TypeMatch types;
  SmallList<PairChoice, 3> choices;
  // When set, the choices are not read. A rule with neither, as noPairs makes, yields an empty
  // list.
  PairBuilder build = nullptr;
};

constexpr PairRule fixedPairs(TypeMatch t, std::initializer_list<TermPair> pairs) {
  return {t, {PairChoice{kAlways, pairs}}};
}
constexpr PairRule noPairs(TypeMatch t) { return {t}; }
// Choices are tried in the given order, so a closing kAlways acts as the else branch: auto_rel
// gives 30-87 when energized and 30-87a otherwise. Without one the list can be empty, as for a
// selector in neither position 1 nor 2.
constexpr PairRule byState(TypeMatch t, std::initializer_list<PairChoice> choices) {
  return {t, choices};
}
constexpr PairRule built(TypeMatch t, PairBuilder build) { return {t, {}, build}; }

// The result views the id in the component's own terminal list. The index is not checked, so
// callers keep i below the size.
std::string_view termId(const CompInstance& comp, std::size_t i) { return comp.terms()[i].id; }

// Push buttons offer the contact pairs that their terminal list carries. Every subset
// of the four candidates is a constant table, so no list is built per call.
constexpr TermPair kPushButtonPairs[] = {{"13", "14"}, {"23", "24"}, {"11", "12"}, {"21", "22"}};
// Bit i of the index stands for candidate i, so subset 5 (bits 0 and 2) holds 13-14 and 11-12.
// Walking the bits upward keeps the candidates' order in each subset.
constexpr auto kPushButtonSubsets = [] {
  std::array<SmallList<TermPair, 4>, 16> subsets{};
  for (std::size_t mask = 0; mask < 16; ++mask) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (mask & (1u << i)) subsets[mask].items[subsets[mask].size++] = kPushButtonPairs[i];
    }
  }
  return subsets;
}();

// A contact counts only when both its ids are in the terminal list, in whatever order. Ids 13, 14
// and 21 set bits 0, 1 and 6: candidate 0 has both its bits and candidate 3 only one, so mask is 1
// and the result is 13-14 alone. With no complete contact the mask is 0, which selects the empty
// subset.
PairList pushButtonPairs(const CompInstance& comp) {
  unsigned present = 0;  // bit 2i: first id of candidate i, bit 2i+1: its second id
  for (const TermDef& t : comp.terms()) {
    for (unsigned i = 0; i < 4; ++i) {
      if (t.id == kPushButtonPairs[i].first) present |= 1u << (2 * i);
      if (t.id == kPushButtonPairs[i].second) present |= 1u << (2 * i + 1);
    }
  }
  unsigned mask = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (((present >> (2 * i)) & 3u) == 3u) mask |= 1u << i;
  }
  return PairList(kPushButtonSubsets[mask].view());
}

PairList sw4wPairs(const CompInstance& comp) { return PairList(sw4wSelected(comp)); }

// Ammeter: every terminal with the next one.
PairList chainPairs(const CompInstance& comp) {
  const std::size_t n = comp.terms().size();
  std::vector<TermPair> out;
  // n is unsigned, so n - 1 for an empty list would wrap to a huge reserve request. Writing i + 1
  // < n in the loop avoids the same wrap.
  if (n >= 2) out.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) out.push_back({termId(comp, i), termId(comp, i + 1)});
  return PairList(std::move(out));
}

// Wire nut: the first terminal with each other one.
PairList starPairs(const CompInstance& comp) {
  // Terminals A, B, C give A-B and A-C, so reordering the terminal list can change the hub.
  const std::size_t n = comp.terms().size();
  std::vector<TermPair> out;
  if (n >= 2) out.reserve(n - 1);
  for (std::size_t i = 1; i < n; ++i) out.push_back({termId(comp, 0), termId(comp, i)});
  return PairList(std::move(out));
}

// Rosette: the hub "IN" (or the first terminal when there is none) with each other one.
PairList rosettePairs(const CompInstance& comp) {
  const std::vector<TermDef>& terms = comp.terms();
  // Has to come before terms[0] and the size() - 1 below, neither of which works on an empty list.
  if (terms.empty()) return PairList();
  std::string_view hub = terms[0].id;
  for (const TermDef& t : terms) {
    if (t.id == "IN") {
      hub = t.id;
      break;
    }
  }
  std::vector<TermPair> out;
  out.reserve(terms.size() - 1);
  for (const TermDef& t : terms) {
    // Compared by id, so the hub is skipped wherever it stands: A, IN, B gives IN-A and IN-B.
    if (t.id != hub) out.push_back({hub, t.id});
  }
  return PairList(std::move(out));
}

// Terminal block: the first half of the terminals faces the second half.
PairList terminalBlockPairs(const CompInstance& comp) {
  // Six terminals give m = 3 and, by index, the pairs 0-3, 1-4 and 2-5. Five give m = 2 and the
  // pairs 0-2 and 1-3, and the last terminal stays unpaired.
  const std::size_t m = comp.terms().size() / 2;
  std::vector<TermPair> out;
  out.reserve(m);
  for (std::size_t i = 0; i < m; ++i) out.push_back({termId(comp, i), termId(comp, m + i)});
  return PairList(std::move(out));
}

// Terminals taken two by two in list order; an odd last one stays unpaired.
PairList consecutivePairs(const CompInstance& comp) {
  const std::size_t n = comp.terms().size();
  std::vector<TermPair> out;
  out.reserve(n / 2);
  for (std::size_t i = 0; i + 1 < n; i += 2) out.push_back({termId(comp, i), termId(comp, i + 1)});
  return PairList(std::move(out));
}

// The fallback for loads whose terminal ids yield no pair by name. A list shorter than two gives
// no pairs.
PairList firstTwoPairs(const CompInstance& comp) {
  if (comp.terms().size() < 2) return PairList();
  return PairList(std::vector<TermPair>{{termId(comp, 0), termId(comp, 1)}});
}

// Single-phase loads: the first line terminal with the first neutral terminal.
PairList lineNeutralPairs(const CompInstance& comp) {
  // Each keeps its first match, and the line terminal leads the pair whatever the list order: N,
  // L, L2 gives L-N. If either is missing, for example with terminals + and -, the first two
  // terminals are used.
  const TermDef* line = nullptr;
  const TermDef* neutral = nullptr;
  for (const TermDef& t : comp.terms()) {
    if (!line && t.id.starts_with('L')) line = &t;
    if (!neutral && t.id.starts_with('N')) neutral = &t;
  }
  if (line && neutral) return PairList(std::vector<TermPair>{{line->id, neutral->id}});
  return firstTwoPairs(comp);
}

// Three-phase motors: each winding terminal with the next one.
PairList windingPairs(const CompInstance& comp) {
  // Other terminals are skipped without breaking the chain. Three winding terminals give two
  // pairs, with none from the last back to the first. With fewer than two, the first two terminals
  // of the list stand in, whatever their kind.
  std::vector<TermPair> out;
  const TermDef* previous = nullptr;
  for (const TermDef& t : comp.terms()) {
    if (!isWindingTerminal(t.id)) continue;
    if (previous) out.push_back({previous->id, t.id});
    previous = &t;
  }
  if (out.empty()) return firstTwoPairs(comp);
  return PairList(std::move(out));
}

// The first matching row decides here too, so anyType must stay last. Some types offer both
// contacts in any state, as relay_ac does with COM1-NO1 and COM1-NC1, and isConductive tells which
// is closed; others, such as timer_cyc, offer just the one for the present state. No row looks for
// "trip" here: a tripped fuse1p still offers T-B, which isConductive refuses. Terminal names must
// match those in kConductionRules, or the pair counts as unnamed there.
constexpr PairRule kPairRules[] = {
    noPairs(types({"trm_r", "trm_y", "trm_b", "trm_g", "trm_bk", "trm_gr"})),
    fixedPairs(types({"olr"}), {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"95", "96"}, {"97", "98"}}),
    fixedPairs(types({"mcb1p", "fuse1p"}), {{"T", "B"}}),
    fixedPairs(types({"mcb2p", "fuse2p", "rcd2p"}), {{"L", "L2"}, {"N", "N2"}}),
    fixedPairs(types({"mcb3p", "fuse3p", "rcd3p", "mccb3p", "mpcb", "disconnect"}),
               {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}}),
    fixedPairs(types({"mcb4p", "fuse4p", "rcd4p", "mccb4p"}),
               {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"N", "T4"}}),
    fixedPairs(types({"rcd1pn"}), {{"L", "Lout"}, {"N", "Nout"}}),
    fixedPairs(types({"sw1w_1g", "keycard"}), {{"L", "SW"}}),
    byState(types({"sw2w_1g"}), {{kOn, {{"COM", "L2"}}}, {kAlways, {{"COM", "L1"}}}}),
    built(types({"sw4w_2g"}), sw4wPairs),
    byState(types({"sw_inter"}),
            {{kOn, {{"1", "4"}, {"2", "3"}}}, {kAlways, {{"1", "3"}, {"2", "4"}}}}),
    fixedPairs(types({"thermostat", "limitswitch", "microswitch"}), {{"COM", "NO"}, {"COM", "NC"}}),
    fixedPairs(types({"estop"}), {{"11", "12"}, {"21", "22"}}),
    fixedPairs(types({"cont_std"}), {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}}),
    fixedPairs(types({"cont_1no"}), {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"13", "14"}}),
    fixedPairs(types({"cont_1nc"}), {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"21", "22"}}),
    fixedPairs(types({"cont_aux", "auxblock"}), {{"13", "14"}, {"21", "22"}}),
    built(prefixed({"pb_"}), pushButtonPairs),
    fixedPairs(types({"relay_ac", "relay_dc"}),
               {{"COM1", "NO1"}, {"COM1", "NC1"}, {"COM2", "NO2"}, {"COM2", "NC2"}}),
    fixedPairs(types({"timer_on", "timer_off"}), {{"COM", "NO"}, {"COM", "NC"}}),
    byState(types({"timer_cyc", "timer_imp", "timer_tsw"}),
            {{kEnergized, {{"COM", "NO"}}}, {kAlways, {{"COM", "NC"}}}}),
    fixedPairs(types({"ssr_ac"}), {{"L", "T"}}),
    fixedPairs(types({"ssr_dc"}), {{"+", "-"}}),
    fixedPairs(types({"sol_ac", "plt_red", "plt_grn"}), {{"L", "N"}}),
    fixedPairs(types({"sol_dc", "plt_blu", "plt_yel"}), {{"+", "-"}}),
    fixedPairs(types({"tower_l"}), {{"R", "N"}, {"Y", "N"}, {"G", "N"}}),
    fixedPairs(types({"tower_dc"}), {{"R", "COM"}, {"Y", "COM"}, {"G", "COM"}}),
    byState(types({"auto_rel"}), {{kEnergized, {{"30", "87"}}}, {kAlways, {{"30", "87a"}}}}),
    fixedPairs(types({"phase_fail"}),
               {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}, {"COM", "NO"}, {"COM", "NC"}}),
    noPairs(types({"mpr_nc", "mpr_no"})),
    byState(types({"ats3p"}),
            {{kGen, {{"G_L1", "L1"}, {"G_L2", "L2"}, {"G_L3", "L3"}, {"G_N", "N"}}},
             {kAlways, {{"M_L1", "L1"}, {"M_L2", "L2"}, {"M_L3", "L3"}, {"M_N", "N"}}}}),
    byState(types({"ats1p"}),
            {{kGen, {{"G_L", "L"}, {"G_N", "N"}}}, {kAlways, {{"M_L", "L"}, {"M_N", "N"}}}}),
    fixedPairs(types({"ovuv"}), {{"COM", "NO"}, {"COM", "NC"}}),
    byState(types({"temp_ctrl"}), {{kOn, {{"COM", "NO"}}}, {kAlways, {{"COM", "NC"}}}}),
    byState(types({"safety_c"}), {{kNotOn, {{"24V", "OSSD1"}, {"24V", "OSSD2"}}}}),
    byState(types({"floatless"}),
            {{kProbeUncovered, {{"COM", "NO"}}}, {kProbeCovered, {{"COM", "NC"}}}}),
    byState(types({"float"}), {{kTripped, {{"C", "NO"}}}}),
    byState(types({"rotary"}), {{kOn, {{"C", "NO"}}}}),
    byState(types({"float_nc", "level_nc"}), {{kNotTripped, {{"C", "NC"}}}}),
    byState(types({"level_no"}), {{kTripped, {{"C", "NO"}}}}),
    byState(types({"pressure"}), {{kNotTripped, {{"COM", "NC"}}}}),
    noPairs(types({"prox_npn", "prox_pnp", "photo_pnp", "photo_npn"})),
    byState(types({"selector"}), {{kPosition1, {{"L", "COM"}}}, {kPosition2, {{"R", "COM"}}}}),
    byState(types({"camswitch3ph"}), {{kPosition1, {{"L1", "T1"}, {"L2", "T2"}, {"L3", "T3"}}},
                                      {kPosition2, {{"L1", "T3"}, {"L2", "T2"}, {"L3", "T1"}}}}),
    byState(types({"camswitch1ph"}),
            {{kPosition1, {{"L", "M1"}, {"N", "M2"}}}, {kPosition2, {{"L", "M2"}, {"N", "M1"}}}}),
    byState(types({"ctl_stn2"}), {{kOn, {{"S1_13", "S1_14"}}}, {kAlways, {{"S2_21", "S2_22"}}}}),
    byState(types({"ctl_stn3"}), {{kOn, {{"13", "14"}}}, {kAlways, {{"21", "22"}}}}),
    byState(types({"footno"}), {{kOn, {{"COM", "NO"}}}}),
    byState(types({"footnc"}), {{kNotOn, {{"COM", "NC"}}}}),
    noPairs(types({"spd", "battery", "psu"})),
    fixedPairs(types({"i_ballast"}), {{"L", "T"}}),
    byState(types({"fl_starter"}), {{kEnergized, {{"S1", "S2"}}}}),
    noPairs(types({"vfd", "voltmeter"})),
    fixedPairs(types({"em1ph"}), {{"L", "Lo"}, {"N", "No"}}),
    fixedPairs(types({"em3ph"}), {{"L1", "L1o"}, {"L2", "L2o"}, {"L3", "L3o"}}),
    built(types({"ammeter"}), chainPairs),
    fixedPairs(types({"ct"}), {{"P1", "P2"}}),
    built(prefixed({"wnut_"}), starPairs),
    built(types({"rosette"}), rosettePairs),
    noPairs(types({"panel_empty"})),
    fixedPairs(types({"socket", "outlet"}), {{"L", "L_out"}, {"N", "N_out"}, {"E", "E_out"}}),
    fixedPairs(types({"socket3ph"}),
               {{"L1", "L1_out"}, {"L2", "L2_out"}, {"L3", "L3_out"}, {"N", "N_out"}}),
    fixedPairs(types({"tx_stepdown", "tx_stepup"}), {{"H1", "H2"}}),
    noPairs(types({"dc_chopper"})),
    built(prefixed({"tb"}), terminalBlockPairs),
    built(types({"mot1ph", "fancoil", "heater", "room_heater", "ac_unit", "starter_m", "ledtube",
                 "fluoro", "bulb", "buzzer"}),
          lineNeutralPairs),
    built(types({"mot3ph", "mot_ind", "mot_dahl", "mot_vib", "conveyor"}), windingPairs),
    built(anyType(), consecutivePairs),
};
static_assert(std::size(kPairRules) == 68);

// Separate from the conduction index because the tables group types differently: mcb1p shares its
// row with fuse1p here, but with mcb2p and others there.
const RowIndex& pairRowIndex() {
  static const RowIndex index{std::span<const PairRule>(kPairRules)};
  return index;
}

}  // namespace

bool isConductive(const CompInstance& comp, std::string_view a, std::string_view b) {
  const ConductionTable& table = conductionTable();
  const std::size_t row = table.index.find(comp.defId);
  // Does the work of the trip row without a scan, as a scan would meet that row before any later
  // one. A fuse1p in state "trip" stops here although its own row says kAlways, while an olr goes
  // on to its entries, where 97-98 conducts and 95-96 does not.
  if (row > table.tripRow && comp.state == "trip") return false;

  const ConductionRule& r = kConductionRules[row];
  if (r.custom) return r.custom(comp, a, b);
  // Keeps a listed pair from falling through to otherwise. In an energized cont_1nc the entry for
  // 21-22 fails and the contact must stay open; without this flag the row's kEnergized would close
  // it.
  bool named = false;
  for (const PairWhen& p : r.pairs.view()) {
    if (!samePair(p.a, p.b, a, b)) continue;
    // A failed entry does not end the loop, as the pair may be listed again: camswitch3ph in
    // position "2" fails the first L2-T2 entry and conducts by the later one.
    if (holds(p.when, comp)) return true;
    named = true;
  }
  return !named && holds(r.otherwise, comp);
}

PairList getInternalPairs(const CompInstance& comp) {
  const PairRule& r = kPairRules[pairRowIndex().find(comp.defId)];
  if (r.build) return r.build(comp);
  for (const PairChoice& choice : r.choices.view()) {
    if (holds(choice.when, comp)) return PairList(choice.pairs.view());
  }
  // Reached by rows without choices and by state rows where none holds, such as a float that is
  // not "tripped".
  return PairList();
}

}  // namespace korvane
