#include "engine/behaviors/downstream_search.h"

#include <unordered_set>

#include "engine/conduction.h"

namespace korvane {

CompIndex indexById(const std::vector<CompInstance>& comps) {
  CompIndex index;
  index.reserve(comps.size());
  for (const CompInstance& c : comps) index[c.id] = &c;
  return index;
}

void walkDownstream(const CompInstance& device, std::span<const std::string_view> behind,
                    std::span<const std::string_view> outgoing, const WireGraph& graph,
                    const CompIndex& byId,
                    const std::function<Reach(const CompInstance&, const std::string&)>& reach) {
  std::unordered_set<std::string, TextHash, std::equal_to<>> visited;
  std::vector<std::string> stack;
  for (std::string_view tid : behind) visited.insert(terminalKey(device.id, tid));
  for (std::string_view tid : outgoing) {
    std::string key = terminalKey(device.id, tid);
    visited.insert(key);
    stack.push_back(std::move(key));
  }
  const auto visit = [&](std::string key) {
    if (visited.insert(key).second) stack.push_back(std::move(key));
  };

  while (!stack.empty()) {
    const std::string key = std::move(stack.back());
    stack.pop_back();
    const std::size_t colon = key.find(':');
    const std::string_view compId = std::string_view(key).substr(0, colon);
    const std::string_view tid =
        colon == std::string::npos ? std::string_view() : std::string_view(key).substr(colon + 1);
    const auto it = byId.find(compId);
    if (it == byId.end()) continue;
    const CompInstance& comp = *it->second;

    const Reach how = reach(comp, key);
    if (how == Reach::kStop) continue;
    if (const auto* adjacent = graph.find(key)) {
      for (const AdjEntry& a : *adjacent) visit(a.otherKey);
    }
    if (how == Reach::kWiresOnly) continue;
    for (const TermPair& pair : getInternalPairs(comp)) {
      const bool atFirst = pair.first == tid;
      const bool atSecond = pair.second == tid;
      if (!atFirst && !atSecond) continue;
      if (!isConductive(comp, pair.first, pair.second)) continue;
      if (atFirst) visit(terminalKey(comp.id, pair.second));
      if (atSecond) visit(terminalKey(comp.id, pair.first));
    }
  }
}

}  // namespace korvane
