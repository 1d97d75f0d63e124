/*
 * Operates components by hand through SimController and checks what each operation leaves behind:
 * the state word, the dirty flag, the undo depth, the publish count and the solve calls. The
 * fixture's SetUp builds the controller over fake timers and a RecordingDriver, so time moves when
 * a test advances the timers, and a solve is a recorded call. Tests usually set a starting state
 * straight on the component, call markClean, and then act, so that a dirty flag seen later comes
 * from the action. The last group follows hand-started countdowns through a restart, run, undo,
 * redo, a load and a deletion.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "data/project_serializer.h"
#include "state/sim_controller_fixture.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The helpers read sim when they are called, so they still work after a test has called SetUp
// again and replaced the controller.
class SimOperateTest : public SimControllerTest {
 protected:
  // What an operation left behind, for the "nothing at all" checks.
  struct Trace {
    std::size_t undo;
    bool dirty;
    int published;
  };
  // published is the fixture's running count of notifier calls. Comparing it before and after an
  // action reveals an update even when the state ends up unchanged.
  Trace trace() const { return {Access::undoDepth(*sim), sim->isDirty(), published}; }

  // A contactor energized by hand, with an auxiliary block clipped to its right side.
  std::pair<std::string, std::string> contactorWithBlock() {
    const std::string contactor = add("cont_std", 0, 0);
    const std::string block = add("cont_aux", 100, 0);
    // The snap is what ties the block to the contactor. Without it the block would stay still when
    // togE acts, as the loose one does in the togE test.
    sim->snapAuxToContactor(block);
    return {contactor, block};
  }

  // Fires the 50 ms countdown step by step until the timer stops counting (at most limit
  // firings); gives the "_timerRemain" shown after each firing but the last.
  std::vector<double> countDown(const std::string& timer, int limit = 200) {
    std::vector<double> shown;
    // The limit bounds a countdown that does not end: 200 firings are 10 s of fake time, after
    // which the caller's checks on the count or the clock fail instead of the test hanging.
    for (int i = 0; i < limit; ++i) {
      timers.advance(50);
      // Checked before the remaining time is read, because the ending firing sets "_timerRemain"
      // to null and get<double>() throws on null. A 2 s countdown therefore gives 39 values for
      // its 40 firings.
      if (prop(timer, "_timerRunning") == false) break;
      shown.push_back(prop(timer, "_timerRemain").get<double>());
    }
    return shown;
  }
};

// ---- switching ------------------------------------------------------------------------------

TEST_F(SimOperateTest, TogOnStepsEachKindOfSwitchAndMarksDirty) {
  struct Case {
    const char* type;
    const char* from;
    const char* to;
  };
  // The selector goes round 0, 1, 2, 0, and an empty word counts as its "0", so it steps to "1". A
  // word the cam switch does not know ("x") leads to "0", and a tripped breaker goes straight to
  // "on".
  const std::vector<Case> cases = {
      {"selector", "0", "1"}, {"selector", "1", "2"},     {"selector", "2", "0"},
      {"selector", "", "1"},  {"camswitch3ph", "x", "0"}, {"camswitch1ph", "1", "2"},
      {"mcb1p", "on", "off"}, {"mcb1p", "trip", "on"},    {"sw4w_2g", "", "on"},
  };
  for (const Case& c : cases) {
    // A fresh controller for each row, so that dirty flag, undo depth and components do not carry
    // over. SetUp resets neither published nor the fake timers.
    SetUp();
    const std::string id = add(c.type);
    comp(id).state = c.from;
    markClean();

    sim->togOn(id);

    EXPECT_EQ(comp(id).state, c.to) << c.type << " from '" << c.from << "'";
    EXPECT_TRUE(sim->isDirty()) << c.type;
    EXPECT_EQ(Access::undoDepth(*sim), 0u) << c.type;
  }
}

TEST_F(SimOperateTest, ATransferSwitchRemembersAHandChoiceOfTheGenerator) {
  // The hand choice is kept in the transient store, not in the component's props. Stepping back to
  // "main" writes false instead of removing the entry, so both checks can read the key with at().
  const std::string ats = add("ats3p");
  comp(ats).state = "main";

  sim->togOn(ats);
  EXPECT_EQ(comp(ats).state, "gen");
  EXPECT_EQ(Access::store(*sim).get(ats).at("_manualGen"), true);

  sim->togOn(ats);
  EXPECT_EQ(comp(ats).state, "main");
  EXPECT_EQ(Access::store(*sim).get(ats).at("_manualGen"), false);
}

TEST_F(SimOperateTest, TogGangFlipsOneGangAndAnIndexOutsideDoesNothingAtAll) {
  const std::string sw = add("sw4w_2g");
  // The state holds one word per gang joined by "-", gang 0 first, so flipping gang 0 gives
  // "on-off" and flipping gang 1 gives "off-on".
  ASSERT_EQ(comp(sw).state, "off-off");
  markClean();

  sim->togGang(sw, 0);
  EXPECT_EQ(comp(sw).state, "on-off");
  EXPECT_TRUE(sim->isDirty());

  markClean();
  const Trace before = trace();
  // Two gangs make 0 and 1 the valid indexes. 2 and -1 are the nearest values outside on either
  // side, and neither may even publish.
  for (int outside : {2, -1}) sim->togGang(sw, outside);
  EXPECT_EQ(comp(sw).state, "on-off");
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(published, before.published);

  comp(sw).state = "";  // counts as "off-off"
  sim->togGang(sw, 1);
  EXPECT_EQ(comp(sw).state, "off-on");
}

TEST_F(SimOperateTest, WhileRunningTheStoppedOnlyActionsChangeAndMarkNothing) {
  const std::string bulb = add("bulb");
  const std::string contactor = add("cont_std");
  const std::string tower = add("tower_l");
  sim->run();
  // Set after run(), together with markClean and the two baselines, so that whatever starting the
  // simulation publishes or solves is not counted against the three actions.
  comp(bulb).state = "off";
  markClean();
  const Trace before = trace();
  const std::size_t solves = driver->calls.size();

  sim->togLoad(bulb);
  sim->togE(contactor);
  sim->togTowerLamp(tower, "R");

  EXPECT_EQ(comp(bulb).state, "off");
  EXPECT_FALSE(comp(contactor).energized);
  // The first flip creates "_lamps", so its absence shows that the call stopped before touching
  // the lamp at all.
  EXPECT_FALSE(comp(tower).props.contains("_lamps"));
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(published, before.published);
  EXPECT_EQ(driver->calls.size(), solves);
}

TEST_F(SimOperateTest, TogLoadSwitchesALoadAndPutsASolenoidAtItsEndPosition) {
  const std::string bulb = add("bulb");
  const std::string sol = add("sol_ac");
  markClean();

  sim->togLoad(bulb);
  sim->togLoad(sol);

  EXPECT_EQ(comp(bulb).state, "on");
  EXPECT_EQ(comp(sol).state, "on");
  // These two props belong to a solenoid on its way between positions. Their absence means that
  // the switch by hand is complete at once, with no travel left for a later tick to finish.
  EXPECT_FALSE(comp(sol).props.contains("_solElapsedMs"));
  EXPECT_FALSE(comp(sol).props.contains("_solToOn"));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
}

TEST_F(SimOperateTest, TogEMovesTheClippedAuxBlockAndTwiceRestoresBoth) {
  const auto [contactor, block] = contactorWithBlock();
  const std::string loose = add("cont_aux", 600, 600);  // clipped to nothing
  markClean();

  sim->togE(contactor);
  EXPECT_TRUE(comp(contactor).energized);
  EXPECT_EQ(comp(contactor).state, "on");
  EXPECT_TRUE(comp(block).energized) << "the block follows without a solve";
  EXPECT_EQ(comp(block).state, "on");
  EXPECT_FALSE(comp(loose).energized);
  // No solve was asked for, so the block's new state can only come from togE mirroring the
  // contactor itself.
  EXPECT_TRUE(driver->calls.empty());
  // components[1] is the block, the second one added. The scene holds what was published, so this
  // fails if togE publishes before it has mirrored the block.
  EXPECT_TRUE(sim->notifier().scene().components[1].energized) << "published after mirroring";

  sim->togE(contactor);
  for (const std::string& id : {contactor, block}) {
    EXPECT_FALSE(comp(id).energized) << id;
    EXPECT_EQ(comp(id).state, "off") << id;
  }
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
}

TEST_F(SimOperateTest, TowerLampsFlipOneByOneFromNothingWithoutADirtyMark) {
  const std::string tower = add("tower_l");
  markClean();
  sim->togTowerLamp(tower, "R");
  EXPECT_EQ(prop(tower, "_lamps"), (Json{{"R", true}}));
  sim->togTowerLamp(tower, "G");
  sim->togTowerLamp(tower, "R");
  // The flip back writes false and keeps the key: R goes true then false, G goes true, and lamps
  // not yet touched have no entry.
  EXPECT_EQ(prop(tower, "_lamps"), (Json{{"R", false}, {"G", true}}));
  EXPECT_FALSE(sim->isDirty());
}

// ---- state words without a dirty mark ---------------------------------------------------------

TEST_F(SimOperateTest, ResetsSensorsButtonsAndStateChoicesNeverMarkDirty) {
  const std::string breaker = add("mcb3p");
  const std::string olr = add("olr");
  const std::string ovuv = add("ovuv");
  const std::string phase = add("phase_fail");
  const std::string sensor = add("prox_npn");
  const std::string button = add("pb_grn");
  const std::string cam = add("camswitch3ph");
  // Each starting word differs from the one its reset must give, so a reset that did nothing would
  // be noticed.
  comp(breaker).state = "on";
  comp(ovuv).energized = true;
  comp(ovuv).state = "trip";
  comp(phase).state = "fault";
  markClean();

  sim->resetComp(breaker);
  EXPECT_EQ(comp(breaker).state, "trip") << "tripped by hand";
  EXPECT_FALSE(Access::store(*sim).has(breaker));
  // The same call has two meanings for a breaker: from "on" it trips, from "trip" it resets to
  // "off". Only the second writes "_phLive", with all three phases dead, hence the check for no
  // store entry in between.
  sim->resetComp(breaker);
  EXPECT_EQ(comp(breaker).state, "off") << "reset";
  EXPECT_EQ(Access::store(*sim).get(breaker).at("_phLive"),
            (Json{{"L1", false}, {"L2", false}, {"L3", false}}));

  // Unlike the breaker, this one ends at "normal" from each of these words, "normal" and the empty
  // one included, so a repeated reset does no harm.
  for (const char* word : {"trip", "normal", "on", ""}) {
    comp(olr).state = word;
    sim->resetComp(olr);
    EXPECT_EQ(comp(olr).state, "normal") << "from '" << word << "'";
  }

  sim->resetOvuv(ovuv);
  EXPECT_FALSE(comp(ovuv).energized);
  EXPECT_EQ(comp(ovuv).state, "normal");
  EXPECT_EQ(prop(ovuv, "_ovuvStatus"), "ok");

  sim->resetPhaseFail(phase);
  // The opposite of the ovuv above: this reset leaves the component energized, and its "_phLive"
  // is an empty object instead of three false phases.
  EXPECT_TRUE(comp(phase).energized);
  EXPECT_EQ(comp(phase).state, "normal");
  EXPECT_EQ(Access::store(*sim).get(phase).at("_phLive"), Json::object());

  // Takes no target state in spite of its name: each call flips between "on" and "normal".
  sim->setSensorState(sensor);
  EXPECT_EQ(comp(sensor).state, "on");
  sim->setSensorState(sensor);
  EXPECT_EQ(comp(sensor).state, "normal");

  sim->momentaryPress(button);
  EXPECT_EQ(comp(button).state, "on");
  sim->momentaryRelease(button);
  EXPECT_EQ(comp(button).state, "off");

  sim->setCamPos(cam, "2");
  EXPECT_EQ(comp(cam).state, "2");
  sim->setComponentState(cam, "0");
  EXPECT_EQ(comp(cam).state, "0");

  // One check covers the whole sequence, because nothing since markClean has cleared the flag
  // again.
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
}

TEST_F(SimOperateTest, WhileRunningEachActionSolvesOnceWithNoTime) {
  const std::string button = add("pb_grn");
  sim->run();
  // Drops the solves made by run(), so that the list holds one entry per action. A dt of 0.0 means
  // the circuit is solved again without simulated time passing.
  driver->calls.clear();
  sim->momentaryPress(button);
  sim->momentaryRelease(button);
  sim->togOn(button);
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST_F(SimOperateTest, AMissingIdDoesNothingExceptForAStateChoice) {
  const std::vector<std::pair<const char*, std::function<void()>>> silent = {
      {"togOn", [&] { sim->togOn("nope"); }},
      {"togGang", [&] { sim->togGang("nope", 0); }},
      {"togLoad", [&] { sim->togLoad("nope"); }},
      {"togE", [&] { sim->togE("nope"); }},
      {"togTowerLamp", [&] { sim->togTowerLamp("nope", "R"); }},
      {"setSensorState", [&] { sim->setSensorState("nope"); }},
      {"setCamPos", [&] { sim->setCamPos("nope", "1"); }},
      {"momentaryPress", [&] { sim->momentaryPress("nope"); }},
      {"momentaryRelease", [&] { sim->momentaryRelease("nope"); }},
      {"resetComp", [&] { sim->resetComp("nope"); }},
      {"resetOvuv", [&] { sim->resetOvuv("nope"); }},
      {"resetPhaseFail", [&] { sim->resetPhaseFail("nope"); }},
      {"triggerManualTimerStart", [&] { sim->triggerManualTimerStart("nope"); }},
  };
  for (const auto& [name, action] : silent) {
    const int before = published;
    action();
    EXPECT_EQ(published, before) << name;
    EXPECT_FALSE(sim->isDirty()) << name;
    // A write to the transient store for an unknown id would leave an entry that belongs to no
    // component.
    EXPECT_FALSE(Access::store(*sim).has("nope")) << name;
  }
  // The last action in the table must not have started a countdown for the missing timer.
  EXPECT_EQ(timers.pendingCount(), 0);

  const int before = published;
  sim->setComponentState("nope", "on");
  EXPECT_EQ(published, before + 1) << "a state choice updates even without its component";
}

// ---- timers started by hand -------------------------------------------------------------------

TEST_F(SimOperateTest, AManualStartCountsTwoSecondsInFortyFiringsThenEnergizes) {
  const std::string timer = add("timer_on");
  sim->setProp(timer, "timeS", 2);
  markClean();

  sim->triggerManualTimerStart(timer);
  EXPECT_EQ(prop(timer, "_timerRunning"), true);
  EXPECT_EQ(prop(timer, "_timerRemain"), 2.0);

  const std::vector<double> shown = countDown(timer);
  // 2 s at 0.05 s a firing is 40 firings. After firing n the rest is 2 - 0.05n, so the values run
  // from 1.95 down to 0.05 and the 40th has none to show.
  ASSERT_EQ(shown.size(), 39u) << "the 40th firing ends it";
  // Compared with a tolerance because 0.05 has no exact binary form.
  EXPECT_NEAR(shown.front(), 1.95, 1e-9);
  EXPECT_NEAR(shown.back(), 0.05, 1e-9);
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "falling";
  EXPECT_EQ(timers.nowMs(), 40 * 50);
  EXPECT_TRUE(prop(timer, "_timerRemain").is_null());
  EXPECT_TRUE(comp(timer).energized);
  EXPECT_EQ(comp(timer).state, "on");
  EXPECT_EQ(timers.pendingCount(), 0);
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(sim->notifier().scene().components[0].state, "on") << "the last firing repaints";
}

TEST_F(SimOperateTest, WithoutAUsableTimeTheCountdownRunsFiveSecondsToThe101stFiring) {
  const std::string timer = add("timer_off");
  // No setting, zero, a negative number and a text all fall back to 5 s. The null entry stands for
  // a prop that is absent, not for one that holds null.
  for (const Json& setting : {Json(nullptr), Json(0), Json(-3), Json("soon")}) {
    if (setting.is_null()) {
      comp(timer).props.erase("timeS");
    } else {
      comp(timer).props["timeS"] = setting;
    }
    // The same timer serves all four settings and the switch-over flips it, so the expected result
    // is the opposite of the last one, not a fixed value.
    const bool wasOn = comp(timer).energized;
    const std::int64_t start = timers.nowMs();

    sim->triggerManualTimerStart(timer);
    EXPECT_EQ(prop(timer, "_timerRemain"), 5.0) << setting;
    countDown(timer);

    // 5.0 / 0.05 is 100, yet the expected end is one firing later, at 5050 ms. A change in how the
    // remaining time is counted down shows here first.
    EXPECT_EQ(timers.nowMs() - start, 101 * 50) << setting;
    EXPECT_NE(comp(timer).energized, wasOn) << setting;
  }
}

TEST_F(SimOperateTest, ASecondStartRestartsFromTheFullTime) {
  const std::string timer = add("timer_on");
  sim->setProp(timer, "timeS", 1);
  sim->triggerManualTimerStart(timer);
  timers.advance(10 * 50);
  EXPECT_NEAR(prop(timer, "_timerRemain").get<double>(), 0.5, 1e-9);

  sim->triggerManualTimerStart(timer);
  EXPECT_EQ(prop(timer, "_timerRemain"), 1.0);
  // Two countdowns on one timer would both reach their end and switch it over twice, so the
  // restart has to replace the first.
  EXPECT_EQ(timers.pendingCount(), 1) << "the first countdown is gone";
  countDown(timer);
  // 500 ms of the abandoned countdown plus the full 1000 ms of the second. Going on from the 0.5 s
  // left would have ended at 1000 ms in total.
  EXPECT_EQ(timers.nowMs(), 10 * 50 + 20 * 50);
  EXPECT_TRUE(comp(timer).energized) << "switched over once";
}

TEST_F(SimOperateTest, RunUndoAndRedoEndACountdownWithoutItsSwitchOver) {
  const std::vector<std::pair<const char*, std::function<void()>>> enders = {
      {"run", [&] { sim->run(); }},
      {"undo", [&] { sim->undo(); }},
      {"redo", [&] { sim->redo(); }},
  };
  for (const auto& [name, end] : enders) {
    SetUp();
    const std::string timer = add("timer_on");
    sim->setProp(timer, "timeS", 1);
    sim->placeComponent("bulb", 0, 0);  // the undo copy holds the timer
    // Redo needs something undone. This comes before the start, since an undo during the countdown
    // would end it already.
    if (std::string(name) == "redo") sim->undo();
    sim->triggerManualTimerStart(timer);
    timers.advance(100);

    end();
    EXPECT_FALSE(Access::countingDown(*sim)) << name;
    // Twice the timer's full second, so a countdown that survived would certainly have switched
    // over by now.
    timers.advance(2000);

    // Undo and redo put another copy of the circuit in place. comp() dereferences what it finds,
    // so the timer's presence is asserted first.
    ASSERT_NE(sim->circuit().byId(timer), nullptr) << name;
    EXPECT_FALSE(comp(timer).energized) << name;
    EXPECT_EQ(comp(timer).state, "off") << name;
  }
}

TEST_F(SimOperateTest, WhileRunningAManualStartOnlyAsksTheTimerBehaviour) {
  const std::string timer = add("timer_on");
  const std::string bulb = add("bulb");
  sim->run();
  // The running simulation may hold timers of its own, so the count is compared with this baseline
  // instead of zero.
  const int pending = timers.pendingCount();
  driver->calls.clear();

  sim->triggerManualTimerStart(timer);
  sim->triggerManualTimerStart(bulb);  // not a delay timer: nothing

  EXPECT_EQ(prop(timer, "_manualStart"), true);
  EXPECT_FALSE(comp(timer).props.contains("_timerRunning"));
  EXPECT_FALSE(comp(bulb).props.contains("_manualStart"));
  EXPECT_EQ(timers.pendingCount(), pending);
  // Two calls but one solve: the call on the bulb is refused before it asks for any.
  EXPECT_EQ(driver->dts(), (std::vector<double>{0.0}));
}

TEST_F(SimOperateTest, AfterALoadOnlyTheSwitchOverReachesTheComponentWithTheId) {
  const std::string timer = add("timer_on");
  sim->setProp(timer, "timeS", 1);
  const std::string document =
      ProjectSerializer::encode(sim->circuit().components(), sim->circuit().wires(), "Loaded",
                                "id-1", std::chrono::microseconds(0));
  sim->triggerManualTimerStart(timer);
  timers.advance(5 * 50);

  // The load keeps the component ids, so the countdown started before it finds the loaded timer
  // under the same id. It is not among the things that end a countdown.
  runSync(sim->loadFromJson(QString::fromStdString(document)));
  ASSERT_FALSE(comp(timer).props.contains("_timerRunning")) << "run-time values are not saved";
  // The remaining 15 of 20 firings: 250 ms had passed before the load and 750 ms pass now. They
  // must not write their progress into the loaded component.
  timers.advance(15 * 50);

  EXPECT_FALSE(comp(timer).props.contains("_timerRunning"));
  EXPECT_FALSE(comp(timer).props.contains("_timerRemain"));
  EXPECT_TRUE(comp(timer).energized) << "the switch-over goes by id";
  EXPECT_EQ(comp(timer).state, "on");
}

TEST_F(SimOperateTest, ACountdownWhoseTimerWasDeletedEndsQuietly) {
  const std::string timer = add("timer_on");
  sim->triggerManualTimerStart(timer);
  sim->removeComponent(timer);
  // Enough time for 120 firings. The countdown must cope with an id that no longer resolves and
  // also stop its own timer, which the pending count shows.
  timers.advance(6000);
  EXPECT_EQ(sim->circuit().byId(timer), nullptr);
  EXPECT_EQ(timers.pendingCount(), 0);
}

}  // namespace
}  // namespace korvane
