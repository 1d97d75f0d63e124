/*
 * Drives the simulation controller by hand and checks what it solves, publishes, records for undo
 * and marks dirty. The usual path is an edit or a timer tick that calls the fake driver, takes
 * over its answer and publishes a new scene; the driver logs the time step of each call and the
 * fake clock decides when timers fire. The tests read results either from the live circuit or from
 * the published scene, and the two can differ until the next publish. Private state such as undo
 * depth, the transient store and the countdown is reached through Access. Order matters in many
 * tests: markClean has to follow the set-up edits, or a later dirty check would see their mark.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "state/sim_controller_fixture.h"

namespace korvane {

namespace {

using namespace korvane::testing;

// ---- run, tick, stop ------------------------------------------------------------------------

TEST_F(SimControllerTest, RunTicksAtOnceWithNoTimeThenEveryHundredMilliseconds) {
  // The first tick happens inside run() itself with a step of 0, so the circuit is solved and
  // shown as running before any time has passed.
  sim->run();
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0}));
  EXPECT_TRUE(sim->notifier().scene().running);

  timers.advance(99);
  EXPECT_EQ(driver->calls.size(), 1u);
  // 99 + 201 makes 300 ms on the clock, so the ticks due at 100, 200 and 300 all fire within this
  // one advance. Each passes its own 0.1 s to the driver; they are not merged into one step of
  // 0.3.
  timers.advance(201);
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.1, 0.1, 0.1}));
}

TEST_F(SimControllerTest, ATickGateRunsEachDueTickWhenItAllowsAndNeverOnePastItsRun) {
  // The gate holds what it is handed, as the canvas does until its next frame: the solve, and
  // from within it the publishing of its result.
  std::vector<std::function<void()>> held;
  // Each due tick hands over two pieces in turn. The solve is handed over when the timer fires,
  // and the publish only once that solve has run, so the indexes into held depend on the order in
  // which the test runs the pieces.
  sim->setTickGate([&](std::function<void()> piece) { held.push_back(std::move(piece)); });
  sim->run();
  timers.advance(200);
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0})) << "the first tick of a run is not held";
  ASSERT_EQ(held.size(), 2u);
  int published = 0;
  const auto sub = sim->notifier().addListener([&] { ++published; });
  // held[0] and held[1] are the solves due at 100 and 200 ms. Running the first adds its publish
  // as held[2]; held[1] is left waiting on purpose, to be tried after its run has ended.
  held[0]();
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.1}));
  EXPECT_EQ(published, 0) << "solved, not published yet";
  ASSERT_EQ(held.size(), 3u);
  held[2]();
  EXPECT_EQ(published, 1);

  // Held past the end of its run, or past a new run, neither piece runs.
  timers.advance(100);
  ASSERT_EQ(held.size(), 4u);
  held[3]();
  ASSERT_EQ(held.size(), 5u);
  sim->stop();
  published = 0;
  // held[1] is a solve and held[4] a publish, both from the stopped run. They are tried while
  // stopped and again after a new run has begun, because a check that asked only whether the
  // controller is running would let them through the second time.
  held[1]();
  held[4]();
  sim->run();
  held[1]();
  held[4]();
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.1, 0.1, 0.0}));
  EXPECT_EQ(published, 1) << "the new run's first tick alone";
  timers.advance(100);
  ASSERT_EQ(held.size(), 6u);
  held[5]();
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.1, 0.1, 0.0, 0.1}));

  // A controller gone before the pieces it handed out.
  timers.advance(100);
  // This runs the waiting solve, which puts its publish at the back of held. The next advance adds
  // one more solve, so the test ends up with one orphan of each kind.
  held.back()();
  const std::function<void()> orphanPublish = held.back();
  timers.advance(100);
  const std::function<void()> orphan = held.back();
  held.clear();
  sim.reset();
  // Both pieces outlive the controller here, so each must find out that it is gone before it
  // touches any of its state. The test passes by getting to its end.
  orphan();
  orphanPublish();
}

TEST_F(SimControllerTest, RunWhileRunningKeepsTheTimerAndTheTransientStore) {
  sim->run();
  Access::store(*sim).set("k1", "_x", 1);
  // The count of pending timers shows that the second run() adds no timer, and the two driver
  // calls at the end show that the timer in place still fires at its old pace.
  const int timersBefore = timers.pendingCount();

  sim->run();

  EXPECT_EQ(timers.pendingCount(), timersBefore);
  EXPECT_EQ(driver->calls.size(), 1u) << "no second tick";
  EXPECT_TRUE(Access::store(*sim).has("k1"));
  timers.advance(100);
  EXPECT_EQ(driver->calls.size(), 2u) << "one timer, one tick each 100 ms";
}

TEST_F(SimControllerTest, ANewRunStartsWithAnEmptyTransientStoreAndNoCountdown) {
  sim->run();
  // The entry is left over from the first run, and the countdown is started while stopped, so it
  // is the second run() that has to clear both.
  Access::store(*sim).set("k1", "_x", 1);
  sim->stop();
  Access::startCountdown(*sim, timers);

  sim->run();

  EXPECT_FALSE(Access::store(*sim).has("k1"));
  EXPECT_FALSE(Access::countingDown(*sim));
}

TEST_F(SimControllerTest, ATickAskedForDuringAPublishIsDropped) {
  sim->run();
  int nested = 0;
  // The listener is added after run(), so the first publish it hears is that of the tick at 100
  // ms. It asks for a tick while that one is still in progress; the request is dropped and not
  // queued, which leaves two driver calls in all.
  auto sub = sim->notifier().addListener([&] {
    ++nested;
    sim->simUpdate();  // would recurse without end if ticks nested
  });

  timers.advance(100);

  EXPECT_EQ(driver->calls.size(), 2u);
  EXPECT_EQ(nested, 1);
}

TEST_F(SimControllerTest, EditsWhileStoppedRepublishWithoutSolving) {
  add("bulb");
  // While stopped an edit still publishes, so the view follows it, but the driver is not called.
  EXPECT_TRUE(driver->calls.empty());
  EXPECT_EQ(published, 1);
  EXPECT_EQ(sim->notifier().scene().components.size(), 1u);
}

TEST_F(SimControllerTest, EditsWhileRunningSolveWithNoTime) {
  sim->run();
  add("bulb");
  // The second 0.0 is the edit's own solve. It takes no simulated time, so editing during a run
  // does not push timed behaviour forward; only timer ticks do that.
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.0}));
}

TEST_F(SimControllerTest, MotorRotationsAreCopiedIntoTheFirstComponentWithTheId) {
  const std::string fwd = add("mot3ph");
  const std::string none = add("mot3ph");
  driver->answer.motorRotation.set(fwd, std::string("FWD"));
  driver->answer.motorRotation.set(none, std::nullopt);
  // The answer may name an id the circuit does not have. That entry is passed over and the others
  // still take effect.
  driver->answer.motorRotation.set("no-such-motor", std::string("REV"));

  sim->run();

  EXPECT_EQ(prop(fwd, "rotation"), "FWD");
  ASSERT_TRUE(comp(none).props.contains("rotation")) << "a null entry is stored as null";
  EXPECT_TRUE(prop(none, "rotation").is_null());
  EXPECT_EQ(sim->notifier().scene().components[0].props.at("rotation"), "FWD");
}

TEST_F(SimControllerTest, ASolenoidMovesOnlyOnTimedTicksUpToItsTarget) {
  const std::string sol = add("sol_ac");
  const std::string idle = add("sol_dc");  // never switched: no motion key, no motion
  // Switching the state starts the motion at 0. Ticks then add their step in milliseconds until
  // the target for that direction is reached: 150 to go on, 200 to go off.
  sim->circuit().setComponentState(sol, "on");
  ASSERT_EQ(prop(sol, "_solElapsedMs"), 0.0);

  sim->run();
  EXPECT_EQ(prop(sol, "_solElapsedMs"), 0.0) << "the tick of no time leaves it";
  std::vector<double> seen;
  for (int i = 0; i < 3; ++i) {
    timers.advance(100);
    seen.push_back(prop(sol, "_solElapsedMs").get<double>());
  }
  // Three ticks of 100 ms towards 150 give 100, then 200 held to 150, then 150 again. Going off,
  // the count starts over from 0 and gives 100, 200, 200.
  EXPECT_EQ(seen, (std::vector<double>{100, 150, 150}));

  sim->circuit().setComponentState(sol, "off");
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    timers.advance(100);
    seen.push_back(prop(sol, "_solElapsedMs").get<double>());
  }
  EXPECT_EQ(seen, (std::vector<double>{100, 200, 200}));
  // The count must stay a floating-point number even when it is whole, since a comparison by value
  // alone would not notice a change to an integer.
  EXPECT_TRUE(prop(sol, "_solElapsedMs").is_number_float());
  EXPECT_FALSE(comp(idle).props.contains("_solElapsedMs"));
}

TEST_F(SimControllerTest, ASolenoidWithANullMotionOrNoDirectionFlagFollowsItsState) {
  const std::string sol = add("sol_dc");
  comp(sol).props["_solElapsedMs"] = nullptr;  // counts as 0
  comp(sol).state = "off";                     // no "_solToOn": moving to off, 200 ms
  sim->run();
  // Three ticks are due. Two of them reach the 200 ms target from the null that counts as 0, and
  // the third must leave the value there.
  timers.advance(300);
  EXPECT_EQ(prop(sol, "_solElapsedMs"), 200.0);
}

TEST_F(SimControllerTest, StopPutsDrivenAndEnergizedDevicesAndLiveReadingsToRest) {
  const std::string supply = add("pwr1ph");  // not a driven type, but energized
  const std::string contactor = add("cont_std");
  const std::string meter = add("ammeter");
  const std::string energy = add("em1ph");
  const std::string starter = add("fl_starter");
  const std::string tower = add("tower_l");
  const std::string timer = add("timer_on");
  const std::string sol = add("sol_ac");
  sim->circuit().setComponentState(sol, "on");
  sim->run();
  timers.advance(100);
  // These values are written straight into the circuit after the last tick, so no solve can
  // replace them before stop() is called. What changes afterwards is the work of stop() alone.
  comp(supply).energized = true;
  comp(supply).state = "on";
  comp(contactor).state = "on";
  comp(meter).props["_measI"] = 12.5;
  comp(energy).props["_kWh"] = 3.25;
  comp(starter).props["_stPhase"] = "glow";
  comp(starter).props["_stCycles"] = 4;
  comp(tower).props["_lamps"] = Json{{"R", true}, {"Y", false}, {"G", true}};
  comp(timer).props["_timerRunning"] = true;
  comp(timer).props["_timerRemain"] = 2.5;
  sim->pushHistory();
  // Clean flag and undo depth are fixed here so that the test can show stop() is not an edit: it
  // resets devices without marking the document dirty or adding an undo entry.
  markClean();
  const std::size_t undoBefore = Access::undoDepth(*sim);

  sim->stop();

  for (const std::string& id : {supply, contactor, sol}) {
    EXPECT_FALSE(comp(id).energized) << id;
    EXPECT_EQ(comp(id).state, "off") << id;
  }
  // stop() sets the state to off but keeps the 100 ms already counted. Setting the state through
  // the circuit, as done before the run, would have put the count back to 0.
  EXPECT_EQ(prop(sol, "_solElapsedMs"), 100.0) << "the motion is not restarted";
  EXPECT_EQ(prop(meter, "_measI"), 0);
  // The energy total is an accumulated value, not a live reading, so it outlasts the stop while
  // the measured current goes back to 0.
  EXPECT_EQ(prop(energy, "_kWh"), 3.25);
  // The key must still be there with a null value; a stop that erased it would fail here.
  ASSERT_TRUE(comp(starter).props.contains("_stPhase"));
  EXPECT_TRUE(prop(starter, "_stPhase").is_null());
  EXPECT_EQ(prop(starter, "_stCycles"), 0);
  EXPECT_EQ(prop(tower, "_lamps"), (Json{{"R", false}, {"Y", false}, {"G", false}}));
  EXPECT_EQ(prop(timer, "_timerRunning"), false);
  EXPECT_TRUE(prop(timer, "_timerRemain").is_null());

  const Scene& scene = sim->notifier().scene();
  EXPECT_FALSE(scene.running);
  EXPECT_TRUE(scene.result.nodeV().empty());
  EXPECT_TRUE(scene.result.motorRotation().empty());
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), undoBefore);
  EXPECT_EQ(timers.pendingCount(), 0);

  const std::size_t solves = driver->calls.size();
  comp(meter).props["_measI"] = 7;
  sim->stop();  // while stopped: the same resets again
  EXPECT_EQ(prop(meter, "_measI"), 0);
  EXPECT_EQ(driver->calls.size(), solves);
}

TEST_F(SimControllerTest, AFailingTimerTickIsReportedOncePerMessageAndTheTimerGoesOn) {
  std::vector<QString> reports;
  ErrorHooks::setHandler([&](std::exception_ptr e) { reports.push_back(describeException(e)); });
  sim->run();
  QString message = "solve failed";
  // The lambda reads message by reference, so assigning a new text further down changes what the
  // later ticks throw without installing another handler.
  driver->during = [&] { throw std::runtime_error(message.toStdString()); };

  timers.advance(1000);
  EXPECT_EQ(reports, (std::vector<QString>{"solve failed"}));
  // One solve from run() and ten failing timer ticks make 11 calls, yet the same text is reported
  // once.
  EXPECT_EQ(driver->calls.size(), 11u) << "the timer keeps trying";

  message = "another fault";
  timers.advance(300);
  EXPECT_EQ(reports.size(), 2u);

  sim->stop();
  // The fault is lifted so that the first tick of the new run succeeds, then put back for the
  // timer tick. That tick throws a text already reported in the previous run, and its being
  // reported again shows that the memory of reported texts belongs to one run.
  driver->during = nullptr;
  sim->run();
  driver->during = [&] { throw std::runtime_error(message.toStdString()); };
  timers.advance(100);
  EXPECT_EQ(reports.size(), 3u) << "a new run reports afresh";

  // A listener failing while a gated tick publishes its result: reported the same way.
  sim->stop();
  driver->during = nullptr;
  // This gate runs each piece at once, so the publish runs nested inside the solve piece. An
  // exception from a listener must still end up in the error handler and must not stop the timer.
  sim->setTickGate([](std::function<void()> piece) { piece(); });
  sim->run();
  const auto failing =
      sim->notifier().addListener([] { throw std::runtime_error("listener failed"); });
  timers.advance(300);
  EXPECT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports.back(), "listener failed");
  EXPECT_EQ(driver->calls.size(), 11u + 3 + 1 + 1 + 1 + 3) << "the timer keeps going";
}

TEST_F(SimControllerTest, AFailingEditTickReachesTheEditAndFreesTheNextTick) {
  sim->run();
  const int before = published;
  driver->during = [] { throw std::runtime_error("bad circuit"); };
  // A tick caused by an edit throws to the caller of the edit, unlike a timer tick, whose error
  // goes to the handler.
  EXPECT_THROW(add("bulb"), std::runtime_error);
  EXPECT_EQ(published, before) << "no scene for a failed tick";

  driver->during = nullptr;
  // A tick in progress blocks others, so that block has to be lifted when the tick ends by an
  // exception. If it were not, this call would be dropped and nothing would be published.
  sim->simUpdate();
  EXPECT_EQ(published, before + 1);
}

// ---- dirty flag, name flash, dispose ---------------------------------------------------------

TEST_F(SimControllerTest, TheDirtyFlagIsSetOnTheControllerThenItsNotifierThenTheSession) {
  std::vector<std::pair<bool, bool>> seen;  // isDirty, simIsDirty as dirtyNotifier fires
  auto sub = sim->dirtyNotifier().addListener(
      [&] { seen.emplace_back(sim->isDirty(), simIsDirty().value()); });
  add("bulb");
  // When the notifier fires, the controller's own flag is already true and the session's is still
  // false. A listener that reads the session flag at that moment sees the old value.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_TRUE(simIsDirty().value());
}

TEST_F(SimControllerTest, ASecondNameFlashRestartsTheTime) {
  Access::flash(*sim, "Load");
  timers.advance(2000);
  Access::flash(*sim, "Saved");
  EXPECT_EQ(sim->nameFlashNotifier().value(), "Saved");
  // A flash lasts 2200 ms. The second starts at 2000, so it ends at 4200; had the first timer been
  // left alive, it would have cleared the text at 2200, only 200 ms into the second flash.
  timers.advance(2199);
  EXPECT_EQ(sim->nameFlashNotifier().value(), "Saved");
  timers.advance(1);
  EXPECT_EQ(sim->nameFlashNotifier().value(), std::nullopt);
}

TEST_F(SimControllerTest, DisposeWithUnsavedChangesClearsTheSessionAndStopsTheTimers) {
  add("bulb");
  simSaveHook() = []() -> QCoro::Task<void> { co_return; };
  // Running and flashing at the same moment gives dispose() more than one timer to end, which the
  // pending count of 0 then covers.
  sim->run();
  Access::flash(*sim, "Name");
  const int before = published;

  sim->dispose();

  EXPECT_FALSE(simIsDirty().value());
  EXPECT_FALSE(simSaveHook());
  EXPECT_EQ(timers.pendingCount(), 0);
  EXPECT_EQ(sim->circuit().components().size(), 1u) << "the circuit stays";
  EXPECT_EQ(published, before) << "nothing published";
}

// ---- undo and redo ---------------------------------------------------------------------------

TEST_F(SimControllerTest, UndoKeepsThirtyCopiesAndReturnsToTheStateAfterTheFifthEdit) {
  // Each copy holds the circuit as it was before an edit. With 35 edits and room for 30, the five
  // oldest copies are dropped, and those left hold 5 to 34 components; thirty undos therefore end
  // at 5, not at 0.
  for (int i = 0; i < 35; ++i) sim->placeComponent("bulb", i * 10, 0);
  EXPECT_EQ(Access::undoDepth(*sim), 30u);

  for (int i = 0; i < 30; ++i) sim->undo();
  EXPECT_EQ(sim->circuit().components().size(), 5u);
  sim->undo();
  EXPECT_EQ(sim->circuit().components().size(), 5u) << "a 31st undo does nothing";
  EXPECT_EQ(Access::redoDepth(*sim), 30u);

  sim->redo();
  EXPECT_EQ(sim->circuit().components().size(), 6u);
}

TEST_F(SimControllerTest, RedoSurvivesPropertyAndLabelEditsButNotAStructuralEdit) {
  const std::string id = sim->placeComponent("bulb", 0, 0);
  sim->undo();
  ASSERT_EQ(Access::redoDepth(*sim), 1u);

  // Neither call finds its component, and neither records an undo entry. The waiting redo has to
  // survive them, as the redo below proves by bringing the component back.
  sim->setProp("missing", "watts", 40);
  sim->setLabel("missing", "L1");
  EXPECT_EQ(Access::redoDepth(*sim), 1u);
  sim->redo();
  ASSERT_NE(sim->circuit().byId(id), nullptr);

  sim->undo();
  // A structural edit records a new copy and drops the redo entries, since they belong to a line
  // of edits that has been left. The redo that follows finds nothing to do.
  sim->placeComponent("bulb", 50, 0);
  EXPECT_EQ(Access::redoDepth(*sim), 0u);
  sim->redo();
  EXPECT_EQ(sim->circuit().byId(id), nullptr);
}

TEST_F(SimControllerTest, UndoAndRedoMarkDirtyAndEndACountdown) {
  sim->placeComponent("bulb", 0, 0);
  // Placing the component has already marked the document dirty, so the flag is cleared first;
  // otherwise the check would pass even if undo() never set it. The same is done before redo().
  markClean();
  Access::startCountdown(*sim, timers);
  sim->undo();
  EXPECT_TRUE(sim->isDirty());
  EXPECT_FALSE(Access::countingDown(*sim));

  markClean();
  Access::startCountdown(*sim, timers);
  sim->redo();
  EXPECT_TRUE(sim->isDirty());
  EXPECT_FALSE(Access::countingDown(*sim));
}

TEST_F(SimControllerTest, PushHistoryRecordsWithoutMarkingOrPublishing) {
  const int before = published;
  sim->pushHistory();
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(published, before);
}

// ---- components ------------------------------------------------------------------------------

TEST_F(SimControllerTest, PlacingAnUnknownTypeRaisesBeforeAnythingChanges) {
  // The type is looked up before history is recorded, so a refused placement leaves no undo entry
  // that would later undo nothing.
  EXPECT_THROW(sim->placeComponent("nope", 0, 0), std::invalid_argument);
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
  EXPECT_FALSE(sim->isDirty());
}

TEST_F(SimControllerTest, ADuplicateIsOffsetWithAFreshIdCopiedPropertiesAndASuffix) {
  const std::string id = sim->placeComponent("bulb", 100, 40);
  sim->setLabel(id, "Lamp (2)");
  comp(id).props["_kWh"] = 1.5;
  comp(id).props["watts"] = 75;
  markClean();

  sim->dupComp(id);

  ASSERT_EQ(sim->circuit().components().size(), 2u);
  const CompInstance& copy = sim->circuit().components()[1];
  EXPECT_NE(copy.id, id);
  EXPECT_EQ(copy.x, 120);
  EXPECT_EQ(copy.y, 60);
  // The suffix is added to the whole name as it stands, so a name that already ends in one gets a
  // second and the number is not counted up.
  EXPECT_EQ(copy.name, "Lamp (2) (2)");
  EXPECT_EQ(copy.props, comp(id).props);
  // One entry is for placing and one for duplicating. Setting the label in between adds none.
  EXPECT_EQ(Access::undoDepth(*sim), 2u);
  EXPECT_TRUE(sim->isDirty());
}

TEST_F(SimControllerTest, ADuplicatedRosetteOrPanelIsLaidOutFromItsProperties) {
  const std::string rose = add("rosette");
  sim->setProp(rose, "outs", 10);
  const std::string panel = add("panel_empty");
  sim->setProp(panel, "size", "small");

  sim->dupComp(rose);
  sim->dupComp(panel);

  const auto& comps = sim->circuit().components();
  // Indexes 2 and 3 are the copies, which follow the two originals. Ten outlets give a width of 36
  // + 10 × 24 = 276 and 11 terminals, so the copy has taken its box from the copied property and
  // not from the default of its type.
  EXPECT_EQ(comps[2].w, 276);
  EXPECT_EQ(comps[2].terms().size(), 11u);
  EXPECT_EQ(comps[3].w, 400);
  EXPECT_EQ(comps[3].h, 300);
}

TEST_F(SimControllerTest, RemovingAComponentTakesItsWires) {
  const std::string a = add("bulb");
  const std::string b = add("bulb");
  sim->addWire(WireData{"w1", {a, "L"}, {b, "L"}});
  // This wire has both ends on b, so it must outlast the removal of a; the first one touches a
  // with one end and goes.
  sim->addWire(WireData{"w2", {b, "N"}, {b, "L"}});
  sim->removeComponent(a);
  ASSERT_EQ(sim->circuit().wires().size(), 1u);
  EXPECT_EQ(sim->circuit().wires()[0].id, "w2");
}

TEST_F(SimControllerTest, DeleteSelectionPrefersTheSelectedWire) {
  const std::string a = add("bulb");
  sim->addWire(WireData{"w1", {a, "L"}, {a, "N"}});
  sim->selectWire("w1");
  sim->circuit().select(a);  // selecting a component clears the wire selection...
  sim->selectWire("w1");     // ...so the wire is selected again afterwards
  sim->deleteSel();
  EXPECT_TRUE(sim->circuit().wires().empty());
  EXPECT_EQ(sim->circuit().components().size(), 1u);

  sim->circuit().select(a);
  sim->deleteSel();
  EXPECT_TRUE(sim->circuit().components().empty());

  const std::size_t depth = Access::undoDepth(*sim);
  // With nothing selected the call must return before it records, or an undo step with no effect
  // would be left behind.
  sim->deleteSel();  // nothing selected
  EXPECT_EQ(Access::undoDepth(*sim), depth);
}

TEST_F(SimControllerTest, MissingIdsFollowEachOperationsOwnRule) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::size_t undoEntries;
    bool dirty;
  };
  // Three rules are at work. Some edits look the id up first and do nothing; the two removals
  // record and mark before they look; setProp records nothing but marks dirty even when no
  // component is found.
  const std::vector<Case> cases = {
      {"setWireColor", [&] { sim->setWireColor("nope", "red"); }, 0, false},
      {"rotateComponent", [&] { sim->rotateComponent("nope"); }, 0, false},
      {"dupComp", [&] { sim->dupComp("nope"); }, 0, false},
      {"setLabel", [&] { sim->setLabel("nope", "x"); }, 0, false},
      {"removeComponent", [&] { sim->removeComponent("nope"); }, 1, true},
      {"removeWire", [&] { sim->removeWire("nope"); }, 1, true},
      {"setProp", [&] { sim->setProp("nope", "watts", 1); }, 0, true},
  };
  for (const Case& c : cases) {
    // SetUp is called again for each case so that undo entries and the dirty flag do not carry
    // over. The lambdas reach sim through the fixture, so they act on the controller that is
    // current when they run.
    SetUp();
    c.edit();
    EXPECT_EQ(Access::undoDepth(*sim), c.undoEntries) << c.name;
    EXPECT_EQ(sim->isDirty(), c.dirty) << c.name;
  }
}

TEST_F(SimControllerTest, RecolouringRecordsEvenTheSameColourAndNeverSolves) {
  const std::string a = add("bulb");
  sim->addWire(WireData{"w1", {a, "L"}, {a, "N"}, "red"});
  sim->run();
  const std::size_t solves = driver->calls.size();
  const int before = published;
  const std::size_t depth = Access::undoDepth(*sim);

  sim->setWireColor("w1", "red");

  EXPECT_EQ(Access::undoDepth(*sim), depth + 1);
  // Colour has no bearing on the solution, so even in a running simulation the edit publishes the
  // scene without calling the driver.
  EXPECT_EQ(driver->calls.size(), solves);
  EXPECT_EQ(published, before + 1);
}

TEST_F(SimControllerTest, AnEmptyLabelChangesNothing) {
  const std::string a = add("bulb");
  const std::string name = comp(a).name;
  markClean();
  sim->setLabel(a, "");
  EXPECT_EQ(comp(a).name, name);
  EXPECT_FALSE(sim->isDirty());
}

TEST_F(SimControllerTest, ClearAllRecordsTheRunningCircuitThenStops) {
  const std::string a = add("cont_std");
  sim->addWire(WireData{"w1", {a, "A1"}, {a, "A2"}});
  sim->circuit().select(a);
  sim->run();
  // Energized by hand after the run's first tick, so that a copy taken before the stop can be told
  // from one taken after it, when the device would be at rest.
  comp(a).energized = true;
  comp(a).state = "on";
  markClean();

  sim->clearAll();

  EXPECT_FALSE(sim->running());
  EXPECT_TRUE(sim->circuit().components().empty());
  EXPECT_TRUE(sim->circuit().wires().empty());
  EXPECT_EQ(sim->circuit().selectedId(), std::nullopt);
  EXPECT_TRUE(sim->isDirty());
  EXPECT_FALSE(sim->notifier().scene().running);

  sim->undo();
  ASSERT_EQ(sim->circuit().components().size(), 1u);
  EXPECT_TRUE(sim->circuit().components()[0].energized) << "the copy was taken before the stop";
}

// ---- properties ------------------------------------------------------------------------------

TEST_F(SimControllerTest, RangeKeysHoldNumbersAndKeepTexts) {
  const std::string load = add("mot3ph");
  struct Case {
    const char* key;
    Json value;
    Json stored;
  };
  // Numbers are held to 0 to 150 for loadPct, to at most 1 for cosφ and to at least 0.1 for eff.
  // Texts, booleans and keys without a range are stored as given, so "1.7" stays a text although
  // the number 1.7 becomes 1.0.
  const std::vector<Case> cases = {
      {"cosφ", 1.7, 1.0},      {"cosφ", "1.7", "1.7"}, {"eff", 0, 0.1},         {"eff", 0.85, 0.85},
      {"loadPct", 200, 150.0}, {"loadPct", -5, 0.0},   {"loadPct", true, true}, {"other", 1.7, 1.7},
  };
  for (const Case& c : cases) {
    sim->setProp(load, c.key, c.value);
    EXPECT_EQ(prop(load, c.key), c.stored) << c.key << " " << c.value.dump();
    // The type is compared as well because JSON numbers are equal by value: an integer 150 would
    // pass the check above where 150.0 is expected.
    EXPECT_EQ(prop(load, c.key).type(), c.stored.type()) << c.key << " " << c.value.dump();
  }
}

TEST_F(SimControllerTest, RefusedKeysChangeNothingAtAll) {
  const std::string meter = add("ammeter");
  markClean();
  const int before = published;
  // These keys are turned away before anything else happens, so there is no mark and no publish
  // either. A leading underscore is not what decides it, as _kWh shows.
  for (const char* key : {"_measI", "_measV", "_flicker", "_latched", "_stPhase"}) {
    sim->setProp(meter, key, 5);
    EXPECT_FALSE(comp(meter).props.contains(key)) << key;
  }
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(published, before);

  sim->setProp(meter, "_kWh", 2);  // other run-time keys are stored
  EXPECT_EQ(prop(meter, "_kWh"), 2);
}

TEST_F(SimControllerTest, RosetteOutletsLayTheBoxOutAndKeepTheValueAsGiven) {
  const std::string rose = add("rosette");
  struct Case {
    Json value;
    double width;
    std::size_t outlets;
  };
  // The outlet count is used only for the layout: a text is read as a number, an unreadable one
  // counts as 5, and the result is held to 1 to 100. The width is 36 + 24 per outlet, so 250
  // becomes 100 outlets and 2436 units, while the property still holds 250.
  const std::vector<Case> cases = {
      {"10", 276, 10}, {"x", 156, 5}, {250, 2436, 100}, {0, 60, 1}, {3, 108, 3}};
  for (const Case& c : cases) {
    sim->setProp(rose, "outs", c.value);
    EXPECT_EQ(comp(rose).w, c.width) << c.value.dump();
    EXPECT_EQ(comp(rose).h, 42) << c.value.dump();
    EXPECT_EQ(comp(rose).terms().size(), c.outlets + 1) << c.value.dump();
    EXPECT_EQ(prop(rose, "outs"), c.value);
  }
}

TEST_F(SimControllerTest, PanelSizesFollowTheWordAndAnUnknownWordIsMedium) {
  const std::string panel = add("panel_empty");
  sim->setProp(panel, "size", "large");
  EXPECT_EQ(std::pair(comp(panel).w, comp(panel).h), std::pair(900.0, 640.0));
  sim->setProp(panel, "size", "huge");
  EXPECT_EQ(std::pair(comp(panel).w, comp(panel).h), std::pair(600.0, 440.0));
  // The unknown word is stored unchanged; only the box falls back to the medium size of 600 by
  // 440.
  EXPECT_EQ(prop(panel, "size"), "huge");
}

TEST_F(SimControllerTest, ADrivesOutputFrequencyIsHeldToItsRangeAndTheMaximumWins) {
  const std::string vfd = add("vfd");
  struct Case {
    Json freqMin;
    Json freqMax;
    Json value;
    Json stored;
  };
  // The value is raised to the minimum first and then lowered to the maximum, so the maximum
  // decides when the two are crossed: with 60 and 50, a value of 10 goes up to 60 and then down to
  // 50. Without limits, 80 still comes out as 50.
  const std::vector<Case> cases = {
      {5, 50, 70, 50.0},   {5, 50, 2, 5.0},    {5, 50, 30, 30.0},
      {60, 50, 10, 50.0},  {60, 50, 55, 50.0}, {nullptr, nullptr, 80, 50.0},
      {5, 50, "70", "70"},
  };
  for (const Case& c : cases) {
    // The limits are taken out before each case because a null in the table means the key is
    // absent; otherwise those of the previous case would still apply.
    comp(vfd).props.erase("freqMin");
    comp(vfd).props.erase("freqMax");
    if (!c.freqMin.is_null()) comp(vfd).props["freqMin"] = c.freqMin;
    if (!c.freqMax.is_null()) comp(vfd).props["freqMax"] = c.freqMax;
    sim->setProp(vfd, "freqOut", c.value);
    EXPECT_EQ(prop(vfd, "freqOut"), c.stored) << c.freqMin << ".." << c.freqMax << " " << c.value;
    EXPECT_EQ(prop(vfd, "freqOut").type(), c.stored.type());
  }
}

// ---- auxiliary blocks ------------------------------------------------------------------------

TEST_F(SimControllerTest, AnAuxBlockSnapsToTheNearestContactorWithinRange) {
  add("cont_std", 0, 0);
  const std::string near = add("cont_1no", 300, 0);
  const std::string aux = add("cont_aux");  // 44 x 88
  const CompInstance& contactor = comp(near);
  const double cx = contactor.x + contactor.w / 2;
  const double cy = contactor.y + contactor.h / 2;
  auto placeAuxCentreAt = [&](double x, double y) {
    // moveComponent takes the top left corner, so half of the 44 by 88 box is taken off to place
    // the centre.
    sim->circuit().moveComponent(aux, x - 22, y - 44);
  };

  // Distance is measured from centre to centre, and 120 itself is already out of range. Inside it,
  // the block goes against the contactor's right edge and is centred on its height.
  placeAuxCentreAt(cx + 119.9, cy);
  sim->snapAuxToContactor(aux);
  EXPECT_EQ(comp(aux).x, contactor.x + contactor.w);
  EXPECT_EQ(comp(aux).y, contactor.y + (contactor.h - 88) / 2);

  placeAuxCentreAt(cx + 120, cy);
  sim->snapAuxToContactor(aux);
  EXPECT_EQ(comp(aux).x, cx + 120 - 22) << "at 120 units it stays";
}

TEST_F(SimControllerTest, RotatingAnAuxBlockKeepsItAgainstTheContactor) {
  const std::string contactor = add("cont_std", 0, 0);
  const std::string aux = add("cont_aux", 100, 16);
  markClean();

  sim->rotateComponent(aux);

  // The stored x, w and h describe the unturned box, so the drawn left edge has to be worked out
  // from the centre. With w = 44 and h = 88 the stored x is 110: 110 + 22 − 44 = 88, the
  // contactor's right edge.
  EXPECT_EQ(comp(aux).rot, 90);
  // Turned, its drawn width is its height (88): the drawn box's left edge sits at x = 88.
  EXPECT_EQ(comp(aux).x + comp(aux).w / 2 - comp(aux).h / 2, 88);
  EXPECT_EQ(comp(aux).y, 16);
  EXPECT_TRUE(sim->isDirty());
  // Turning also moves the block to the contactor, yet both changes share one undo entry, since
  // snapping records none of its own.
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
  (void)contactor;
}

TEST_F(SimControllerTest, SnappingRecordsMarksAndPublishesNothing) {
  add("cont_std", 0, 0);
  const std::string aux = add("cont_aux", 100, 0);
  markClean();
  const int before = published;
  sim->snapAuxToContactor(aux);
  EXPECT_EQ(comp(aux).x, 88);
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
  EXPECT_EQ(published, before);
}

// ---- scene -----------------------------------------------------------------------------------

TEST_F(SimControllerTest, AScenesListsAreCopiesTakenWhenItWasBuilt) {
  const std::string a = add("bulb");
  const auto scene = sim->notifier().sharedScene();
  // The move goes to the circuit directly and publishes nothing. The held scene must still show x
  // = 0 even after the next edit has published a newer one.
  sim->circuit().moveComponent(a, 500, 500);
  add("bulb");
  EXPECT_EQ(scene->components.size(), 1u);
  EXPECT_EQ(scene->components[0].x, 0);
  EXPECT_EQ(sim->notifier().scene().components.size(), 2u);
}

TEST_F(SimControllerTest, ATickSharesWithTheLastSceneEveryComponentItLeftAlike) {
  const std::string a = add("bulb");
  const std::string b = add("bulb");
  const std::string c = add("bulb");
  comp(a).props["k"] = 1;
  comp(b).props["k"] = 0.0;
  sim->run();
  const auto first = sim->notifier().sharedScene();
  timers.advance(100);
  const auto second = sim->notifier().sharedScene();
  ASSERT_NE(first, second);
  for (std::size_t i = 0; i < 3; ++i) {
    // Sharing is judged by position: item i of one list against item i of the other. Each tick
    // builds a new scene, but a component that has not changed keeps the same stored item, so
    // nothing is copied for it.
    EXPECT_TRUE(second->components.sharesItem(i, first->components)) << i;
  }

  // Equal as JSON values but not alike: 1 against 1.0, 0 against -0.
  comp(a).props["k"] = 1.0;
  // A comparison with == would call both of these unchanged and the new scene would keep the old
  // item. The type and sign checks below prove that the new values did get through.
  comp(b).props["k"] = -0.0;
  timers.advance(100);
  const auto third = sim->notifier().sharedScene();
  EXPECT_FALSE(third->components.sharesItem(0, second->components));
  EXPECT_FALSE(third->components.sharesItem(1, second->components));
  EXPECT_TRUE(third->components.sharesItem(2, second->components));
  EXPECT_TRUE(third->components[0].props.at("k").is_number_float());
  EXPECT_TRUE(std::signbit(third->components[1].props.at("k").get<double>()));
  EXPECT_TRUE(second->components[0].props.at("k").is_number_integer()) << "the last scene kept";

  // A component added in front moves every other one: none is taken for another.
  sim->circuit().replaceCircuit({createComponent("bulb", 0, 0), comp(a), comp(b), comp(c)}, {});
  timers.advance(100);
  const auto fourth = sim->notifier().sharedScene();
  for (std::size_t i = 0; i < 4; ++i) {
    // Index 3 lies past the end of the third scene's three components, and the answer there has to
    // be false as well.
    EXPECT_FALSE(fourth->components.sharesItem(i, third->components)) << i;
  }
  EXPECT_EQ(fourth->components[3].id, c);

  // Two components of one id (a document may repeat one): each keeps its own item, and a change
  // to one leaves the other shared.
  CompInstance twin = comp(c);
  sim->circuit().replaceCircuit({comp(c), twin}, {});
  timers.advance(100);
  const auto twins = sim->notifier().sharedScene();
  // Both components have the same id, so the second is reached by its index. The write goes to the
  // live circuit, as the next tick's scene shows, while the scene already published keeps its own
  // item.
  sim->circuit().buildSnapshot().comps[1].props["k"] = 2;
  timers.advance(100);
  const auto oneChanged = sim->notifier().sharedScene();
  EXPECT_TRUE(oneChanged->components.sharesItem(0, twins->components));
  EXPECT_FALSE(oneChanged->components.sharesItem(1, twins->components));
  EXPECT_FALSE(oneChanged->components[0].props.contains("k"));
  EXPECT_EQ(oneChanged->components[1].props.at("k"), 2);
  EXPECT_FALSE(twins->components[1].props.contains("k")) << "the last scene kept";

  // Writing to a copy of a scene's list leaves the scene as it was.
  SharedParts<CompInstance> copy = fourth->components;
  copy[3].name = "Changed";
  // Looping by non-const reference gives write access to every item, so each one still shared with
  // the scene must be separated from it first. The scene keeping its old states shows that this
  // happens.
  for (CompInstance& each : copy) each.state = "changed";
  EXPECT_EQ(copy[3].name, "Changed");
  EXPECT_EQ(fourth->components[3].name, comp(c).name);
  EXPECT_NE(fourth->components[0].state, "changed");
}

TEST_F(SimControllerTest, SelectingAWireRepublishesWithTheSelection) {
  const std::string a = add("bulb");
  sim->addWire(WireData{"w1", {a, "L"}, {a, "N"}});
  sim->circuit().select(a);
  markClean();
  sim->selectWire("w1");
  EXPECT_EQ(sim->notifier().scene().selectedWireId, "w1");
  // Selecting the wire clears the component selected before it, and the scene is published again
  // although a change of selection is not an edit and leaves the document clean.
  EXPECT_EQ(sim->notifier().scene().selectedId, std::nullopt);
  EXPECT_FALSE(sim->isDirty());
}

}  // namespace
}  // namespace korvane
