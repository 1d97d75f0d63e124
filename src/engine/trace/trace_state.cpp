#include "engine/trace/trace_state.h"

namespace korvane::trace {

CompInstance* TraceState::compOf(std::string_view key) const {
  const std::size_t colon = key.find(':');
  auto it = compIndex.find(key.substr(0, colon));
  return it == compIndex.end() ? nullptr : it->second;
}

const std::vector<AdjEntry>& TraceState::adjacency(std::string_view key) const {
  static const std::vector<AdjEntry> kNone;
  const auto* entries = graph.find(key);
  return entries ? *entries : kNone;
}

std::string nk(std::string_view compId, std::string_view tid) { return terminalKey(compId, tid); }

std::string_view tidOf(std::string_view key) {
  const std::size_t colon = key.find(':');
  return colon == std::string_view::npos ? std::string_view{} : key.substr(colon + 1);
}

}  // namespace korvane::trace
