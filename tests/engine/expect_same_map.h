// Two ordered maps hold the same keys in the same order, each with an equal value.
#pragma once

#include <gtest/gtest.h>

#include "engine/models/ordered_map.h"
#include "engine/models/solve_result.h"

namespace korvane::testing {

template <class V>
void expectSameMap(const OrderedMap<V>& actual, const OrderedMap<V>& expected, const char* what) {
  ASSERT_EQ(actual.keys(), expected.keys()) << what;
  auto e = expected.begin();
  for (const auto& [key, value] : actual) {
    EXPECT_TRUE(value == e->second) << what << " " << key;
    ++e;
  }
}

// Two solves agree on every per-terminal, per-wire and per-component record, in order.
inline void expectSameSolveMaps(const SolveResult& actual, const SolveResult& expected) {
  expectSameMap(actual.nodeV(), expected.nodeV(), "nodeV");
  expectSameMap(actual.wireEnergy(), expected.wireEnergy(), "wireEnergy");
  expectSameMap(actual.compPower(), expected.compPower(), "compPower");
  expectSameMap(actual.motorRotation(), expected.motorRotation(), "motorRotation");
}

}  // namespace korvane::testing
