/*
 * Prepares each downstream walk and caches which internal pairs conduct. A walk is seeded from the
 * outgoing terminals, then asks for a component's pairs when it reaches one. Visit marks hold the
 * number of the walk that set them, so a new walk need not clear them.
 */
#include "engine/behaviors/downstream_search.h"

#include "engine/conduction.h"

namespace korvane {

CompIndex indexById(const std::vector<CompInstance>& comps) {
  CompIndex index;
  index.reserve(comps.size());
  for (const CompInstance& c : comps) index[c.id] = &c;
  return index;
}

void DownstreamWalker::start(int device, std::span<const std::string_view> behind,
                             std::span<const std::string_view> outgoing) {
  ++generation_;
  stack_.clear();
  starts_.clear();
  for (std::string_view tid : behind) starts_.push_back(index_.terminalNode(device, tid));
  for (std::string_view tid : outgoing) starts_.push_back(index_.terminalNode(device, tid));
  // Sized only after the lookups above, because the loop below indexes the marks by those terminal
  // numbers.
  fitMarks();
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    stamp_[static_cast<std::size_t>(starts_[i])] = generation_;
    // Outgoing terminals are walked even when also listed behind.
    if (i >= behind.size()) stack_.push_back(starts_[i]);
  }
}

std::span<const std::pair<int, int>> DownstreamWalker::conductingPairs(int comp) {
  const auto c = static_cast<std::size_t>(comp);
  if (pairsStart_.size() <= c) {
    pairsStart_.resize(index_.comps().size(), -1);
    pairsCount_.resize(index_.comps().size(), 0);
  }
  // A component without conducting pairs still gets a start of 0 or more, so it is not read again.
  if (pairsStart_[c] < 0) {
    pairsStart_[c] = static_cast<int>(pairs_.size());
    const CompInstance& owner = index_.comps()[c];
    for (const TermPair& pair : getInternalPairs(owner)) {
      if (!isConductive(owner, pair.first, pair.second)) continue;
      const int a = index_.terminalNode(comp, pair.first);
      pairs_.emplace_back(a, index_.terminalNode(comp, pair.second));
    }
    pairsCount_[c] = static_cast<int>(pairs_.size()) - pairsStart_[c];
    fitMarks();
  }
  // The span points into pairs_, so reading another component's pairs for the first time may
  // invalidate it.
  return {pairs_.data() + pairsStart_[c], static_cast<std::size_t>(pairsCount_[c])};
}

}  // namespace korvane
