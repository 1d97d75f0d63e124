// Two ordered maps hold the same keys in the same order, each with an equal value.
#pragma once

#include <gtest/gtest.h>

#include "engine/models/ordered_map.h"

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

}  // namespace korvane::testing
