// The nets of the nodal solve, over the numbered terminal keys of one trace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::trace {

struct TraceState;

// Terminal keys merged in the fixed order of phase 12; a merged net takes the root of
// its second key, so the net names are exactly those that the UnionFind of the terminal
// graph gives for the same unions. Only the bookkeeping runs on key numbers.
class Nets {
 public:
  explicit Nets(TraceState& s) : s_(s) {}

  // The key number of the root of a key's net.
  int root(int key);
  void unite(int a, int b);
  // The name of the net: its root's key text.
  const std::string& name(int key);
  // The name of a key's net by key text; a key that the trace never numbered is a net
  // of its own.
  std::string find(std::string_view key);

 private:
  TraceState& s_;
  std::vector<int> parent_;
};

}  // namespace korvane::trace
