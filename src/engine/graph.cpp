#include "engine/graph.h"

#include "engine/models/component.h"

namespace korvane {

WireGraph buildGraph(const std::vector<WireData>& wires) {
  WireGraph graph;
  graph.reserve(wires.size() * 2);
  for (const WireData& w : wires) {
    std::string fromKey = terminalKey(w.from.id, w.from.tid);
    std::string toKey = terminalKey(w.to.id, w.to.tid);
    // Looked up one after the other: a self-wire appends twice to the same list.
    graph[fromKey].push_back(AdjEntry{toKey, w.id});
    graph[toKey].push_back(AdjEntry{std::move(fromKey), w.id});
  }
  return graph;
}

}  // namespace korvane
