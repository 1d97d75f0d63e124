// The sparse nodal solve against the dense elimination on random networks: several source
// groups, sources in series, shorted and on one component, near-zero ties, loads across
// one net, and values outside the sparse solve's bounds (where the elimination runs).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/mna_solver.h"
#include "engine/sparse_solve.h"
#include "support/mna_fixtures.h"
#ifndef TIEP
#define TIEP 0.1
#define LO -1
#define HI 6
#define SERIESP 0.2
#endif

namespace korvane {
namespace {

struct Solved {
  OrderedMap<double> nets;
  OrderedMap<double> currents;
  OrderedMap<double> voltages;
};

Solved solve(const testing::MnaNetwork& m, MnaMethod method) {
  Solved s;
  s.nets = solveMna(m.loads, s.currents, s.voltages, m.sources, method);
  return s;
}

std::string net(int i) { return i < 0 ? std::string("N") : "n" + std::to_string(i); }

testing::MnaNetwork randomNetwork(std::mt19937& rng) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  const int nets = pick(2, 120);
  testing::MnaNetwork m;
  const int sources = pick(1, 5);
  for (int i = 0; i < sources; ++i) {
    MnaSource s{net(pick(0, nets - 1)), "N", std::uniform_real_distribution<double>(-50, 400)(rng)};
    if (chance(SERIESP)) s.minus = net(pick(0, nets - 1));  // another group, or in series
    if (chance(0.08)) s.plus = s.minus;                     // shorted
    if (chance(0.3)) s.group = "g" + std::to_string(pick(0, 1));
    m.sources.push_back(s);
  }
  const int loads = pick(nets / 2, nets * 2);
  for (int i = 0; i < loads; ++i) {
    MnaLoad l{"r" + std::to_string(i), net(pick(-1, nets - 1)), net(pick(-1, nets - 1)), 0};
    // Loads from half an ohm to a few kilohms, as lamps, heaters, motors and coils are.
    l.ohms = std::pow(10.0, std::uniform_real_distribution<double>(-0.3, 3.5)(rng));
    if (chance(0.05)) l.b = l.a;  // across one net
    // Beyond the sparse bounds, where the elimination runs: a floating part, a meter's
    // near-short, no resistance, a negative one.
    if (chance(0.003)) l.ohms = 1e15;
    if (chance(0.003)) l.ohms = 0.001;
    if (chance(0.002)) l.ohms = 0;
    if (chance(0.002)) l.ohms = -50;
    m.loads.push_back(l);
  }
  return m;
}

void expectClose(const OrderedMap<double>& sparse, const OrderedMap<double>& dense, double tol,
                 const char* what, int trial) {
  ASSERT_EQ(sparse.keys(), dense.keys()) << what << " trial " << trial;
  for (const auto& [key, v] : dense) {
    const double s = *sparse.find(key);
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(s)) << what << " " << key << " trial " << trial;
      continue;
    }
    EXPECT_NEAR(s, v, tol) << what << " " << key << " trial " << trial;
  }
}

TEST(SparseMna, MatchesTheDenseEliminationOnRandomNetworks) {
  if (!sparseSolveAvailable()) GTEST_SKIP() << "built without a sparse factorization";
  std::mt19937 rng(777);
  const unsigned long long before = sparseSolveCount();
  for (int trial = 0; trial < 1500; ++trial) {
    const testing::MnaNetwork m = randomNetwork(rng);
    const Solved dense = solve(m, MnaMethod::kDense);
    const Solved sparse = solve(m, MnaMethod::kSparse);
    expectClose(sparse.nets, dense.nets, 1e-9, "net", trial);
    // A load's current is its voltage over its ohms: ties of 1e-4 ohm scale the volts' last
    // bits; the reported voltage is 0 below 0.05 V, where rounding may fall either side.
    expectClose(sparse.currents, dense.currents, 1e-5, "current", trial);
    ASSERT_EQ(sparse.voltages.keys(), dense.voltages.keys());
    for (const auto& [key, v] : dense.voltages) {
      const double s = *sparse.voltages.find(key);
      if (std::abs(v - 0.05) > 1e-6 && std::abs(s - 0.05) > 1e-6) {
        EXPECT_NEAR(s, v, 1e-9 * std::max(1.0, v)) << "load " << key << " trial " << trial;
      }
    }
  }
  EXPECT_GT(sparseSolveCount() - before, 400u);
}

TEST(SparseMna, LargeBoardsTakeTheSparseSolveAndAgree) {
  if (!sparseSolveAvailable()) GTEST_SKIP() << "built without a sparse factorization";
  for (const testing::MnaNetwork& m : {testing::resistorLadder(600), testing::lampBoard(300)}) {
    const unsigned long long before = sparseSolveCount();
    const Solved sparse = solve(m, MnaMethod::kAuto);
    EXPECT_EQ(sparseSolveCount() - before, 1u);
    const Solved dense = solve(m, MnaMethod::kDense);
    expectClose(sparse.nets, dense.nets, 1e-9, "net", 0);
    // Solved twice more on the kept analysis: the same answer.
    for (int again = 0; again < 2; ++again) {
      const Solved repeat = solve(m, MnaMethod::kAuto);
      expectClose(repeat.nets, dense.nets, 1e-9, "repeat net", again);
    }
  }
}

}  // namespace
}  // namespace korvane
