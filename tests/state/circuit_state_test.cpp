/*
 * Exercises the editable circuit: its component and wire lists, the two selections, lookup by id,
 * and copying and restoring. Most tests start from a small fixture circuit, edit it through the
 * state's methods and read the lists back. Two kinds of snapshot matter: `snapshot` gives an
 * independent copy to restore later, while `buildSnapshot` gives a view of the live lists. Lookup
 * by id has to stay right through both kinds of change, including edits made directly through the
 * live view.
 */
#include "state/circuit_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "data/catalog/catalog.h"

namespace korvane {
namespace {

// Replaces whatever id the new component has with a fixed one, so that tests can name it and can
// also create duplicates on purpose.
CompInstance make(std::string_view defId, std::string id) {
  CompInstance c = createComponent(defId, 0, 0);
  c.id = std::move(id);
  return c;
}

// Runs from terminal A of one component to terminal B of the other. Colour and style keep their
// defaults.
WireData wire(std::string id, std::string from, std::string to) {
  return WireData{std::move(id), {std::move(from), "A"}, {std::move(to), "B"}};
}

std::vector<std::string> wireIds(const CircuitState& s) {
  std::vector<std::string> out;
  for (const WireData& w : s.wires()) out.push_back(w.id);
  return out;
}

std::vector<std::string> compIds(const CircuitState& s) {
  std::vector<std::string> out;
  for (const CompInstance& c : s.components()) out.push_back(c.id);
  return out;
}

// Three bulbs, wires 1-2, 2-3, 3-1 and 1-1 (both ends on one component).
class CircuitStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"1", "2", "3"}) s.addComponent(make("bulb", id));
    s.addWire(wire("w1", "1", "2"));
    s.addWire(wire("w2", "2", "3"));
    s.addWire(wire("w3", "3", "1"));
    s.addWire(wire("w4", "1", "1"));
  }
  CircuitState s;
};

// Goes through both directions of the exclusion, then passes null to each selector while the other
// kind is selected.
TEST_F(CircuitStateTest, SelectingOneKindClearsTheOtherButNullKeepsIt) {
  s.selectWire("w1");
  s.select("1");
  EXPECT_EQ(s.selectedId(), "1");
  EXPECT_EQ(s.selectedWireId(), std::nullopt);

  s.selectWire("w2");
  EXPECT_EQ(s.selectedWireId(), "w2");
  EXPECT_EQ(s.selectedId(), std::nullopt);

  s.select(std::nullopt);
  EXPECT_EQ(s.selectedWireId(), "w2") << "selecting null leaves the wire selection";
  s.select("2");
  s.selectWire(std::nullopt);
  EXPECT_EQ(s.selectedId(), "2") << "selecting no wire leaves the component selection";
}

TEST_F(CircuitStateTest, RemovingAComponentRemovesItsWiresAndKeepsTheRestInOrder) {
  s.selectWire("w1");
  // Wires w1, w3 and w4 touch component 1, w4 with both ends, so w2 is the one left.
  s.removeComponent("1");
  EXPECT_EQ(compIds(s), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(wireIds(s), std::vector<std::string>{"w2"});
  EXPECT_EQ(s.selectedWireId(), "w1") << "the wire selection is not touched";

  s.select("2");
  s.removeComponent("3");
  EXPECT_EQ(s.selectedId(), "2") << "an unselected removal keeps the selection";

  // Component 2 is the selected one this time, so its selection goes, and w2, the last wire, goes
  // with it.
  s.removeComponent("2");
  EXPECT_EQ(s.selectedId(), std::nullopt);
  EXPECT_TRUE(s.wires().empty());
}

TEST_F(CircuitStateTest, RemovingAWireClearsOnlyItsOwnSelection) {
  s.selectWire("w2");
  // Removes a wire other than the selected one first, then the selected one, so both outcomes are
  // covered.
  s.removeWire("w3");
  EXPECT_EQ(s.selectedWireId(), "w2");
  s.removeWire("w2");
  EXPECT_EQ(wireIds(s), (std::vector<std::string>{"w1", "w4"}));
  EXPECT_EQ(s.selectedWireId(), std::nullopt);
}

TEST_F(CircuitStateTest, EditsOfUnknownIdsChangeNothing) {
  s.moveComponent("9", 5, 5);
  s.setComponentState("9", "on");
  s.setEnergized("9", true);
  s.setProp("9", "kW", 1);
  s.rotateComponent("9");
  s.setWireColor("w9", "red");
  s.removeWire("w9");
  s.removeComponent("9");
  EXPECT_EQ(compIds(s), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(wireIds(s), (std::vector<std::string>{"w1", "w2", "w3", "w4"}));
  EXPECT_EQ(s.byId("9"), nullptr);
}

TEST_F(CircuitStateTest, EditsReachTheComponent) {
  s.moveComponent("2", 12.5, -3);
  s.setEnergized("2", true);
  s.setProp("2", "_lamps", Json::object({{"R", true}}));
  s.setWireColor("w2", "red");
  const CompInstance& c = *s.byId("2");
  EXPECT_EQ(c.x, 12.5);
  EXPECT_EQ(c.y, -3);
  EXPECT_TRUE(c.energized);
  EXPECT_EQ(c.props["_lamps"]["R"], true);
  // Index 1 is w2, as the fixture adds the wires in order.
  EXPECT_EQ(s.wires()[1].color, "red");
}

TEST_F(CircuitStateTest, FourRotationsReturnToTheStart) {
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    s.rotateComponent("1");
    seen.push_back(s.byId("1")->rot);
  }
  EXPECT_EQ(seen, (std::vector<int>{90, 180, 270, 0}));

  // Angles from a document need not be 0..270; a turn still lands in 0..359.
  const std::pair<int, int> loaded[] = {{-180, 270},
                                        {-90, 0},
                                        {-270, 180},
                                        {450, 180},
                                        {std::numeric_limits<int>::max(), 217},
                                        {std::numeric_limits<int>::min(), 322}};
  // The result is the old angle plus 90, brought into range: -180 + 90 = -90 becomes 270, and 450
  // + 90 = 540 becomes 180. The int limits need the reduction before the addition. The maximum
  // leaves 127, which gives 217; the minimum leaves -128, and -128 + 90 = -38 becomes 322. Adding
  // 90 to the maximum first would overflow.
  for (const auto& [from, to] : loaded) {
    s.byId("2")->rot = from;
    s.rotateComponent("2");
    EXPECT_EQ(s.byId("2")->rot, to) << from;
  }
}

TEST(CircuitStateSolenoid, OnlyAChangedStateWordRestartsTheMotion) {
  CircuitState s;
  s.addComponent(make("sol_ac", "1"));
  s.addComponent(make("bulb", "2"));
  // Taken after both components are added, because a later insertion could move the list and leave
  // this reference dangling.
  CompInstance& sol = *s.byId("1");
  sol.props["_solElapsedMs"] = 250.0;
  sol.props["_solToOn"] = true;

  // Passes the current word, so the 250 ms already elapsed must survive.
  s.setComponentState("1", sol.state);
  EXPECT_EQ(sol.props["_solElapsedMs"], 250.0) << "the same word leaves the motion alone";

  s.setComponentState("1", "on");
  EXPECT_EQ(sol.state, "on");
  EXPECT_EQ(sol.props["_solElapsedMs"], 0.0);
  // JSON numbers compare equal across integer and floating types, so the stored type needs its own
  // check.
  EXPECT_TRUE(sol.props["_solElapsedMs"].is_number_float());
  EXPECT_EQ(sol.props["_solToOn"], true);

  // A non-zero time makes the next restart visible, since the previous one already left 0.
  sol.props["_solElapsedMs"] = 90.0;
  s.setComponentState("1", "energized");
  EXPECT_EQ(sol.props["_solElapsedMs"], 0.0);
  EXPECT_EQ(sol.props["_solToOn"], false) << "only \"on\" moves towards on";

  s.setComponentState("2", "on");
  EXPECT_FALSE(s.byId("2")->props.contains("_solElapsedMs")) << "other types have no motion";
}

TEST_F(CircuitStateTest, SnapshotCopiesArePrivateAndWiresComeBackAsBezier) {
  s.byId("1")->props["_lamps"] = Json::object({{"R", true}});
  // Given the style "straight" on purpose, so that the "bezier" read from the snapshot cannot
  // simply be the wire's own value.
  s.addWire(WireData{"w5", {"2", "L"}, {"3", "N"}, "blue", "straight"});
  CircuitSnapshot snap = s.snapshot();

  // The live circuit is changed after the copy at three depths: a new property, a value nested
  // inside a property, and a wire's colour. A copy that shared nested values would fail on the
  // second.
  s.setProp("1", "kW", 9);
  s.byId("1")->props["_lamps"]["R"] = false;
  s.setWireColor("w5", "red");
  EXPECT_FALSE(snap.components[0].props.contains("kW"));
  EXPECT_EQ(snap.components[0].props["_lamps"]["R"], true) << "run-time keys are copied too";
  EXPECT_EQ(snap.components[0].terminals, s.byId("1")->terminals) << "terminals are shared";
  EXPECT_EQ(snap.wires.back().color, "blue");
  EXPECT_EQ(snap.wires.back().style, "bezier");
}

TEST_F(CircuitStateTest, RestoreRefillsTheLiveListsAndFixesOnlyTheComponentSelection) {
  // Taken before the edits and used after the restore. It refers to the live component list, so
  // the restore has to refill that list in place and not put another in its stead.
  Snapshot live = s.buildSnapshot();
  CircuitSnapshot before = s.snapshot();
  s.removeComponent("1");
  s.addComponent(make("bulb", "4"));
  s.select("4");
  s.selectWire("w9");  // names no wire at all

  s.restoreSnapshot(before);
  EXPECT_EQ(&live.comps, &s.components()) << "an earlier snapshot still sees the live list";
  EXPECT_EQ(compIds(s), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(live.wires.size(), 4u);
  // The restore does not check the wire selection against the restored wires, so even an unknown
  // id stays. The component selection is dropped because component 4 is not in the restored list.
  EXPECT_EQ(s.selectedWireId(), "w9");
  EXPECT_EQ(s.selectedId(), std::nullopt);

  s.select("2");
  s.restoreSnapshot(s.snapshot());
  EXPECT_EQ(s.selectedId(), "2") << "a selection that still exists stays";
}

TEST(CircuitStateIndex, ByIdFindsTheFirstOfDuplicatesThroughEveryChange) {
  CircuitState s;
  // The id "a" stands at positions 0 and 2, and lookup has to give the first.
  for (const char* id : {"a", "b", "a", "c"}) s.addComponent(make("bulb", id));
  EXPECT_EQ(s.byId("a"), &s.components()[0]);

  s.removeComponent("b");
  // After the removal the list is a, a, c, so c moves from index 3 to 2. Positions remembered from
  // before would be wrong.
  EXPECT_EQ(s.byId("c"), &s.components()[2]);
  s.removeComponent("a");  // removes both
  EXPECT_EQ(s.byId("a"), nullptr);
  EXPECT_EQ(s.byId("c"), &s.components()[0]);

  CircuitSnapshot snap;
  snap.components = {make("bulb", "x"), make("bulb", "y"), make("bulb", "x")};
  s.restoreSnapshot(std::move(snap));
  EXPECT_EQ(s.byId("x"), &s.components()[0]);
  EXPECT_EQ(s.byId("c"), nullptr);

  // Growth and shrinkage through a solve's snapshot are noticed as well.
  Snapshot live = s.buildSnapshot();
  // Inserts into the live list without going through the state's own methods. The list becomes y,
  // x, y, x, and lookup must now find the new y at the front, which its name identifies. Erasing
  // it leaves x, y, x, so y is at index 1 again.
  live.comps.insert(live.comps.begin(), make("bulb", "y"));
  live.comps[0].name = "front";
  EXPECT_EQ(s.byId("y")->name, "front");
  live.comps.erase(live.comps.begin());
  EXPECT_EQ(s.byId("y"), &s.components()[1]);

  // Replacing the whole circuit and clearing it must both make the old ids unfindable.
  s.replaceCircuit({make("bulb", "z")}, {});
  EXPECT_EQ(s.byId("x"), nullptr);
  EXPECT_EQ(s.byId("z"), &s.components()[0]);
  s.clear();
  EXPECT_EQ(s.byId("z"), nullptr);
  // A hundred components with fifty ids, each used twice: "7" stands at 7 and 57, and the lower
  // position has to win even after the list has grown.
  for (int i = 0; i < 100; ++i) s.addComponent(make("bulb", std::to_string(i % 50)));
  EXPECT_EQ(s.byId("7"), &s.components()[7]);
  EXPECT_EQ(s.byId("49"), &s.components()[49]);
}

}  // namespace
}  // namespace korvane
