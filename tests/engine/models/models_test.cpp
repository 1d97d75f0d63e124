/*
 * Checks the plain data types the engine passes around: component instances, solve results and an
 * insertion-ordered map, plus the depth limit on JSON that comes from outside. Several tests look
 * at identity as well as equality, comparing addresses to show what a copy shares with its source
 * and what it owns. The JSON cases run the same deep texts through the bracket scan and the
 * parser, so that a text the scan turns down is also one the parser refuses.
 */
#include <gtest/gtest.h>

#include "engine/models/component.h"
#include "engine/models/json_nesting.h"
#include "engine/models/solve_result.h"
#include "engine/models/wire.h"

namespace korvane {
namespace {

TEST(CompInstance, CopyHasItsOwnPropsAndSharesTerminals) {
  CompInstance a;
  a.id = "1";
  a.props = Json{{"rating", 16}, {"list", Json::array({1, 2})}};
  a.terminals = std::make_shared<const std::vector<TermDef>>(
      std::vector<TermDef>{{"T", 22, 0, "r", std::nullopt}});
  CompInstance b = a.copy();
  // Adds one key and replaces another on the copy, so props shared between the two would show up
  // in either check on a.
  b.props["extra"] = true;
  b.props["rating"] = 20;
  EXPECT_FALSE(a.props.contains("extra"));
  EXPECT_EQ(a.props["rating"], 16);
  EXPECT_EQ(b.props["list"], a.props["list"]);
  EXPECT_EQ(a.terminals.get(), b.terminals.get());
}

TEST(CompInstance, TerminalPositionTurnsClockwiseAboutTheCentre) {
  CompInstance c;
  c.x = 100;
  c.y = 50;
  c.w = 140;
  c.h = 90;
  // The centre is (100 + 70, 50 + 45) = (170, 95) and the unturned terminal sits at (120, 140), an
  // offset of (-50, 45). With y pointing down, a clockwise quarter turn maps (dx, dy) to (-dy,
  // dx): (-45, -50) at 90 gives (125, 45), then (50, -45) and (45, 50) follow for 180 and 270.
  const TermDef t{"L1", 20, 90, "r", std::nullopt};
  const struct {
    int rot;
    Point expected;
  } cases[] = {{0, {120, 140}}, {90, {125, 45}}, {180, {220, 50}}, {270, {215, 145}}};
  for (const auto& tc : cases) {
    c.rot = tc.rot;
    const Point p = c.terminalPosition(t);
    EXPECT_NEAR(p.x, tc.expected.x, 1e-9) << tc.rot;
    EXPECT_NEAR(p.y, tc.expected.y, 1e-9) << tc.rot;
  }
}

TEST(CompInstance, TerminalLookupAndKey) {
  CompInstance c;
  c.id = "12";
  c.terminals = std::make_shared<const std::vector<TermDef>>(
      std::vector<TermDef>{{"A1", 0, 0, "o", std::nullopt}, {"A2", 10, 0, "o", std::nullopt}});
  ASSERT_NE(c.terminal("A2"), nullptr);
  EXPECT_EQ(c.terminal("A2")->x, 10);
  EXPECT_EQ(c.terminal("A3"), nullptr);
  EXPECT_EQ(terminalKey(c.id, "A1"), "12:A1");
  CompInstance bare;  // no terminal list at all
  EXPECT_TRUE(bare.terms().empty());
}

TEST(SolveResult, EmptyResultAndDefaults) {
  const SolveResult empty;
  EXPECT_TRUE(empty.nodeV().empty());
  EXPECT_TRUE(empty.compPower().empty());
  EXPECT_TRUE(empty.wireEnergy().empty());
  EXPECT_TRUE(empty.motorRotation().empty());
  EXPECT_TRUE(empty.faults().empty());
  EXPECT_TRUE(empty.breakerCurrents().empty());

  const NodeV n{230};
  EXPECT_EQ(n.phase, 0);
  EXPECT_EQ(n.label, "");
  EXPECT_FALSE(n.phaseColor.has_value());
  EXPECT_FALSE(n.dc || n.neutral || n.mnaOnly);
  EXPECT_EQ(NodeV({.v = 219.4, .phase = 120, .label = "L2", .phaseColor = "#ca8a04"}).copy(),
            NodeV({.v = 219.4, .phase = 120, .label = "L2", .phaseColor = "#ca8a04"}));

  const WireEnergy w{true, 230};
  EXPECT_FALSE(w.fromIsHigh.has_value());
  EXPECT_EQ(CompPower({1, 2, 3}).status, "ok");
  EXPECT_EQ(WireData{}.color, "default");
  EXPECT_EQ(WireData{}.style, "bezier");
}

TEST(SolveResult, WithFaultsSharesTheSolveAndLeavesTheSourceAlone) {
  SolveResultFields f;
  f.nodeV.set("1:L", NodeV{220});
  const SolveResult r(std::move(f));
  const SolveResult withF =
      r.withFaults({{"1", "MCB 1P TRIPPED", "err"}}, OrderedMap<double>{{"1", 18.18}});
  EXPECT_TRUE(r.faults().empty());
  EXPECT_EQ(withF.faults().size(), 1u);
  // Compares addresses, not content: both results must refer to the same solved map, so attaching
  // faults costs no copy of the solve.
  EXPECT_EQ(&withF.nodeV(), &r.nodeV());
  EXPECT_DOUBLE_EQ(withF.breakerCurrents().at("1"), 18.18);
}

TEST(OrderedMap, KeepsInsertionOrderAcrossReplaceAndErase) {
  OrderedMap<int> m;
  m.set("b", 1);
  m.set("a", 2);
  m.set("c", 3);
  m.set("b", 4);  // replacing keeps the place
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(m.erase("a"));
  EXPECT_FALSE(m.erase("zz"));
  m.set("a", 5);  // a removed key comes back at the end
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(m.at("c"), 3);
  EXPECT_EQ(*m.find("b"), 4);
  EXPECT_THROW((void)m.at("zz"), std::out_of_range);
}

}  // namespace
TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  // Sits exactly at the limit. One more array or object around it makes limit + 1 levels, which is
  // the smallest text that must be turned down.
  const std::string deep = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
  const struct {
    std::string text;
    bool within;
  } cases[] = {
      {"", true},
      {deep, true},
      {"[" + deep + "]", false},
      {"{\"a\":" + deep + "}", false},
      // Brackets inside texts, escaped quotes and unbalanced closers do not count.
      {"[\"" + std::string(1000, '[') + "\"]", true},
      {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {std::string(1000, ']') + deep, true},
  };
  for (const auto& c : cases) {
    // The label is cut to 40 characters because some texts run past a thousand.
    EXPECT_EQ(jsonNestingWithin(c.text), c.within) << c.text.substr(0, 40);
  }
  // By default a refused text comes back as a discarded value; with true as the second argument
  // the same text throws instead.
  EXPECT_TRUE(parseOutsideJson<Json>("[" + deep + "]").is_discarded());
  EXPECT_THROW(parseOutsideJson<Json>("[" + deep + "]", true), Json::parse_error);
  EXPECT_EQ(parseOutsideJson<Json>(deep).dump().size(), deep.size());
  EXPECT_TRUE(parseOutsideJson<Json>("[1,").is_discarded());
}

}  // namespace korvane
