#include "engine/behaviors/downstream_search.h"

#include "engine/conduction.h"

namespace korvane {

CompIndex indexById(const std::vector<CompInstance>& comps) {
  CompIndex index;
  index.reserve(comps.size());
  for (const CompInstance& c : comps) index[c.id] = &c;
  return index;
}

void DownstreamWalker::start(const CompInstance& device, std::span<const std::string_view> behind,
                             std::span<const std::string_view> outgoing) {
  ++generation_;
  stack_.clear();
  std::vector<int> starts;
  starts.reserve(behind.size() + outgoing.size());
  for (std::string_view tid : behind) starts.push_back(index_.node(terminalKey(device.id, tid)));
  for (std::string_view tid : outgoing) starts.push_back(index_.node(terminalKey(device.id, tid)));
  fitMarks();
  for (std::size_t i = 0; i < starts.size(); ++i) {
    stamp_[static_cast<std::size_t>(starts[i])] = generation_;
    // Outgoing terminals are walked even when also listed behind.
    if (i >= behind.size()) stack_.push_back(starts[i]);
  }
}

std::span<const std::pair<int, int>> DownstreamWalker::conductingPairs(int comp) {
  const auto c = static_cast<std::size_t>(comp);
  if (pairsRead_.size() <= c) {
    pairsRead_.resize(index_.comps().size(), 0);
    pairs_.resize(index_.comps().size());
  }
  if (!pairsRead_[c]) {
    pairsRead_[c] = 1;
    const CompInstance& owner = index_.comps()[c];
    for (const TermPair& pair : getInternalPairs(owner)) {
      if (!isConductive(owner, pair.first, pair.second)) continue;
      pairs_[c].emplace_back(index_.node(terminalKey(owner.id, pair.first)),
                             index_.node(terminalKey(owner.id, pair.second)));
    }
    fitMarks();
  }
  return pairs_[c];
}

}  // namespace korvane
