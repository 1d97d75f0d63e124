// Timed devices in whole circuits: the real solve, the full behaviour list, ticks of 0.1 s.
#include <gtest/gtest.h>

#include "engine/tick_orchestrator.h"
#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

class TimedCircuitTest : public ::testing::Test {
 protected:
  SolveResult tick(double dt = 0.1) {
    return orchestrator.tick(b.snapshot(), clock, store, dt).result;
  }
  bool lit(const SolveResult& r, const char* id) { return r.compPower().contains(id); }

  testing::CircuitBuilder b;
  testing::FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
};

// A start button triggers an on-delay timer whose output contact feeds a lamp.
TEST_F(TimedCircuitTest, OnDelayTimerLightsItsLampAfterTheDelay) {
  b.add("pwr1ph", "P");
  b.add("timer_on", "T").props["timeS"] = 1;
  b.add("pb_grn", "B");
  b.add("bulb", "L");
  b.wire("P:L", "T:A1");
  b.wire("T:A2", "P:N");
  b.wire("P:L", "B:13");
  b.wire("B:14", "T:TR");
  b.wire("P:L", "T:COM");
  b.wire("T:NO", "L:L");
  b.wire("L:N", "P:N");
  EXPECT_FALSE(lit(tick(0), "L"));

  b.comp("B").state = "on";
  tick(0);  // the re-solve after the press starts the countdown without counting
  EXPECT_EQ(b.comp("T").props["_timerRunning"], true);
  // One timed tick more than a start on a timed tick; the request re-solves its own tick.
  for (int i = 1; i < 12; ++i) ASSERT_FALSE(lit(tick(), "L")) << "tick " << i;
  EXPECT_TRUE(lit(tick(), "L"));
  EXPECT_EQ(b.comp("T").state, "on");
  EXPECT_TRUE(b.comp("T").props["_timerRemain"].is_null());

  b.comp("P").state = "off";
  EXPECT_FALSE(lit(tick(), "L"));
  EXPECT_FALSE(b.comp("T").energized);
}

TEST_F(TimedCircuitTest, FluorescentFittingStrikesAfterItsStarterCycle) {
  b.add("pwr1ph", "P");
  b.add("i_ballast", "Q");
  b.add("fluoro", "F");
  b.add("fl_starter", "S");
  b.wire("P:L", "Q:L");
  b.wire("Q:T", "F:L");
  b.wire("F:N", "P:N");
  b.wire("F:L", "S:S1");
  b.wire("S:S2", "F:N");
  for (int i = 0; i < 13; ++i) {
    const SolveResult r = tick();
    ASSERT_FALSE(lit(r, "F")) << "tick " << i;
    EXPECT_EQ(b.comp("F").props["_flicker"], true) << "tick " << i;
  }
  const SolveResult struck = tick();
  EXPECT_TRUE(lit(struck, "F")) << "the strike re-solves its own tick";
  EXPECT_EQ(b.comp("F").state, "on");
  EXPECT_EQ(b.comp("S").props["_stPhase"], "done");
  EXPECT_FALSE(b.comp("S").energized);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(lit(tick(), "F"));
}

TEST_F(TimedCircuitTest, TimeSwitchFeedsItsLampInsideTheWindow) {
  b.add("pwr1ph", "P");
  b.add("timer_tsw", "W");
  b.add("bulb", "L");
  b.wire("P:L", "W:COM");
  b.wire("W:NO", "L:L");
  b.wire("L:N", "P:N");
  clock.setTimeOfDay(17, 59);
  EXPECT_FALSE(lit(tick(0), "L"));
  clock.setTimeOfDay(18, 0);
  EXPECT_TRUE(lit(tick(), "L"));
  clock.setTimeOfDay(6, 0);
  EXPECT_FALSE(lit(tick(), "L"));
}

}  // namespace
}  // namespace korvane
