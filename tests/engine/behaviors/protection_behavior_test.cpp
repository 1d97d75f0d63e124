/*
 * Checks how breakers, fuses, RCDs and the sweep over tripped devices turn terminal voltages and
 * load currents into fault texts, breaker currents and trip requests. Most tests build a small
 * circuit, set voltages and amperes by hand, run one behaviour for a pass and compare the
 * StateDelta it returns. Load currents are picked so that the reported figure shows which loads
 * were counted. The tests of a dropped phase need an earlier pass, because the behaviour compares
 * with what the store remembers. The ProtectionInTheTick tests run the whole behaviour list,
 * mostly after a real solve, to check message order and that a trip cuts the loads at once.
 */
#include "engine/behaviors/protection_behavior.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "behavior_fixture.h"
#include "behavior_test_util.h"
#include "engine/number_text.h"
#include "engine/tick_orchestrator.h"

namespace korvane {
namespace {

using testing::BehaviorFixture;
using ::testing::ElementsAre;
using testing::faultTexts;
using ::testing::IsEmpty;

// The behaviours are const objects shared by the tests. What a pass has to remember, such as
// _phLive, goes into the fixture's store, so building a new fixture is enough to start without
// history.
const BreakerOvercurrentBehavior kBreaker;
const FaultSweepBehavior kSweep;
const RcdBehavior kRcd;

// A single-pole breaker feeding one lamp whose neutral is the return.
struct BreakerToLamp : BehaviorFixture {
  // No source is wired in and no current is set: the voltages are put on the terminals by hand,
  // and a test has to call amps() before the lamp loads the breaker.
  BreakerToLamp() : BehaviorFixture({&kBreaker}) {
    circuit.add("mcb1p", "cb").state = "on";
    circuit.add("bulb", "lamp");
    circuit.wire("cb:B", "lamp:L");
    live("cb:B", 230);
    live("lamp:L", 230);
    neutral("lamp:N");
  }
};

// One row of the rating table. The rating is Json because zero and text must be accepted as well
// as numbers; current is the rounded value expected in the delta.
struct RatingCase {
  Json rating;
  double amps;
  std::vector<std::string> faults;
  double current;
  bool trips;
};

TEST(BreakerOvercurrent, WarnsNearTheRatingAndTripsAboveIt) {
  // The warning starts above 80% of the rating: 0.8 * 16 = 12.8, so 12.8 A is silent and 12.9 A
  // warns. The trip compares the unrounded current, which is why 16.04 A trips although the text
  // reads 16.0A > 16.0A. A rating of 0 or unreadable text falls back to 16, while "6.5A" is read
  // as 6.5, so 6.0 A lies above 5.2 A and warns. The reported current is rounded to two decimals
  // with the half going up (0.125 becomes 0.13), the text to one.
  const RatingCase cases[] = {
      {16, 12.9, {"warn MCB 1P near limit: 12.9A / 16.0A"}, 12.9, false},
      {16, 12.8, {}, 12.8, false},
      {16, 16.04, {"err MCB 1P TRIPPED: 16.0A > 16.0A \u2014 click Reset"}, 16.04, true},
      {16, 18.1818181, {"err MCB 1P TRIPPED: 18.2A > 16.0A \u2014 click Reset"}, 18.18, true},
      {0, 16.5, {"err MCB 1P TRIPPED: 16.5A > 16.0A \u2014 click Reset"}, 16.5, true},
      {"abc", 13, {"warn MCB 1P near limit: 13.0A / 16.0A"}, 13, false},
      {"6.5A", 6.0, {"warn MCB 1P near limit: 6.0A / 6.5A"}, 6, false},
      {10, 0.125, {}, 0.13, false},
  };
  for (const RatingCase& c : cases) {
    SCOPED_TRACE(c.rating.dump() + " at " + std::to_string(c.amps));
    // A new fixture per row, since a breaker tripped by one row would still be tripped in the next
    // and report 0 A with the other text.
    BreakerToLamp f;
    f.circuit.comp("cb").props["rating"] = c.rating;
    f.amps("lamp", c.amps);
    const StateDelta d = f.pass();
    EXPECT_EQ(faultTexts(d), c.faults);
    EXPECT_DOUBLE_EQ(d.breakerCurrents.at("cb"), c.current);
    // A state entry is a request to change, so a warning must leave it out; the current is
    // reported either way.
    EXPECT_EQ(d.states.contains("cb"), c.trips);
    if (c.trips) {
      EXPECT_EQ(d.states.at("cb"), "trip");
    }
  }
}

TEST(BreakerOvercurrent, TrippedBreakerReportsOnEveryPassWithNoCurrent) {
  BreakerToLamp f;
  f.circuit.comp("cb").state = "trip";
  // Well above the rating, yet it must not show up below: a tripped breaker reports 0 A even while
  // its lamp still has a power record.
  f.amps("lamp", 30);
  for (int pass = 0; pass < 2; ++pass) {
    const StateDelta d = f.pass();
    EXPECT_THAT(faultTexts(d), ElementsAre("err MCB 1P TRIPPED \u2014 click Reset to restore"));
    EXPECT_EQ(d.breakerCurrents.at("cb"), 0);
    // The message repeats but the state is already "trip", so asking for it again would count as a
    // change on each pass.
    EXPECT_FALSE(d.changedAny());
  }
}

TEST(BreakerOvercurrent, OffBreakerIsExaminedLikeOneThatIsOn) {
  BreakerToLamp f;
  f.circuit.comp("cb").state = "off";
  // Above the 16 A this breaker has when no rating is set, so "off" does not shield it from the
  // trip; only the "trip" state takes the separate path tested above.
  f.amps("lamp", 20);
  EXPECT_EQ(f.pass().states.at("cb"), "trip");
}

// Loads draw powers of two so that the breaker current tells which were counted.
TEST(BreakerOvercurrent, CountsLoadsWithAReturnBeforeThoseWithout) {
  BehaviorFixture f({&kBreaker});
  // A rating far above the loads keeps the breaker from tripping in the first pass, which would
  // make the second one report 0.
  f.circuit.add("mcb1p", "cb").props["rating"] = 100;
  f.circuit.add("bulb", "lamp");
  f.circuit.add("mot3ph", "m");
  f.circuit.wire("cb:B", "lamp:L");
  f.circuit.wire("cb:B", "m:U");
  // The motor's terminals are live but none is on the neutral, so it is a load without a return;
  // the lamp gets one from its N.
  for (const char* key : {"m:U", "m:V", "m:W", "lamp:L"}) f.live(key, 230);
  f.neutral("lamp:N");
  f.amps("lamp", 1);
  f.amps("m", 8);
  EXPECT_EQ(f.pass().breakerCurrents.at("cb"), 1) << "the lamp alone";

  // The lamp still has its return but now adds nothing, so the first count gives 0 and the
  // fallback takes lamp and motor together: 0 + 8 = 8.
  f.amps("lamp", 0);
  EXPECT_EQ(f.pass().breakerCurrents.at("cb"), 8) << "no return current: every load";
}

struct Load {
  const char* type;
  const char* id;
  double amps;
};

// One circuit tried on several device types. They can share a row because the terminals it wires
// (T1 to T4, or L2 and N2) have the same names on each type listed for it.
struct PoleCase {
  const char* name;
  std::vector<const char*> breakers;  // each in turn, id "cb"
  std::vector<Load> loads;            // a lamp's or heater's N is on the neutral
  std::vector<std::pair<const char*, const char*>> wires;
  double expected;
};

// A device of several poles carries the worst pole's loads, not the sum of its poles.
TEST(BreakerOvercurrent, EachPoleCarriesItsOwnLoads) {
  // The four-pole types belong here too: with T4 left unwired they must give the same result as
  // three-pole ones.
  const std::vector<const char*> threePoles = {"mcb3p", "fuse3p", "mccb3p", "mpcb",
                                               "mcb4p", "fuse4p", "mccb4p"};
  // The lamps on three phases give 4, not 1 + 2 + 4 = 7, and the motor gives 8, not 24. With a
  // lamp beside the motor on T1, that pole counts the lamp's 1 because it has a return, but T2 and
  // T3 have just the motor, so the worst is 8. Behind the neutral pole only loads not already
  // found over a phase are added: none in the fifth row, which stays at 4, while in the sixth lamp
  // b brings 2 on top of the worst phase's 1, giving 3. The two-pole row adds up the same way.
  const PoleCase cases[] = {
      {"a lamp on each phase: the worst pole",
       threePoles,
       {{"bulb", "a", 1}, {"bulb", "b", 2}, {"bulb", "c", 4}},
       {{"cb:T1", "a:L"}, {"cb:T2", "b:L"}, {"cb:T3", "c:L"}},
       4},
      {"the loads of one pole add up",
       threePoles,
       {{"bulb", "a", 1}, {"bulb", "b", 2}, {"heater", "c", 4}},
       {{"cb:T1", "a:L"}, {"cb:T2", "b:L"}, {"b:L", "c:L"}},
       6},
      {"a three-phase motor counts in each pole it is fed from",
       threePoles,
       {{"mot3ph", "m", 8}},
       {{"cb:T1", "m:U"}, {"cb:T2", "m:V"}, {"cb:T3", "m:W"}},
       8},
      {"beside a lamp, the motor's other poles carry the motor",
       {"mcb3p"},
       {{"bulb", "a", 1}, {"mot3ph", "m", 8}},
       {{"cb:T1", "a:L"}, {"cb:T1", "m:U"}, {"cb:T2", "m:V"}, {"cb:T3", "m:W"}},
       8},
      {"the neutral pole does not add up the phases' returns",
       {"mcb4p", "mccb4p"},
       {{"bulb", "a", 1}, {"bulb", "b", 2}, {"bulb", "c", 4}},
       {{"cb:T1", "a:L"},
        {"cb:T2", "b:L"},
        {"cb:T3", "c:L"},
        {"cb:T4", "a:N"},
        {"cb:T4", "b:N"},
        {"cb:T4", "c:N"}},
       4},
      {"a load fed only over the neutral pole adds to the worst phase",
       {"mcb4p"},
       {{"bulb", "a", 1}, {"bulb", "b", 2}},
       {{"cb:T1", "a:L"}, {"cb:T4", "a:N"}, {"cb:T4", "b:N"}},
       3},
      {"two poles: line and neutral",
       {"mcb2p", "fuse2p"},
       {{"bulb", "a", 1}, {"bulb", "b", 2}},
       {{"cb:L2", "a:L"}, {"cb:N2", "a:N"}, {"cb:N2", "b:N"}},
       3},
  };
  for (const PoleCase& c : cases) {
    for (const char* breaker : c.breakers) {
      SCOPED_TRACE(std::string(c.name) + ": " + breaker);
      BehaviorFixture f({&kBreaker});
      f.circuit.add(breaker, "cb").props["rating"] = 100;
      for (const Load& l : c.loads) {
        CompInstance& comp = f.circuit.add(l.type, l.id);
        // The motor is left without a neutral terminal and so counts as a load without a return.
        if (comp.defId != "mot3ph") f.neutral(std::string(l.id) + ":N");
        f.amps(l.id, l.amps);
      }
      for (const auto& [from, to] : c.wires) f.circuit.wire(from, to);
      // Sums of small whole numbers are exact in a double and unchanged by rounding to two
      // decimals, so plain equality is enough.
      EXPECT_EQ(f.pass().breakerCurrents.at("cb"), c.expected);
    }
  }
}

TEST(BreakerOvercurrent, CurrentStaysFiniteWhenTheLoadsAddUpPastTheDoubleRange) {
  // Motors of absurd power on a 3 V supply draw currents near the largest double: their sum
  // overflows, and the breaker still trips.
  constexpr double kMax = std::numeric_limits<double>::max();
  BehaviorFixture f({&kBreaker});
  f.circuit.add("mcb1p", "cb").state = "on";
  f.circuit.add("bulb", "a");
  f.circuit.add("bulb", "b");
  f.circuit.wire("cb:B", "a:L");
  f.circuit.wire("cb:B", "b:L");
  for (const char* key : {"a:L", "b:L"}) f.live(key, kMax);
  f.neutral("a:N");
  f.neutral("b:N");
  f.amps("a", kMax);
  f.amps("b", kMax);
  const StateDelta d = f.pass();
  // kMax + kMax is infinity in double arithmetic, so the sum has to be limited to kMax, and
  // rounding to two decimals must not push it over again.
  EXPECT_EQ(d.breakerCurrents.at("cb"), kMax);
  EXPECT_EQ(d.states.at("cb"), "trip");
}

struct Part {
  const char* type;
  const char* id;
  // Null keeps the state that add() gave the component.
  const char* state = nullptr;
};

struct SearchCase {
  const char* name;
  const char* breaker;  // the breaker under test, id "cb"
  std::vector<Part> parts;
  std::vector<std::pair<const char*, const char*>> wires;
  double expected;
  // Runs after parts and wires are in place, just before the pass, to set a voltage that the
  // common setup leaves out or to replace one it has set.
  void (*adjust)(BehaviorFixture&) = nullptr;
};

// Every lamp or heater of a case draws the next power of two (1, 2, 4, ...) with its N on
// the neutral, so the breaker current tells exactly which loads were counted.
TEST(BreakerOvercurrent, DownstreamSearch) {
  // With a drawing 1 and b drawing 2, a result of 1 means b was not reached and 3 means both were.
  // In the third row a:N is made live, so b hangs on a live point, yet it is not counted because
  // the search does not cross lamp a. It does go on along the wires at a:L, which is how the
  // parallel heater is found, but not past a terminal on the neutral. A second breaker or a source
  // ends it as well: sub hides b, and src:L hides b although both meet on that terminal.
  const SearchCase cases[] = {
      {"a load on both poles counts once, found over the neutral as well",
       "mcb2p",
       {{"bulb", "a"}},
       {{"cb:L2", "a:L"}, {"cb:N2", "a:N"}},
       1},
      {"a load reached only over the neutral pole counts",
       "mcb2p",
       {{"bulb", "a"}},
       {{"cb:N2", "a:N"}},
       1},
      {"the search never passes through a load, even one that conducts",
       "mcb1p",
       {{"bulb", "a", "on"}, {"bulb", "b"}},
       {{"cb:B", "a:L"}, {"a:N", "b:L"}},
       1,
       [](BehaviorFixture& f) { f.live("a:N", 115); }},
      {"a load terminal on the neutral ends the search there",
       "mcb2p",
       {{"bulb", "a"}, {"bulb", "b"}},
       {{"cb:N2", "a:N"}, {"a:N", "b:N"}},
       1},
      {"parallel loads on one live terminal all count",
       "mcb1p",
       {{"bulb", "a"}, {"heater", "b"}},
       {{"cb:B", "a:L"}, {"a:L", "b:L"}},
       3,
       [](BehaviorFixture& f) { f.live("a:L", 230); }},
      {"the search follows conducting devices and stops at an open one",
       "mcb1p",
       {{"sw1w_1g", "closed", "on"}, {"sw1w_1g", "open", "off"}, {"bulb", "a"}, {"bulb", "b"}},
       {{"cb:B", "closed:L"}, {"closed:SW", "a:L"}, {"cb:B", "open:L"}, {"open:SW", "b:L"}},
       1},
      {"the search stops at a second breaker",
       "mcb1p",
       {{"bulb", "a"}, {"fuse1p", "sub"}, {"bulb", "b"}},
       {{"cb:B", "a:L"}, {"cb:B", "sub:T"}, {"sub:B", "b:L"}},
       1},
      {"the search stops at a source",
       "mcb1p",
       {{"pwr1ph", "src"}, {"bulb", "b"}},
       {{"cb:B", "src:L"}, {"src:L", "b:L"}},
       0},
      {"nothing behind the line side counts", "mcb1p", {{"bulb", "a"}}, {{"cb:T", "a:L"}}, 0},
      {"a wire to a missing component is skipped",
       "mcb1p",
       {{"bulb", "a"}},
       {{"cb:B", "ghost:L"}, {"cb:B", "a:L"}},
       1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    BehaviorFixture f({&kBreaker});
    f.circuit.add(c.breaker, "cb").props["rating"] = 100;
    double draw = 1;
    for (const Part& p : c.parts) {
      CompInstance& comp = f.circuit.add(p.type, p.id);
      if (p.state) comp.state = p.state;
      // Switches, fuses and sources take no number, so the first lamp or heater of a row draws 1 A
      // wherever it stands in the list.
      if (comp.defId != "bulb" && comp.defId != "heater") continue;
      f.neutral(std::string(p.id) + ":N");
      f.amps(p.id, draw);
      draw *= 2;
    }
    for (const auto& [from, to] : c.wires) f.circuit.wire(from, to);
    if (c.adjust) c.adjust(f);
    EXPECT_EQ(f.pass().breakerCurrents.at("cb"), c.expected);
  }
}

TEST(BreakerOvercurrent, LoadWithoutAPowerRecordIsNotCounted) {
  BreakerToLamp f;
  // Being wired and live is not enough: without an amps() call there is no power record, and the
  // search has to take that as no current instead of failing.
  EXPECT_EQ(f.pass().breakerCurrents.at("cb"), 0);
  EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
}

// A motor-protection breaker supplied on L1 to L3.
struct MpcbOnSupply : BehaviorFixture {
  MpcbOnSupply() : BehaviorFixture({&kBreaker}) {
    circuit.add("pwr3ph", "src");
    circuit.add("mpcb", "cb").state = "on";
    // The order matters: the wires end up as L1, L2, L3, and a test below removes the one for L2
    // by its index.
    for (const char* p : {"L1", "L2", "L3"}) {
      circuit.wire(std::string("src:") + p, std::string("cb:") + p);
      live(std::string("cb:") + p, 230);
    }
  }
};

TEST(BreakerOvercurrent, MotorProtectionBreakerTripsWhenAPhaseDrops) {
  MpcbOnSupply f;
  // This pass is needed for more than its check: it stores in _phLive which phases were live, and
  // the next pass can tell a drop only against that record.
  EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
  f.dead("cb:L2");
  const StateDelta d = f.pass();
  EXPECT_THAT(faultTexts(d),
              ElementsAre("err MPCB TRIPPED: Phase failure on L2 \u2014 click Reset to restore"));
  EXPECT_EQ(d.states.at("cb"), "trip");
  EXPECT_EQ(d.breakerCurrents.at("cb"), 0);
  // With the record emptied, a breaker reset while L2 is still dead does not trip again at once; a
  // phase has to be seen live anew before it can drop.
  EXPECT_EQ(f.store.get("cb")["_phLive"], Json::object()) << "forgets what it saw";
}

TEST(BreakerOvercurrent, PhaseNeverSeenLiveCannotDrop) {
  {
    SCOPED_TRACE("L2 never wired");
    MpcbOnSupply f;
    // Index 1 is the wire to L2. The terminal keeps its 230 V from the fixture, so this shows that
    // voltage on an unwired terminal does not count as a phase seen live.
    f.circuit.wires.erase(f.circuit.wires.begin() + 1);
    f.pass();
    f.dead("cb:L2");
    EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
  }
  {
    SCOPED_TRACE("after a reset by hand");
    MpcbOnSupply f;
    f.pass();
    // Stands for the record after a reset: an entry of false must work like a missing one,
    // although the pass before had stored L2 as live.
    f.store.set("cb", "_phLive", Json{{"L1", false}, {"L2", false}, {"L3", false}});
    f.dead("cb:L2");
    EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
  }
  {
    SCOPED_TRACE("a breaker that is off is not watched");
    MpcbOnSupply f;
    f.pass();
    // The phases were recorded while it was on, so the record alone must not cause a trip once the
    // breaker is off.
    f.circuit.comp("cb").state = "off";
    f.dead("cb:L2");
    EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
  }
}

struct RcdCase {
  Json sens;
  Json leakage;
  std::vector<std::string> faults;
  bool trips;
};

TEST(Rcd, TripsWhenLeakageReachesSensitivity) {
  // Reaching the sensitivity is enough to trip, so 30 of 30 does. The warning starts above 80%: 24
  // of 30 is silent, 24.5 warns, and 9 of 10.5 is past 8.4. A sensitivity of 0 falls back to 30,
  // and leakage that is no number causes no fault.
  const RcdCase cases[] = {
      {30, 30, {"err RCD 2P TRIPPED: 30mA \u2265 30mA setpoint"}, true},
      {30, 24.5, {"warn RCD 2P near trip: 24.5mA / 30mA"}, false},
      {30, 24, {}, false},
      {0, 31.25, {"err RCD 2P TRIPPED: 31.3mA \u2265 30mA setpoint"}, true},
      {"100mA", "abc", {}, false},
      {10.5, 9, {"warn RCD 2P near trip: 9mA / 10.5mA"}, false},
  };
  for (const RcdCase& c : cases) {
    SCOPED_TRACE(c.sens.dump() + " / " + c.leakage.dump());
    BehaviorFixture f({&kRcd});
    CompInstance& rcd = f.circuit.add("rcd2p", "r");
    rcd.state = "on";
    rcd.props["sens"] = c.sens;
    rcd.props["leakage"] = c.leakage;
    const StateDelta d = f.pass();
    EXPECT_EQ(faultTexts(d), c.faults);
    EXPECT_EQ(d.states.contains("r"), c.trips);
    // The breaker currents belong to the breaker behaviour; an RCD must not add an entry, even
    // when it trips.
    EXPECT_TRUE(d.breakerCurrents.empty());
  }
}

TEST(Rcd, OnlyAnRcdThatIsOnTrips) {
  BehaviorFixture f({&kRcd});
  // 100 mA would trip this RCD if it were on; being off, it must not even warn.
  f.circuit.add("rcd4p", "off").props["leakage"] = 100;
  f.circuit.add("rcd2p", "tripped").state = "trip";
  f.circuit.comp("tripped").props["leakage"] = 100;
  const StateDelta d = f.pass();
  EXPECT_THAT(faultTexts(d), ElementsAre("err RCD 2P TRIPPED \u2014 residual current"));
  EXPECT_FALSE(d.changedAny());
}

TEST(FaultSweep, ReportsTrippedDevicesButLeavesBreakersToThemselves) {
  BehaviorFixture f({&kSweep});
  f.circuit.add("olr", "o").state = "trip";
  f.circuit.add("mcb1p", "cb").state = "trip";
  f.circuit.add("fuse3p", "fu").state = "trip";
  f.circuit.add("rcd2p", "r").state = "trip";
  f.circuit.add("olr", "fine").state = "normal";
  const StateDelta d = f.pass();
  // The relay gets two lines, the general one and its own. The breaker and the fuse are left out
  // because BreakerOvercurrentBehavior reports them, and a line here would repeat that.
  EXPECT_THAT(faultTexts(d), ElementsAre("err Overload Relay is TRIPPED \u2014 reset to continue",
                                         "err Overload Relay \u2014 overload relay triggered",
                                         "err RCD 2P is TRIPPED \u2014 reset to continue"));
  EXPECT_FALSE(d.changedAny());
}

TEST(ProtectionInTheTick, TrippedDevicesReportInListOrder) {
  testing::CircuitBuilder circuit;
  circuit.add("rcd2p", "r").state = "trip";
  circuit.add("mcb1p", "cb").state = "trip";
  testing::FakeClock clock;
  TransientStore store;
  // An empty solve result will do, since tripped devices are reported from their state. The RCD
  // was added first, yet its lines stand on both sides of the breaker's: messages are ordered by
  // behaviour in the list, not by component.
  const StateDelta d = applyBehaviors(circuit.snapshot(), SolveResult(), clock, store, 0.1);
  EXPECT_THAT(faultTexts(d), ElementsAre("err RCD 2P is TRIPPED \u2014 reset to continue",
                                         "err MCB 1P TRIPPED \u2014 click Reset to restore",
                                         "err RCD 2P TRIPPED \u2014 residual current"));
}

// Two 2 kW heaters on a 16 A breaker, solved for real.
struct HeatersOnBreaker {
  HeatersOnBreaker() {
    circuit.add("pwr1ph", "src");
    circuit.add("mcb1p", "cb").state = "on";
    circuit.wire("src:L", "cb:T");
    for (const char* h : {"h1", "h2"}) {
      CompInstance& heater = circuit.add("heater", h);
      heater.state = "on";
      heater.props["W"] = 2000;
      circuit.wire("cb:B", std::string(h) + ":L");
      circuit.wire(std::string(h) + ":N", "src:N");
    }
  }
  SolveResult tick() { return orchestrator.tick(circuit.snapshot(), clock, store, 0.1).result; }

  // These live across ticks. A trip is written into this circuit through the snapshot, so the next
  // tick starts with the breaker already open.
  testing::CircuitBuilder circuit;
  testing::FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
};

// Picks one component's faults in their reported order, so that faults of other components cannot
// upset an exact comparison.
std::vector<SimFault> faultsOf(const SolveResult& r, std::string_view id) {
  std::vector<SimFault> out;
  for (const SimFault& f : r.faults()) {
    if (f.compId == id) out.push_back(f);
  }
  return out;
}

TEST(ProtectionInTheTick, OverloadedBreakerTripsAndItsLoadsLosePowerAtOnce) {
  HeatersOnBreaker t;
  const SolveResult first = t.tick();
  EXPECT_THAT(
      faultsOf(first, "cb"),
      ElementsAre(SimFault{"cb", "MCB 1P TRIPPED: 18.2A > 16.0A \u2014 click Reset", "err"}));
  // 4000 W at 220 V is 18.1818 A, kept as 18.18 here and shown as 18.2A in the text. The figure
  // that caused the trip stays, although the heaters draw nothing in the result returned.
  EXPECT_DOUBLE_EQ(first.breakerCurrents().at("cb"), 18.18);
  EXPECT_EQ(t.circuit.comp("cb").state, "trip");
  // The result shown is the second solve's: the tripped breaker feeds nothing.
  for (const char* h : {"h1", "h2"}) {
    // A heater without supply may have no record or one of zero; both mean that it is off.
    const CompPower* p = first.compPower().find(h);
    EXPECT_TRUE(p == nullptr || p->amps == 0) << h;
    const NodeV* at = first.nodeV().find(std::string(h) + ":L");
    EXPECT_TRUE(at == nullptr || at->v == 0) << h;
  }

  const SolveResult next = t.tick();
  EXPECT_THAT(faultsOf(next, "cb"),
              ElementsAre(SimFault{"cb", "MCB 1P TRIPPED \u2014 click Reset to restore", "err"}));
  EXPECT_EQ(next.breakerCurrents().at("cb"), 0);
}

TEST(ProtectionInTheTick, BreakerWithinItsRatingReportsTheSolvedCurrent) {
  HeatersOnBreaker t;
  // 80% of 25 A is 20 A, so 18.18 A neither trips nor warns.
  t.circuit.comp("cb").props["rating"] = 25;
  const SolveResult r = t.tick();
  EXPECT_THAT(faultsOf(r, "cb"), IsEmpty());
  EXPECT_DOUBLE_EQ(r.breakerCurrents().at("cb"), 18.18);
  EXPECT_GT(r.compPower().at("h1").amps, 9);
  EXPECT_EQ(t.circuit.comp("cb").state, "on");
}

// A 3-pole breaker from a 3-phase supply, solved for real.
struct ThreePoleBreaker {
  ThreePoleBreaker() {
    circuit.add("pwr3ph", "src");
    circuit.add("mcb3p", "cb").state = "on";
    for (const char* p : {"1", "2", "3"})
      circuit.wire(std::string("src:L") + p, std::string("cb:L") + p);
  }
  SolveResult tick() { return orchestrator.tick(circuit.snapshot(), clock, store, 0.1).result; }

  testing::CircuitBuilder circuit;
  testing::FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
};

TEST(ProtectionInTheTick, BalancedPhasesLoadTheBreakerByOnePhase) {
  ThreePoleBreaker t;
  const char* heaters[] = {"h1", "h2", "h3"};
  for (int p = 0; p < 3; ++p) {
    CompInstance& heater = t.circuit.add("heater", heaters[p]);
    heater.state = "on";
    heater.props["W"] = 2000;
    t.circuit.wire("cb:T" + std::to_string(p + 1), std::string(heaters[p]) + ":L");
    t.circuit.wire(std::string(heaters[p]) + ":N", "src:N");
  }
  const SolveResult r = t.tick();
  const double phase = r.compPower().at("h1").amps;
  // Each phase draws more than a third of the 16 A rating: their sum would trip it.
  ASSERT_GT(phase, 16.0 / 3);
  // Staying under 80% of the rating as well rules out the near-limit warning, which the empty
  // fault list below depends on.
  ASSERT_LT(phase, 0.8 * 16);
  EXPECT_DOUBLE_EQ(r.breakerCurrents().at("cb"), roundTo(phase, 2));
  EXPECT_THAT(faultsOf(r, "cb"), IsEmpty());
  EXPECT_EQ(t.circuit.comp("cb").state, "on");
}

TEST(ProtectionInTheTick, ThreePhaseMotorLoadsTheBreakerByItsLineCurrent) {
  ThreePoleBreaker t;
  // Raised from the default so that the motor's solved current brings neither a trip nor a
  // warning.
  t.circuit.comp("cb").props["rating"] = 32;
  t.circuit.add("mot3ph", "m").state = "on";
  t.circuit.wire("cb:T1", "m:U");
  t.circuit.wire("cb:T2", "m:V");
  t.circuit.wire("cb:T3", "m:W");
  const SolveResult r = t.tick();
  const double line = r.compPower().at("m").amps;
  ASSERT_GT(line, 0);
  // The motor hangs on three poles, but its line current must appear once, not three times.
  EXPECT_DOUBLE_EQ(r.breakerCurrents().at("cb"), roundTo(line, 2));
  EXPECT_THAT(faultsOf(r, "cb"), IsEmpty());
}

}  // namespace
}  // namespace korvane
