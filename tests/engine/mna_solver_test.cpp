#include "engine/mna_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/gauss_solve.h"
#include "support/mna_fixtures.h"

namespace korvane {
namespace {

struct Solved {
  OrderedMap<double> nets;
  OrderedMap<double> currents;
  OrderedMap<double> voltages;
};

Solved solve(const std::vector<MnaLoad>& loads, const std::vector<MnaSource>& sources) {
  Solved s;
  s.nets = solveMna(loads, s.currents, s.voltages, sources);
  return s;
}

TEST(SolveMna, OneLoad) {
  const Solved s = solve({{"lamp", "L", "N", 484}}, {{"L", "N", 220}});
  EXPECT_EQ(s.nets.keys(), std::vector<std::string>{"L"});
  EXPECT_NEAR(s.nets.at("L"), 219.9999999995, 1e-9);
  EXPECT_NEAR(s.voltages.at("lamp"), 220, 1e-6);
  EXPECT_NEAR(s.currents.at("lamp"), 220.0 / 484, 1e-9);
}

TEST(SolveMna, TwoLoadsInSeries) {
  const Solved s = solve({{"r1", "L", "M", 100}, {"r2", "M", "N", 300}}, {{"L", "N", 220}});
  EXPECT_EQ(s.nets.keys(), (std::vector<std::string>{"L", "M"}));
  EXPECT_NEAR(s.nets.at("M"), 165, 1e-6);
  EXPECT_NEAR(s.voltages.at("r1"), 55, 1e-6);
  EXPECT_NEAR(s.voltages.at("r2"), 165, 1e-6);
  EXPECT_NEAR(s.currents.at("r1"), 0.55, 1e-9);
  EXPECT_NEAR(s.currents.at("r2"), 0.55, 1e-9);
}

TEST(SolveMna, OutputsOfOneComponentAreNeverCombined) {
  const Solved s =
      solve({{"x", "L1", "L2", 100}},
            {{"L1", "N", 219, "sup"}, {"L2", "N", 219, "sup"}, {"L3", "N", 219, "sup"}});
  EXPECT_EQ(s.nets.keys(), (std::vector<std::string>{"L1", "L2", "L3"}));
  for (const auto& [net, v] : s.nets) EXPECT_NEAR(v, 219, 1e-6) << net;
  EXPECT_EQ(s.voltages.at("x"), 0);
  EXPECT_NEAR(s.currents.at("x"), 0, 1e-9);
}

TEST(SolveMna, SourceCombinationRules) {
  const struct {
    const char* name;
    std::vector<MnaSource> sources;
    const char* load;  // "a-b"
    std::vector<std::string> nets;
    double volts;  // of the first net
  } cases[] = {
      // The minus of the first is the plus of the second: the voltages add.
      {"minus meets plus", {{"A", "B", 10, "g1"}, {"B", "C", 5, "g2"}}, "A-C", {"A"}, 15},
      {"plus meets minus", {{"B", "C", 5, "g1"}, {"A", "B", 10, "g2"}}, "A-C", {"A"}, 15},
      // Shared plus: from the first's minus to the second's, by the difference.
      {"shared plus", {{"A", "N", 10, "g1"}, {"A", "M", 4, "g2"}}, "N-M", {"N"}, 6},
      // Shared minus: the earlier source's plus becomes the new plus.
      {"supply then psu", {{"L", "N", 220, "sup"}, {"P", "N", 24, "psu"}}, "L-P", {"L"}, 196},
      {"psu then supply", {{"P", "N", 24, "psu"}, {"L", "N", 220, "sup"}}, "L-P", {"P"}, 196},
      // Sources without a group combine with anything.
      {"ungrouped", {{"L", "N", 220}, {"P", "N", 24}}, "L-P", {"L"}, 196},
      {"one ungrouped", {{"L", "N", 220, "sup"}, {"P", "N", 24}}, "L-P", {"L"}, 196},
      // A chain of three: combined, then the result combined again with the rest.
      {"chain", {{"B", "A", 1, "g1"}, {"D", "C", 3, "g3"}, {"C", "B", 2, "g2"}}, "D-A", {"D"}, 6},
  };
  for (const auto& tc : cases) {
    const std::string load = tc.load;
    const std::string a = load.substr(0, load.find('-'));
    const std::string b = load.substr(load.find('-') + 1);
    const Solved s = solve({{"x", a, b, 1000}}, tc.sources);
    EXPECT_EQ(s.nets.keys(), tc.nets) << tc.name;
    if (!s.nets.empty()) {
      EXPECT_NEAR(s.nets.begin()->second, tc.volts, 1e-5) << tc.name;
    }
    EXPECT_NEAR(s.voltages.at("x"), tc.volts, 1e-5) << tc.name;
  }
}

TEST(SolveMna, LoadsOutsideEveryGroupAndSelfLoops) {
  const Solved s = solve({{"far", "X", "Y", 10}, {"loop", "L", "L", 10}, {"lamp", "L", "N", 100}},
                         {{"L", "N", 230}});
  EXPECT_FALSE(s.voltages.contains("far"));
  EXPECT_FALSE(s.currents.contains("far"));
  EXPECT_EQ(s.voltages.at("loop"), 0);
  EXPECT_EQ(s.currents.at("loop"), 0);
  EXPECT_NEAR(s.voltages.at("lamp"), 230, 1e-5);
  EXPECT_EQ(s.nets.keys(), std::vector<std::string>{"L"});
}

// Two separate sources make two groups that both reach loads x, p and q: each load keeps
// its larger figures, and a later group overwrites the nets an earlier one solved.
TEST(SolveMna, LoadInTwoGroupsKeepsTheLargerFigures) {
  const std::vector<MnaLoad> loads = {
      {"x", "A", "B", 10}, {"p", "B", "N", 10}, {"q", "A", "M", 10}};
  const std::vector<MnaSource> sources = {{"A", "N", 100, "one"}, {"B", "M", 30, "two"}};
  Solved s = solve(loads, sources);
  EXPECT_NEAR(s.voltages.at("x"), 50, 1e-5);  // group N: 50 V, group M: 15 V
  EXPECT_NEAR(s.voltages.at("q"), 15, 1e-5);  // group N: 0 V, group M: 15 V
  EXPECT_NEAR(s.voltages.at("p"), 50, 1e-5);
  EXPECT_NEAR(s.currents.at("x"), 5, 1e-6);
  EXPECT_NEAR(s.currents.at("q"), 1.5, 1e-6);
  EXPECT_EQ(s.nets.keys(), (std::vector<std::string>{"A", "B", "M", "N"}));
  EXPECT_NEAR(s.nets.at("A"), 15, 1e-5);
  EXPECT_NEAR(s.nets.at("B"), 30, 1e-5);
  EXPECT_NEAR(s.nets.at("M"), 100, 1e-5);
  EXPECT_NEAR(s.nets.at("N"), 30, 1e-5);

  // Entries the caller already holds are only ever raised.
  Solved held;
  held.voltages.set("x", 80);
  held.currents.set("x", 0.1);
  solveMna(loads, held.currents, held.voltages, sources);
  EXPECT_EQ(held.voltages.at("x"), 80);
  EXPECT_NEAR(held.currents.at("x"), 5, 1e-6);
}

TEST(SolveMna, SmallDropReportsNoVoltageButItsCurrent) {
  const Solved s = solve({{"r1", "A", "B", 96}, {"r2", "B", "N", 4}}, {{"A", "N", 1}});
  EXPECT_EQ(s.voltages.at("r2"), 0);
  EXPECT_NEAR(s.currents.at("r2"), 0.01, 1e-9);
  EXPECT_NEAR(s.voltages.at("r1"), 0.96, 1e-9);
}

// Each pass takes the loads that touched the set when the pass began: "b-d" joins in the
// second pass although "a-b" added B before it in the first.
TEST(SolveMna, NetsJoinPassByPass) {
  const Solved s =
      solve({{"ab", "A", "B", 10}, {"bd", "B", "D", 10}, {"ac", "A", "C", 10}}, {{"A", "N", 10}});
  EXPECT_EQ(s.nets.keys(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(SolveMna, EmptyInputsLeaveTheMapsAlone) {
  Solved s;
  s.voltages.set("x", 1);
  EXPECT_TRUE(solveMna({}, s.currents, s.voltages, {{"L", "N", 230}}).empty());
  EXPECT_TRUE(solveMna({{"x", "L", "N", 10}}, s.currents, s.voltages, {}).empty());
  EXPECT_EQ(s.voltages.size(), 1u);
  EXPECT_TRUE(s.currents.empty());
}

TEST(SolveMna, LargeNetworksSolve) {
  const testing::MnaNetwork ladder = testing::resistorLadder(200);
  const Solved l = solve(ladder.loads, ladder.sources);
  EXPECT_EQ(l.nets.size(), 200u);
  EXPECT_NEAR(l.nets.at("n0"), 230, 1e-5);
  // Every step down the ladder loses voltage.
  for (std::size_t i = 1; i < l.nets.size(); ++i) {
    EXPECT_LT((l.nets.begin() + i)->second, (l.nets.begin() + i - 1)->second);
  }

  const testing::MnaNetwork board = testing::lampBoard(120);
  const Solved b = solve(board.loads, board.sources);
  EXPECT_EQ(b.nets.size(), 243u);
  const double lampOhms = 230.0 * 230.0 / 60;
  EXPECT_NEAR(b.voltages.at("lamp7"), 230 * lampOhms / (lampOhms + 1), 1e-5);
  EXPECT_NEAR(b.currents.at("lamp7"), 230 / (lampOhms + 1), 1e-8);

  const testing::MnaNetwork cells = testing::seriesSources(50, 12);
  const Solved c = solve(cells.loads, cells.sources);
  EXPECT_EQ(c.nets.size(), 1u);
  EXPECT_NEAR(c.voltages.at("load"), 600, 1e-3);
}

// ---- The elimination against the plain dense loops.

std::vector<double> denseSolve(std::vector<double> a, std::size_t n) {
  const std::size_t w = n + 1;
  auto at = [&](std::size_t r, std::size_t c) -> double& { return a[r * w + c]; };
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    double best = std::abs(at(k, k));
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::abs(at(i, k)) > best) {
        best = std::abs(at(i, k));
        p = i;
      }
    }
    if (best < 1e-12) continue;
    for (std::size_t m = 0; m < w; ++m) std::swap(at(k, m), at(p, m));
    for (std::size_t l = k + 1; l < n; ++l) {
      const double f = at(l, k) / at(k, k);
      for (std::size_t m = k; m < w; ++m) at(l, m) -= f * at(k, m);
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t k = n; k-- > 0;) {
    if (std::abs(at(k, k)) < 1e-12) continue;
    double sum = 0;
    for (std::size_t l = k + 1; l < n; ++l) sum += at(k, l) * x[l];
    x[k] = (at(k, n) - sum) / at(k, k);
  }
  return x;
}

bool sameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(GaussSolve, MatchesDenseLoopsBitForBit) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> value(-5, 5);
  std::uniform_int_distribution<int> pick(0, 99);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = 1 + static_cast<std::size_t>(pick(rng) % 12);
    const int density = 10 + pick(rng) % 60;
    std::vector<double> a(n * (n + 1), 0.0);
    for (double& v : a) {
      const int r = pick(rng);
      if (r < density) v = std::round(value(rng));  // whole numbers: ties for the pivot
      if (trial % 4 == 0 && r == 99) v = (pick(rng) % 2) ? inf : nan;
      if (trial % 5 == 0 && r == 98) v = 1e-13;  // below the pivot floor
    }
    std::vector<double> sparse = a;
    const std::vector<double> fast = gaussSolve(sparse, n);
    const std::vector<double> dense = denseSolve(a, n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(sameDouble(fast[i], dense[i]))
          << "trial " << trial << " x[" << i << "] " << fast[i] << " vs " << dense[i];
    }
  }
}

TEST(GaussSolve, FloatingUnknownsReadZero) {
  // x0 is held at 2; x1 appears in no equation.
  std::vector<double> a = {1, 0, 2, 0, 0, 0};
  EXPECT_EQ(gaussSolve(a, 2), (std::vector<double>{2, 0}));
}

// ---- Load model

CompInstance load(std::string defId, Json props) {
  return CompInstance{.id = "7", .defId = std::move(defId), .props = std::move(props)};
}

TEST(LoadR, Table) {
  const struct {
    const char* defId;
    Json props;
    double ohms;
  } cases[] = {
      {"bulb", {{"V", "230"}, {"W", "60"}}, 230.0 * 230.0 / 60},
      {"bulb", {{"V", 230}, {"kW", 0.1}}, 230.0 * 230.0 / 100},
      {"bulb", {{"V", 230}, {"kW", "2kW"}}, 230.0 * 230.0 / 2000},
      {"bulb", {{"V", 230}}, 230.0 * 230.0 / 100},
      {"bulb", Json::object(), 220.0 * 220.0 / 100},
      {"heater", {{"W", 0}, {"kW", "none"}}, 220.0 * 220.0 / 100},  // no number: NaN, then 100
      {"heater", {{"W", 0}, {"kW", nullptr}}, 220.0 * 220.0 / 100},
      {"heater", {{"W", "2000"}, {"kW", 5}}, 220.0 * 220.0 / 2000},  // "W" wins
      {"heater", {{"W", -50}}, 220.0 * 220.0 / -50},
      {"heater", Json::array(), 220.0 * 220.0 / 100},  // not a map: defaults
      {"buzzer", {{"V", 24}, {"W", 5}}, 1000},
      {"plt_red", Json::object(), 1000},
      {"tower_dc", {{"W", 1}}, 1000},
      {"starter_m", Json::object(), 1000},
  };
  for (const auto& tc : cases) {
    EXPECT_DOUBLE_EQ(loadR(load(tc.defId, tc.props)), tc.ohms) << tc.defId << " " << tc.props;
  }
}

TEST(RealI, Table) {
  const struct {
    Json props;
    std::optional<double> solverAmps;
    double volts;
    double amps;
  } cases[] = {
      {{{"W", 60}}, 0.004, 230, 0},            // the solver's current, rounded
      {{{"W", 60}}, 0.2749, 230, 0.27},        //
      {{{"W", 60}}, 0.125, 230, 0.13},         // halves away from zero
      {{{"W", 60}}, std::nullopt, 230, 0.26},  // no solver current: watts over volts
      {{{"W", 60}}, 0.0, 230, 0.26},           // zero counts as none
      {{{"W", 60}}, -1.0, 230, 0.26},          // so does a negative entry
      {{{"W", 60}}, std::nullopt, 0, 0},
      {{{"W", 60}}, std::nullopt, std::nan(""), 0},
      {Json::object(), std::nullopt, 10, 0.5},  // 5 W when nothing is rated
      {{{"kW", 1.2}}, std::nullopt, 230, 5.22},
  };
  for (const auto& tc : cases) {
    OrderedMap<double> currents;
    if (tc.solverAmps) currents.set("7", *tc.solverAmps);
    EXPECT_EQ(realI(load("bulb", tc.props), currents, tc.volts), tc.amps)
        << tc.props << " " << tc.volts;
  }
}

}  // namespace
}  // namespace korvane
