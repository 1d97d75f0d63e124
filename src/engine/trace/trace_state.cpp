#include "engine/trace/trace_state.h"

namespace korvane::trace {

CompInstance* TraceState::compOf(std::string_view key) const {
  auto it = compIndex.find(compIdOf(key));
  return it == compIndex.end() ? nullptr : it->second;
}

const std::vector<AdjEntry>& TraceState::adjacency(std::string_view key) const {
  static const std::vector<AdjEntry> kNone;
  const auto* entries = graph.find(key);
  return entries ? *entries : kNone;
}

double TraceState::volt(std::string_view key) const {
  const NodeV* nv = nodeV.find(key);
  return nv ? nv->v : 0;
}

int TraceState::liveHopOr(std::string_view key, int fallback) const {
  auto it = liveHops.find(key);
  return it == liveHops.end() ? fallback : it->second;
}

const std::vector<CondPair>& TraceState::pairsOf(const CompInstance& comp) {
  auto [it, fresh] = pairCache.try_emplace(&comp);
  if (fresh) {
    const PairList pairs = getInternalPairs(comp);
    it->second.reserve(pairs.size());
    for (const TermPair& p : pairs) {
      it->second.push_back({p.first, p.second, isConductive(comp, p.first, p.second)});
    }
  }
  return it->second;
}

double TraceState::driveOutput(std::string_view compId) const {
  auto it = driveOut.find(compId);
  return it == driveOut.end() ? 0 : it->second.output;
}

bool TraceState::driveInputLive(std::string_view compId) const {
  auto it = driveOut.find(compId);
  return it != driveOut.end() && it->second.inputLive;
}

const TransformerOut* TraceState::transformer(std::string_view compId) const {
  auto it = transformerOut.find(compId);
  return it == transformerOut.end() ? nullptr : &it->second;
}

const ChopperOut* TraceState::chopper(std::string_view compId) const {
  auto it = chopperOut.find(compId);
  return it == chopperOut.end() ? nullptr : &it->second;
}

std::string nk(std::string_view compId, std::string_view tid) { return terminalKey(compId, tid); }

std::string_view tidOf(std::string_view key) {
  const std::size_t colon = key.find(':');
  return colon == std::string_view::npos ? std::string_view{} : key.substr(colon + 1);
}

std::string_view compIdOf(std::string_view key) { return key.substr(0, key.find(':')); }

}  // namespace korvane::trace
