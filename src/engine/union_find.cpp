#include "engine/union_find.h"

namespace korvane {

std::string UnionFind::find(std::string_view key) {
  const std::string* parent = parent_.find(key);
  if (!parent) {
    parent_.set(key, std::string(key));
    return std::string(key);
  }
  if (*parent == key) return std::string(key);

  // First walk up to the root, then walk the same path again pointing every key
  // straight at it; two passes keep the hot path free of a path buffer.
  std::string root = *parent;
  for (const std::string* next = parent_.find(root); next && *next != root;
       next = parent_.find(root)) {
    root = *next;
  }
  std::string* slot = parent_.find(key);
  while (*slot != root) {
    std::string up = std::move(*slot);
    *slot = root;
    slot = parent_.find(up);
  }
  return root;
}

void UnionFind::unite(std::string_view a, std::string_view b) {
  const std::string rootA = find(a);
  std::string rootB = find(b);
  parent_.set(rootA, std::move(rootB));
}

}  // namespace korvane
