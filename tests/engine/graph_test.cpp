/*
 * Checks how wires become a terminal graph and how the union-find merges terminals into nets.
 * Exact orders and root names are compared, so a change in iteration order or merge direction
 * fails here. Where links are read through parent(), the tests see them as they stand, without the
 * path compression that find would cause.
 */
#include "engine/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/union_find.h"

namespace korvane {
namespace {

// Component and terminal are passed apart; the graph joins them into one key such as "3:T1".
WireData wire(std::string id, std::string from, std::string fromTid, std::string to,
              std::string toTid) {
  return WireData{
      std::move(id), {std::move(from), std::move(fromTid)}, {std::move(to), std::move(toTid)}};
}

TEST(BuildGraph, EmptyWireListGivesEmptyGraph) { EXPECT_TRUE(buildGraph({}).empty()); }

// Each wire adds one entry at each end, so four wires give eight entries. Parallel wires stay
// separate, and a wire from a terminal to itself is listed there twice.
TEST(BuildGraph, KeysInFirstUseOrderListsInWireOrder) {
  const std::vector<WireData> wires = {
      wire("w1", "3", "T1", "7", "L"), wire("w2", "7", "N", "3", "T1"),
      wire("w3", "3", "T1", "7", "L"),   // parallel to w1
      wire("w4", "9", "A1", "9", "A1"),  // both ends on one terminal
  };
  const WireGraph g = buildGraph(wires);

  EXPECT_EQ(g.keys(), (std::vector<std::string>{"3:T1", "7:L", "7:N", "9:A1"}));
  EXPECT_EQ(g.at("3:T1"), (std::vector<AdjEntry>{{"7:L", "w1"}, {"7:N", "w2"}, {"7:L", "w3"}}));
  EXPECT_EQ(g.at("7:L"), (std::vector<AdjEntry>{{"3:T1", "w1"}, {"3:T1", "w3"}}));
  EXPECT_EQ(g.at("7:N"), (std::vector<AdjEntry>{{"3:T1", "w2"}}));
  EXPECT_EQ(g.at("9:A1"), (std::vector<AdjEntry>{{"9:A1", "w4"}, {"9:A1", "w4"}}));
  // A terminal that no wire touches has no key at all.
  EXPECT_FALSE(g.contains("7:PE"));
}

std::string key(int i) {
  std::string k = "k";
  k += std::to_string(i);
  return k;
}

// Looking up a key is not read-only: it adds the key. Uniting a key with itself does the same and
// leaves it as its own root.
TEST(UnionFind, FindRegistersUnseenKeysAsTheirOwnRoot) {
  UnionFind uf;
  EXPECT_EQ(uf.find("1:L"), "1:L");
  uf.unite("2:N", "2:N");
  EXPECT_EQ(uf.parent().keys(), (std::vector<std::string>{"1:L", "2:N"}));
  EXPECT_EQ(uf.parent().at("2:N"), "2:N");
}

TEST(UnionFind, SecondArgumentsRootNamesTheMergedNet) {
  UnionFind uf;
  uf.unite("a", "b");
  EXPECT_EQ(uf.find("a"), "b");
  EXPECT_EQ(uf.find("b"), "b");
  // The root of "a" is "b", so "c" joins under "b" and not under "a".
  uf.unite("c", "a");
  EXPECT_EQ(uf.find("a"), "b");
  EXPECT_EQ(uf.find("b"), "b");
  EXPECT_EQ(uf.find("c"), "b");

  // Already one net: nothing changes.
  uf.unite("a", "c");
  EXPECT_EQ(uf.find("c"), "b");
  EXPECT_EQ(uf.parent().keys(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(UnionFind, FindCompressesTheWholePath) {
  UnionFind uf;
  // unite(k_i, k_{i+1}) hangs each root under the next key: a chain k0 -> k1 -> ... -> k9.
  for (int i = 0; i < 9; ++i) uf.unite(key(i), key(i + 1));
  EXPECT_EQ(uf.parent().at("k0"), "k1");
  EXPECT_EQ(uf.parent().at("k5"), "k6");

  // This one call must relink all nine keys below k9, so it has to come before the loop that reads
  // the links.
  EXPECT_EQ(uf.find("k0"), "k9");
  for (const auto& [key, parent] : uf.parent()) EXPECT_EQ(parent, "k9") << key;
}

TEST(UnionFind, FindFromTheMiddleCompressesOnlyItsOwnPath) {
  UnionFind uf;
  for (int i = 0; i < 4; ++i) uf.unite(key(i), key(i + 1));
  // k2 now skips k3, while k0 and k1 lie below the starting point and keep their old links, which
  // still lead to k4.
  EXPECT_EQ(uf.find("k2"), "k4");
  EXPECT_EQ(uf.parent().at("k0"), "k1");
  EXPECT_EQ(uf.parent().at("k1"), "k2");
  EXPECT_EQ(uf.parent().at("k2"), "k4");
  EXPECT_EQ(uf.parent().at("k3"), "k4");
}

}  // namespace
}  // namespace korvane
