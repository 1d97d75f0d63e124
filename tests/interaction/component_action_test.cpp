/*
 * Checks how a component is operated by hand, first as a lookup from type id and state to an
 * action, then as the effect of taps and presses sent through the canvas controller. The table
 * tests need just a bare instance; the tap tests place components in the fixture's simulation and
 * read back state, props and the count of publications. Push buttons take their own path:
 * pointerDownOnComponent switches them on, and they stay on until pointerUpRelease. Tests that
 * loop over rows call SetUp() for each, so that every row gets a new canvas controller and nothing
 * held or placed before leaks in.
 */
#include "interaction/component_action.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/catalog/catalog.h"
#include "interaction/interaction_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using namespace std::chrono_literals;
using A = ComponentAction;

// Fills in the type id and the state and leaves the rest at defaults, so the table can also be
// asked about ids made up for the test, such as cont_future.
CompInstance of(const char* type, const char* state = "off") {
  CompInstance c;
  c.defId = type;
  c.state = state;
  return c;
}

// ---- the action table -----------------------------------------------------------------------

TEST(ComponentActionTable, EachKindOfComponentGetsItsAction) {
  // State counts as well as type: mcb1p resets from trip but toggles from on, while fuse1p and olr
  // reset from trip and otherwise have nothing to do. A trip alone is not enough, though: ssr_ac
  // gives none even then.
  const struct {
    const char* type;
    const char* state;
    ComponentAction action;
  } cases[] = {
      {"sw4w_2g", "off-off", A::toggleGang},
      {"sw1w_1g", "off", A::toggle},
      {"prox_npn", "normal", A::toggle},
      {"ats3p", "main", A::toggle},
      {"estop", "off", A::toggle},
      {"mcb1p", "trip", A::reset},
      {"mcb1p", "on", A::toggle},
      {"disconnect", "trip", A::reset},
      {"fuse1p", "trip", A::reset},
      {"fuse1p", "off", A::none},
      {"olr", "trip", A::reset},
      {"olr", "normal", A::none},
      {"cont_std", "off", A::energize},
      {"cont_aux", "off", A::energize},
      {"cont_future", "off", A::energize},  // the prefix rules take any such id
      {"relay_dc", "off", A::energize},
      {"timer_on", "off", A::energize},
      {"timer_future", "off", A::energize},
      {"pb_grn", "off", A::momentary},
      {"pb_future", "off", A::momentary},
      {"footno", "off", A::momentary},
      {"footnc", "off", A::momentary},
      {"bulb", "off", A::toggleLoad},
      {"tower_dc", "off", A::toggleLoad},
      {"sol_dc", "off", A::toggleLoad},
      {"conveyor", "off", A::toggleLoad},
      {"ssr_ac", "off", A::none},
      {"ssr_ac", "trip", A::none},
      {"ammeter", "off", A::none},
      {"voltmeter", "off", A::none},
      {"em3ph", "off", A::none},
      {"tb2x4", "off", A::none},
      {"trm_r", "off", A::none},
      {"panel_empty", "normal", A::none},
      {"no_such_type", "on", A::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getComponentAction(of(c.type, c.state)), c.action) << c.type << " " << c.state;
  }
}

// The lookup answers none both for ssr_ac and for an unknown id, so a forgotten type would go
// unnoticed there. hasComponentActionRule tells the two apart.
TEST(ComponentActionTable, EveryCatalogueTypeHasARule) {
  std::size_t count = 0;
  for (const CompDef& def : kCatalog) {
    EXPECT_TRUE(hasComponentActionRule(def.id)) << def.id;
    ++count;
  }
  // The exact count also keeps the loop from passing on an empty catalogue. Adding or removing a
  // type means changing this number.
  EXPECT_EQ(count, 127u);
  EXPECT_FALSE(hasComponentActionRule("no_such_type"));
}

// ---- taps -----------------------------------------------------------------------------------

class ComponentTapTest : public InteractionTest {
 protected:
  // A tap at the component's centre.
  void tap(const std::string& id, std::chrono::milliseconds held = 100ms, bool selected = true) {
    // The box is read at each tap, so a test may change the component between taps and still hit
    // its centre.
    const CompInstance& c = comp(id);
    canvas->componentTap(id, held, {c.x + c.w / 2, c.y + c.h / 2}, selected);
  }
  const std::string& state(const std::string& id) { return comp(id).state; }
};

TEST_F(ComponentTapTest, OnlyAShortTapOnAnAlreadySelectedComponentOperatesIt) {
  // The limit is exclusive: 399 ms operates the switch, 400 ms does not, and 0 ms still counts as
  // a tap.
  const std::string sw = add("sw1w_1g");
  // Clears what adding the switch may have marked, so that isDirty() below speaks for the taps
  // alone.
  markClean();

  tap(sw, 100ms, false);
  EXPECT_EQ(state(sw), "off");
  tap(sw, 400ms);
  EXPECT_EQ(state(sw), "off");
  EXPECT_FALSE(sim->isDirty());

  tap(sw, 399ms);
  EXPECT_EQ(state(sw), "on");
  EXPECT_TRUE(sim->isDirty());
  tap(sw, 0ms);
  EXPECT_EQ(state(sw), "off");
}

TEST_F(ComponentTapTest, EachActionReachesItsOperation) {
  // A reset leads to off for mcb1p and fuse1p but to normal for olr. A toggle follows the type's
  // own states, so selector wraps from 2 to 0 and safety_c goes from on to normal. Rows with equal
  // ends are left alone by a tap; pb_grn is one of them because it answers to the press.
  const struct {
    const char* type;
    const char* from;
    const char* to;
  } cases[] = {
      {"mcb1p", "trip", "off"},     {"mcb1p", "off", "on"},        {"mcb1p", "on", "off"},
      {"fuse1p", "trip", "off"},    {"fuse1p", "off", "off"},      {"olr", "trip", "normal"},
      {"olr", "normal", "normal"},  {"olr", "on", "on"},           {"prox_npn", "normal", "on"},
      {"safety_c", "on", "normal"}, {"selector", "2", "0"},        {"bulb", "off", "on"},
      {"cont_std", "off", "on"},    {"relay_ac", "off", "on"},     {"ssr_ac", "off", "off"},
      {"ammeter", "off", "off"},    {"tb2x2", "normal", "normal"}, {"pb_grn", "off", "off"},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string id = add(c.type);
    // Written straight into the instance, so a row can start from trip without the simulation
    // having to cause one.
    comp(id).state = c.from;
    tap(id);
    EXPECT_EQ(state(id), c.to) << c.type << " from " << c.from;
  }
}

TEST_F(ComponentTapTest, ComponentsThatTapsLeaveAloneAreNotEvenRepublished) {
  for (const char* type : {"ssr_ac", "voltmeter", "tb2x6", "fuse2p"}) {
    SetUp();
    const std::string id = add(type);
    // Taken after add(), so that a publication made by adding does not count against the tap.
    const int before = published;
    tap(id);
    EXPECT_EQ(published, before) << type;
  }
}

TEST_F(ComponentTapTest, ACoilIsEnergizedByHandAndAnOnDelayTimerStartsItsRun) {
  const std::string coil = add("cont_std");
  const std::string timer = add("timer_on", 200, 0);

  tap(coil);
  tap(timer);

  // Both types map to energize but end differently: the coil is energized at once, while the timer
  // has merely begun its run, as no time passes in this test.
  EXPECT_TRUE(comp(coil).energized);
  EXPECT_EQ(prop(timer, "_timerRunning"), true);
  EXPECT_FALSE(comp(timer).energized);
}

TEST_F(ComponentTapTest, AGangSwitchFlipsTheGangOfTheDrawnHalf) {
  // sw4w_2g is 88 x 60 at (0, 0): centre line x = 44.
  const struct {
    // The point is turned back about the centre (44, 30) before its x is compared with 44. At 180,
    // (20, 30) becomes (68, 30), the second gang; at 90, (44, 10) becomes (24, 30), the first. A
    // point exactly on the line belongs to the first gang.
    int rot;
    Point at;
    const char* state;
  } cases[] = {
      {0, {20, 30}, "on-off"},  {0, {44, 30}, "on-off"},   {0, {44.01, 30}, "off-on"},
      {0, {80, 5}, "off-on"},   {180, {20, 30}, "off-on"}, {180, {70, 30}, "on-off"},
      {90, {44, 10}, "on-off"}, {90, {44, 50}, "off-on"},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string id = add("sw4w_2g");
    comp(id).rot = c.rot;
    canvas->componentTap(id, 50ms, c.at, true);
    EXPECT_EQ(state(id), c.state) << "rot " << c.rot << " at " << c.at.x << ", " << c.at.y;
  }
}

TEST_F(ComponentTapTest, ATowerLightPicksItsLampByDepthWhileStopped) {
  const struct {
    // Measured down from the top of a box 100 high. The rows stand close to each border: R ends
    // between 30 and 31, Y between 58.9 and 59, G between 86 and 87.
    double depth;
    const char* lamp;  // nullptr: no lamp
  } cases[] = {{0, "R"},  {30, "R"}, {31, "Y"},     {58.9, "Y"},
               {59, "G"}, {86, "G"}, {87, nullptr}, {99, nullptr}};
  for (const auto& c : cases) {
    SetUp();
    const std::string id = addBox("tower_dc", 100, 200, 60, 100);
    const int before = published;
    // The box starts at y = 200, so a depth of 59 is pressed at y = 259; a depth taken from the
    // canvas origin would miss every lamp.
    canvas->componentTap(id, 10ms, {130, 200 + c.depth}, true);
    if (c.lamp) {
      EXPECT_EQ(prop(id, "_lamps").value(c.lamp, false), true) << c.depth;
      EXPECT_EQ(prop(id, "_lamps").size(), 1u) << c.depth;
    } else {
      // A miss leaves no key behind, not even an empty object.
      EXPECT_FALSE(comp(id).props.contains("_lamps")) << c.depth;
      EXPECT_EQ(published, before) << c.depth;
    }
    EXPECT_EQ(state(id), "off") << "a tower light's tap never switches it";
  }
}

TEST_F(ComponentTapTest, ATowerLightMeasuresDepthInItsOwnFrame) {
  // Turned upside down, the drawn top is the box's bottom: a press near the drawn bottom is
  // near the box's top, lamp "R".
  const std::string id = addBox("tower_l", 0, 0, 60, 100, 180);
  // Turned by 180 about the centre (30, 50), y = 95 becomes y = 5.
  canvas->componentTap(id, 10ms, {30, 95}, true);
  EXPECT_EQ(prop(id, "_lamps").value("R", false), true);
}

TEST_F(ComponentTapTest, ATowerLightKeepsItsLampsWhileRunning) {
  const std::string id = addBox("tower_dc", 0, 0, 60, 100);
  sim->run();
  // Copied after run(), so that anything starting the simulation changes is not blamed on the tap.
  const Json before = comp(id).props;
  canvas->componentTap(id, 10ms, {30, 10}, true);
  // The null default lets a missing _lamps compare equal on both sides.
  EXPECT_EQ(comp(id).props.value("_lamps", Json()), before.value("_lamps", Json()));
  EXPECT_EQ(state(id), "off");
}

TEST_F(ComponentTapTest, ATapOnAMissingComponentDoesNothing) {
  const int before = published;
  canvas->componentTap("ghost", 10ms, {0, 0}, true);
  canvas->pointerDownOnComponent("ghost", true);
  canvas->pointerUpRelease();
  EXPECT_EQ(published, before);
}

// ---- push buttons ---------------------------------------------------------------------------

TEST_F(ComponentTapTest, ASelectedPushButtonIsHeldOnUntilTheRelease) {
  const std::string pb = add("pb_grn");

  canvas->pointerDownOnComponent(pb, true);
  EXPECT_EQ(state(pb), "on");
  EXPECT_EQ(canvas->pressedId(), pb);
  tap(pb, 3000ms);  // a long hold is no tap, and a tap is no momentary action either
  EXPECT_EQ(state(pb), "on");

  // The release names no component; the controller goes by the id it kept at the press.
  canvas->pointerUpRelease();
  EXPECT_EQ(state(pb), "off");
  EXPECT_EQ(canvas->pressedId(), std::nullopt);
}

TEST_F(ComponentTapTest, AnUnselectedPushButtonIsOnlySelectedByThePress) {
  const std::string pb = add("footnc");
  // Read from the new component instead of assumed, and copied, so that it keeps the resting state
  // whatever happens to the instance.
  const std::string rest = state(pb);
  const int before = published;

  canvas->pointerDownOnComponent(pb, false);
  EXPECT_EQ(state(pb), rest);
  canvas->pointerUpRelease();

  EXPECT_EQ(state(pb), rest);
  EXPECT_EQ(published, before);
}

TEST_F(ComponentTapTest, APressOnAnythingButAPushButtonHoldsNothing) {
  const std::string sw = add("sw1w_1g");
  canvas->pointerDownOnComponent(sw, true);
  EXPECT_EQ(canvas->pressedId(), std::nullopt);
  EXPECT_EQ(state(sw), "off");
}

TEST_F(ComponentTapTest, ThePushButtonIsReleasedEvenWhenThePressBecameADrag) {
  const std::string pb = add("pb_red");
  canvas->pointerDownOnComponent(pb, true);
  canvas->startDrag(pb, {5, 5});
  canvas->dragTo({50, 50});
  // The drag ends before the release here, as it does when a second finger interrupts it. Ending a
  // drag must therefore not forget the pressed button, or it would stay on.
  canvas->endDrag();
  canvas->pointerUpRelease();
  EXPECT_EQ(state(pb), "off");
}

}  // namespace
}  // namespace korvane
