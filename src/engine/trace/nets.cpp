/*
 * Union-find over key numbers whose table grows inside root(), so keys may be numbered between
 * calls.
 */
#include "engine/trace/nets.h"

#include <utility>

#include "engine/trace/trace_state.h"

namespace korvane::trace {

int Nets::root(int key) {
  // Keys numbered since the last call start as nets of their own.
  for (int k = static_cast<int>(parent_.size()); k < static_cast<int>(s_.keyCount()); ++k) {
    parent_.push_back(k);
  }
  // The second loop repoints the path's keys straight at the root, shortening later lookups.
  int r = key;
  while (parent_[r] != r) r = parent_[r];
  while (parent_[key] != r) key = std::exchange(parent_[key], r);
  return r;
}

void Nets::unite(int a, int b) {
  const int rootA = root(a);
  // Direction decides the name: unite(1, 2) then unite(2, 3) leaves root 3.
  parent_[rootA] = root(b);
}

const std::string& Nets::name(int key) { return s_.text(root(key)); }

std::string Nets::find(std::string_view key) {
  const KeyId k = s_.key(key);
  return k == kNoKey ? std::string(key) : name(k);
}

}  // namespace korvane::trace
