/*
 * Checks the energy meter's power reading and running count on small hand-wired circuits. Each
 * load's power is handed in directly instead of being solved, so a test controls exactly what the
 * meter can find. The fixture keeps the circuit and the store from one pass to the next, which
 * lets the count build up, and a test that needs a fresh start has to reset both.
 */
#include "engine/behaviors/energy_meter_behavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

class EnergyMeterTest : public ::testing::Test {
 protected:
  // Runs the behavior once with the given powers. The reading goes straight into the meter's
  // properties, so each pass also checks that no change was requested in the delta.
  void pass(const OrderedMap<CompPower>& power, double dt = 0.1) {
    SolveResultFields f;
    f.compPower = power;
    StateDelta delta;
    EnergyMeterBehavior{}.apply(circuit.snapshot(), SolveResult(std::move(f)), delta, clock, store,
                                dt);
    EXPECT_FALSE(delta.changedAny());
  }
  double prop(const char* key) { return circuit.comp("m").props.value(key, -1.0); }

  testing::CircuitBuilder circuit;
  testing::FakeClock clock;
  TransientStore store;
};

TEST_F(EnergyMeterTest, CountsAHeaterThroughABreaker) {
  circuit.add("em1ph", "m");
  circuit.add("mcb1p", "b").state = "on";
  circuit.add("heater", "h");
  circuit.wire("m:Lo", "b:T");
  circuit.wire("b:B", "h:L");
  circuit.wire("h:N", "m:No");
  const OrderedMap<CompPower> power{{"h", CompPower{1.0, 4.55, 220}}};
  // 3600 passes of 1000 W add 3600 * 1000 / 3.6e7 = 0.1. The sum gathers rounding errors on the
  // way, hence the tolerance below.
  for (int i = 0; i < 3600; ++i) pass(power);
  EXPECT_EQ(prop("_W"), 1000);
  EXPECT_NEAR(prop("_kWh"), 0.1, 1e-9);
  EXPECT_EQ(store.get("m")["_W"], 1000.0);
  EXPECT_NEAR(store.get("m")["_kWh"].get<double>(), 0.1, 1e-9);

  pass(power, 0);  // a re-solve pass after an edit counts as one more pass
  EXPECT_NEAR(prop("_kWh"), 0.1 + 1000 / 3.6e7, 1e-12);

  pass({});  // the loads stop: power falls to 0, the count stays
  EXPECT_EQ(prop("_W"), 0);
  EXPECT_NEAR(prop("_kWh"), 0.1 + 1000 / 3.6e7, 1e-12);
}

TEST_F(EnergyMeterTest, EachPassAddsTheWattsOverThirtySixMillion) {
  circuit.add("em1ph", "m").props.erase("_kWh");
  circuit.add("heater", "h");
  circuit.wire("m:Lo", "h:L");
  double expected = 0;
  for (const double kw : {1.0, 1.0, 1.5, 0.0123}) {
    SCOPED_TRACE(kw);
    pass({{"h", CompPower{kw, 1, 230}}});
    // Uses the same operations in the same order as the exact comparison needs; dividing a total
    // at the end could differ in the last bit.
    expected += kw * 1000 / 3.6e7;
    EXPECT_EQ(prop("_kWh"), expected) << "exactly, to the last bit";
  }
}

TEST_F(EnergyMeterTest, OpenBreakerSourcesAndRepeatsAreNotCounted) {
  circuit.add("em3ph", "m");
  circuit.add("mcb1p", "open");  // catalogue state "off": blocks the search
  circuit.add("heater", "h1");
  circuit.add("heater", "h2");
  circuit.add("pwr1ph", "s");
  circuit.wire("m:L1o", "h1:L");
  circuit.wire("m:L2o", "h1:N");  // the same load from a second outgoing terminal
  circuit.wire("m:L3o", "open:T");
  circuit.wire("open:B", "h2:L");
  circuit.wire("m:L3o", "s:L");  // a source ends the search
  const OrderedMap<CompPower> power{{"h1", CompPower{0.5, 2, 220}},
                                    {"h2", CompPower{2.0, 9, 220}},
                                    {"s", CompPower{9.0, 9, 220}}};
  pass(power);
  // Each wrong path would show in the sum: h1 counted twice gives 1000, h2 behind the open breaker
  // 2500, and the source 9500.
  EXPECT_EQ(prop("_W"), 500);
}

TEST_F(EnergyMeterTest, NothingDownstreamReportsZeroAndAMissingCountStartsAtZero) {
  circuit.add("em1ph", "m").props = Json::object();  // as loaded: no run-time keys
  circuit.add("heater", "h");
  circuit.wire("h:L", "m:L");  // upstream only
  pass({{"h", CompPower{1.0, 4.55, 220}}});
  EXPECT_EQ(prop("_W"), 0);
  // With nothing to add, the pass writes the power but does not create the count.
  EXPECT_FALSE(circuit.comp("m").props.contains("_kWh"));
}

TEST_F(EnergyMeterTest, WattsPastTheDoubleRangeStayFinite) {
  // Loads whose kilowatts overflow as watts: one way they add to infinity, both ways to NaN.
  constexpr double kMax = std::numeric_limits<double>::max();
  const struct {
    double second;
    double watts;
  } cases[] = {{kMax, kMax}, {-kMax, 0}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.second);
    // Both are reset so that the first case's huge count does not carry over into the second.
    circuit = {};
    store.clear();
    circuit.add("em1ph", "m");
    circuit.add("heater", "a");
    circuit.add("heater", "b");
    circuit.wire("m:Lo", "a:L");
    circuit.wire("m:Lo", "b:L");
    pass({{"a", CompPower{kMax, 1, 230}}, {"b", CompPower{tc.second, 1, 230}}});
    EXPECT_EQ(prop("_W"), tc.watts);
    EXPECT_EQ(store.get("m")["_W"], tc.watts);
    EXPECT_TRUE(std::isfinite(prop("_kWh")));
  }
}

}  // namespace
}  // namespace korvane
