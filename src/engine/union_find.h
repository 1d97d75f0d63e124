// Merges terminal keys into nets. Net names depend only on the order of the unions,
// so one circuit always yields the same names.
#pragma once

#include <string>
#include <string_view>

#include "engine/models/ordered_map.h"

namespace korvane {

class UnionFind {
 public:
  // Root of the net holding `key`; registers an unseen key and compresses the path.
  std::string find(std::string_view key);
  // Merges the nets of a and b; b's root becomes the root. (`union` is a C++ keyword.)
  void unite(std::string_view a, std::string_view b);

  const OrderedMap<std::string>& parent() const { return parent_; }

 private:
  OrderedMap<std::string> parent_;
};

}  // namespace korvane
