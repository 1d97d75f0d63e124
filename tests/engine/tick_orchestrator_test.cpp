/*
 * Tests one engine tick from its parts up to the whole pipeline. A tick solves the circuit, runs
 * the behaviours in list order while they collect requests in a shared delta, writes the requested
 * states and flags into the components, and solves once more only if something was requested.
 * Faults and breaker currents from the delta are attached to the result without causing that
 * second solve. The pipeline tests replace the solve with a fixed result and mostly use scripted
 * behaviours, so solve counts, order and shared data can be checked exactly.
 */
#include "engine/tick_orchestrator.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

// The order matters because a behaviour can see the pending requests of those before it; moving an
// entry can change what a tick does.
TEST(BehaviorList, TwentyFourInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const Behavior* b : behaviorList()) names.emplace_back(b->name());
  const std::vector<std::string> expected = {"CoilBehavior",          "SsrBehavior",
                                             "AutoRelayBehavior",     "OnDelayTimerBehavior",
                                             "OffDelayTimerBehavior", "CyclicTimerBehavior",
                                             "ImpulseTimerBehavior",  "TimeSwitchBehavior",
                                             "FaultSweepBehavior",    "BreakerOvercurrentBehavior",
                                             "OvuvBehavior",          "PhaseFailBehavior",
                                             "RcdBehavior",           "SensorTripBehavior",
                                             "TempCtrlBehavior",      "ThermostatBehavior",
                                             "EnergyMeterBehavior",   "PsuBehavior",
                                             "AtsBehavior",           "LoadStateBehavior",
                                             "TowerLightBehavior",    "FlStarterBehavior",
                                             "FluoroBehavior",        "ContAuxBehavior"};
  EXPECT_EQ(names, expected);
}

TEST(StateDelta, RequestsKeepFirstPlaceAndLaterValue) {
  StateDelta d;
  EXPECT_FALSE(d.changedAny());
  d.faults.push_back({"1", "x", "warn"});
  d.breakerCurrents.set("1", 3);
  EXPECT_FALSE(d.changedAny()) << "faults and currents never count as changes";
  d.setState("2", "on");
  d.setEnergized("3", true);
  // Replaces the value of the first request for the same id but keeps its place, so changed still
  // lists 2 before 3.
  d.setState("2", "trip");
  EXPECT_TRUE(d.changedAny());
  EXPECT_EQ(d.states.keys(), std::vector<std::string>{"2"});
  EXPECT_EQ(d.states.at("2"), "trip");
  EXPECT_EQ(d.changed.keys(), (std::vector<std::string>{"2", "3"}));
}

TEST(TransientStore, GetCreatesAndClearDrops) {
  TransientStore store;
  // Asked before get, because get creates an empty map for an id it does not know.
  EXPECT_FALSE(store.has("1"));
  EXPECT_TRUE(store.get("1").empty());
  store.set("1", "elapsed", 0.5);
  EXPECT_EQ(store.get("1")["elapsed"], 0.5);
  store.clear();
  EXPECT_FALSE(store.has("1"));
}

TEST(TransientStore, AMapStaysValidWhileOthersAreCreated) {
  TransientStore store;
  // Holds a reference while 198 more maps are created. Storage that moves its values as it grows
  // would leave this reference dangling, and the write below would be lost or worse.
  Json& first = store.get("1");
  for (int i = 2; i < 200; ++i) store.get(std::to_string(i));
  first["kept"] = true;
  EXPECT_EQ(store.get("1")["kept"], true);
}

TEST(WriteBack, StatesBeforeEnergizedAndLaterDuplicateWins) {
  testing::CircuitBuilder b;
  b.add("cont_std", "1");
  b.add("cont_std", "1");  // duplicate id: the later one takes the writes
  StateDelta d;
  d.setEnergized("1", true);
  d.setState("1", "on");
  // A request for an id that no component has must be passed over without an exception.
  d.setState("missing", "on");
  writeBack(b.snapshot(), d);
  EXPECT_FALSE(b.comps[0].energized);
  EXPECT_TRUE(b.comps[1].energized);
  EXPECT_EQ(b.comps[1].state, "on");
}

// ---- The pipeline, driven by a fake solve and behaviours of the test's own ----

using testing::CircuitBuilder;
using testing::FakeClock;

// A behaviour whose work is a callable supplied by the test. The script gets the snapshot, the
// delta and the time step; the solve result, clock and store are not handed on. Since apply is
// const, scripts that record something do so through captured references.
class ScriptedBehavior final : public Behavior {
 public:
  using Script = std::function<void(const Snapshot&, StateDelta&, double dt)>;
  explicit ScriptedBehavior(Script script) : script_(std::move(script)) {}
  std::string_view name() const override { return "ScriptedBehavior"; }
  void apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta, const Clock&,
             TransientStore&, double dt) const override {
    script_(snapshot, delta, dt);
  }

 private:
  Script script_;
};

// A solve that hands out one fixed result and records the state word of component "1" it saw.
struct FakeSolve {
  // Copies of a SolveResult share their maps, so the tests can compare the address of nodeV to
  // tell whether a tick passed this result on or built its values anew.
  SolveResult result{SolveResultFields{.nodeV = {{"1:A1", NodeV{230}}}}};
  std::vector<std::string> statesSeen;
  TickOrchestrator::SolveFn fn() {
    // The function captures this, so the FakeSolve must stay in place and outlive the orchestrator
    // that calls it.
    return [this](const Snapshot& s) {
      statesSeen.push_back(s.comps.empty() ? "" : s.comps[0].state);
      return result;
    };
  }
};

// One script together with the number of solves a single tick must take with it.
struct PipelineCase {
  const char* name;
  ScriptedBehavior::Script script;
  long long solves;
};

TEST(TickOrchestrator, SecondSolveOnlyForRequestedChanges) {
  // What counts is that something was requested, not whether it has an effect: a missing id, a
  // value equal to the present one and a bare mark each lead to a second solve.
  const PipelineCase cases[] = {
      {"nothing", [](const Snapshot&, StateDelta&, double) {}, 1},
      {"faults and currents only",
       [](const Snapshot&, StateDelta& d, double) {
         d.faults.push_back({"1", "x", "err"});
         d.breakerCurrents.set("1", 5);
       },
       1},
      {"state for a missing id",
       [](const Snapshot&, StateDelta& d, double) { d.setState("9", "on"); }, 2},
      {"state equal to the present one",
       [](const Snapshot& s, StateDelta& d, double) { d.setState("1", s.comps[0].state); }, 2},
      {"energized equal to the present flag",
       [](const Snapshot&, StateDelta& d, double) { d.setEnergized("1", false); }, 2},
      {"a changed mark alone", [](const Snapshot&, StateDelta& d, double) { d.markChanged("1"); },
       2},
  };
  for (const PipelineCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    CircuitBuilder b;
    b.add("cont_std", "1");
    FakeSolve solve;
    const ScriptedBehavior behavior(tc.script);
    // The orchestrator is given the address of the behaviour, so the behaviour is declared first
    // and lives longer.
    TickOrchestrator orchestrator(solve.fn(), {&behavior});
    FakeClock clock;
    TransientStore store;
    orchestrator.tick(b.snapshot(), clock, store, 0.1);
    EXPECT_EQ(orchestrator.solveCount(), tc.solves);
    // The count runs on over the orchestrator's life, so after two ticks it is 2 or 4. The script
    // repeats its request, and the second tick therefore solves as often as the first.
    orchestrator.tick(b.snapshot(), clock, store, 0.1);
    EXPECT_EQ(orchestrator.solveCount(), 2 * tc.solves) << "never a third solve in a tick";
  }
}

TEST(TickOrchestrator, AttachesFaultsAndCurrentsOnlyWhenThereAreAny) {
  CircuitBuilder b;
  b.add("cont_std", "1");
  FakeSolve solve;
  FakeClock clock;
  TransientStore store;

  const ScriptedBehavior quiet([](const Snapshot&, StateDelta&, double) {});
  TickOrchestrator plain(solve.fn(), {&quiet});
  const TickResult same = plain.tick(b.snapshot(), clock, store, 0.1);
  // The same address shows that a tick with nothing to attach returns the solve's result without
  // rebuilding its maps.
  EXPECT_EQ(&same.result.nodeV(), &solve.result.nodeV()) << "the solve's own result";
  EXPECT_EQ(&same.result.faults(), &solve.result.faults());

  const ScriptedBehavior first([](const Snapshot&, StateDelta& d, double) {
    d.faults.push_back({"1", "first", "warn"});
  });
  const ScriptedBehavior second([](const Snapshot&, StateDelta& d, double) {
    d.faults.push_back({"2", "second", "err"});
  });
  // Both behaviours add to one delta, so the faults come out in the order of this list.
  TickOrchestrator faulty(solve.fn(), {&first, &second});
  const TickResult withFaults = faulty.tick(b.snapshot(), clock, store, 0.1);
  EXPECT_EQ(faulty.solveCount(), 1);
  ASSERT_EQ(withFaults.result.faults().size(), 2u);
  EXPECT_EQ(withFaults.result.faults()[0].message, "first");
  EXPECT_EQ(withFaults.result.faults()[1].message, "second");
  EXPECT_EQ(&withFaults.result.nodeV(), &solve.result.nodeV()) << "other fields unchanged";

  const ScriptedBehavior current(
      [](const Snapshot&, StateDelta& d, double) { d.breakerCurrents.set("q1", 12.5); });
  // Currents alone are enough to attach to the result, and the faults stay empty.
  TickOrchestrator metered(solve.fn(), {&current});
  const TickResult withCurrents = metered.tick(b.snapshot(), clock, store, 0.1);
  EXPECT_TRUE(withCurrents.result.faults().empty());
  EXPECT_EQ(withCurrents.result.breakerCurrents().at("q1"), 12.5);
  EXPECT_TRUE(solve.result.breakerCurrents().empty()) << "the solve's result is not touched";
}

TEST(TickOrchestrator, WritesTheLaterRequestStatesAndFlagsBeforeTheSecondSolve) {
  CircuitBuilder b;
  b.add("cont_std", "1");
  FakeSolve solve;
  std::vector<std::string> order;
  const ScriptedBehavior early([&](const Snapshot& s, StateDelta& d, double dt) {
    order.push_back("early dt=" + std::to_string(dt));
    // This flag is not requested again later, so it must survive although the state requested
    // beside it is replaced.
    d.setEnergized("1", true);
    d.setState("1", "tripped");
  });
  // Runs second on the same delta. It reads the pending state through stateOf, while the component
  // in the snapshot still holds the old one.
  const ScriptedBehavior late([&](const Snapshot& s, StateDelta& d, double dt) {
    order.push_back("late dt=" + std::to_string(dt));
    EXPECT_EQ(d.stateOf(s.comps[0]), "tripped") << "a later behaviour sees pending requests";
    EXPECT_EQ(s.comps[0].state, "off") << "nothing is written during the pass";
    d.setState("1", "on");
  });
  TickOrchestrator orchestrator(solve.fn(), {&early, &late});
  FakeClock clock;
  TransientStore store;
  // A step of 0 must reach the behaviours unchanged; to_string writes it with six decimals, hence
  // the zeros in the expected texts.
  orchestrator.tick(b.snapshot(), clock, store, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"early dt=0.000000", "late dt=0.000000"}));
  // The first solve sees the old state and the second the final one. The state tripped reaches
  // neither, because requests are merged in the delta before anything is written.
  EXPECT_EQ(solve.statesSeen, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(b.comps[0].state, "on");
  EXPECT_TRUE(b.comps[0].energized);
}

TEST(TickOrchestrator, ProductListRunsOnceWithTimeStepZero) {
  CircuitBuilder b;
  FakeSolve solve;
  // No list is passed, so the orchestrator runs its default behaviours, here over a circuit
  // without components.
  TickOrchestrator orchestrator(solve.fn());
  FakeClock clock;
  TransientStore store;
  const TickResult r = orchestrator.tick(b.snapshot(), clock, store, 0);
  EXPECT_EQ(orchestrator.solveCount(), 1) << "an empty circuit requests nothing";
  EXPECT_EQ(&r.result.nodeV(), &solve.result.nodeV());
}

}  // namespace
}  // namespace korvane
