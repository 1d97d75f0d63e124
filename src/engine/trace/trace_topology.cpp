/*
 * Numbers a circuit's terminal keys and lays its wires out as a graph over those numbers. build()
 * fills an empty object in a fixed order: component index, terminals, wire ends, then adjacency
 * and hashes, which need the final key count. A terminal numbered in its component's run is found
 * by scanning that run, any other key by its text in keyIds; key() tries the two in that order.
 */
#include "engine/trace/trace_topology.h"

#include <algorithm>

#include "engine/trace/trace_types.h"

namespace korvane::trace {

void TraceTopology::build(const Snapshot& s) {
  const std::vector<CompInstance>& comps = s.comps;
  compsData_ = comps.data();
  compsCount_ = comps.size();
  compIndex.reserve(comps.size());
  for (CompInstance& c : s.comps) compIndex[c.id] = &c;

  // The terminals of each indexed component are numbered in a row without hashing; a
  // repeated id shares the keys of the component that the index holds.
  compFlags.resize(comps.size());
  compKeyStart.assign(comps.size() + 1, 0);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    // Running totals: components with 3, 2 and 4 terminals give 0, 3, 5, 9, so the second one owns
    // slots 3 and 4.
    compKeyStart[i + 1] = compKeyStart[i] + static_cast<std::uint32_t>(comps[i].terms().size());
  }
  // Slots hold kNoKey until their component is numbered, and ownTermKey skips them, so a lookup
  // during the second pass cannot return an unset slot.
  compKeys.assign(compKeyStart.back(), kNoKey);
  keyComp.reserve(compKeys.size() + 8);
  keyColon.reserve(compKeys.size() + 8);
  keyByNumber.reserve(compKeys.size() + 8);
  std::vector<std::size_t> later;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const CompInstance& c = comps[i];
    compFlags[i] = typeFlags(c.defId);
    CompInstance* owner = compIndex.find(c.id)->second;
    // Text lookups cut at the first ':', so an id that holds one is not found through its own run.
    // It waits, like a repeated id, until internKey can match its texts against all the plain
    // runs.
    if (owner != &c || c.id.find(':') != std::string::npos) {
      later.push_back(i);
      continue;
    }
    KeyId* ids = compKeys.data() + compKeyStart[i];
    const std::vector<TermDef>& terms = c.terms();
    for (std::size_t t = 0; t < terms.size(); ++t) {
      ids[t] = addKey(terminalKey(c.id, terms[t].id), owner, c.id.size());
      for (std::size_t earlier = 0; earlier < t; ++earlier) {
        // ownTermKey stops at the first copy of a terminal id, so a text lookup never yields the
        // later copy's number.
        if (terms[earlier].id == terms[t].id) keyByNumber[ids[t]] = 0;
      }
    }
  }
  for (const std::size_t i : later) {
    const CompInstance& c = comps[i];
    KeyId* ids = compKeys.data() + compKeyStart[i];
    for (const TermDef& t : c.terms()) *ids++ = internKey(terminalKey(c.id, t.id));
  }

  const std::vector<WireData>& wires = s.wires;
  wireFrom.resize(wires.size());
  wireTo.resize(wires.size());
  wireRecords.reserve(wires.size());
  wireEntry.resize(wires.size());
  for (std::size_t w = 0; w < wires.size(); ++w) {
    wireFrom[w] = endKey(wires[w].from);
    wireTo[w] = endKey(wires[w].to);
    const std::string& id = wires[w].id;
    if (wireRecords.tryAdd(id).second) {
      wireEntry[w] = static_cast<std::uint32_t>(wireRecords.size() - 1);
    } else {
      // Only a repeated id needs this scan: wires with ids a, b, a get entries 0, 1, 0.
      auto first = std::find_if(wireRecords.begin(), wireRecords.end(),
                                [&](const auto& item) { return item.first == id; });
      wireEntry[w] = static_cast<std::uint32_t>(first - wireRecords.begin());
    }
  }
  buildAdjacency();
  keyHash.reserve(keyText.size());
  for (const std::string& text : keyText) keyHash.push_back(OrderedMap<NodeV>::hashOf(text));

  shape_.record(s);
}

bool TraceTopology::matches(const Snapshot& s) const { return shape_.matches(s); }

void TraceTopology::buildAdjacency() {
  // One flat list, each key's run in wire order, as buildGraph orders its lists.
  const std::size_t keys = keyText.size();
  // Counts go one slot ahead so that the running sum turns them into starts. With three keys and
  // wires 0-1 and 1-2, the counts 1, 2, 1 become 0, 1, 3, 4, and key 1 owns slots 1 and 2.
  adjStart.assign(keys + 1, 0);
  for (std::size_t w = 0; w < wireFrom.size(); ++w) {
    ++adjStart[wireFrom[w] + 1];
    ++adjStart[wireTo[w] + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) adjStart[k + 1] += adjStart[k];
  adjList.resize(adjStart.back());
  // A moving copy of the starts, since adjStart itself must keep marking where each run begins.
  std::vector<std::uint32_t> fill(adjStart.begin(), adjStart.end() - 1);
  for (std::size_t w = 0; w < wireFrom.size(); ++w) {
    const int wire = static_cast<int>(w);
    adjList[fill[wireFrom[w]]++] = {wireTo[w], wire};
    adjList[fill[wireTo[w]]++] = {wireFrom[w], wire};
  }
}

KeyId TraceTopology::addKey(std::string text, CompInstance* comp, std::size_t colon) {
  const KeyId k = static_cast<KeyId>(keyText.size());
  keyText.push_back(std::move(text));
  keyComp.push_back(comp);
  keyColon.push_back(static_cast<std::uint32_t>(colon));
  keyByNumber.push_back(colon < keyText.back().size());
  return k;
}

KeyId TraceTopology::internKey(std::string_view text) {
  const KeyId found = key(text);
  if (found != kNoKey) return found;
  // Without a ':' the whole text serves as the component id, and a colon equal to the size makes
  // addKey clear keyByNumber.
  const std::size_t colon = std::min(text.find(':'), text.size());
  auto owner = compIndex.find(text.substr(0, colon));
  const KeyId k =
      addKey(std::string(text), owner == compIndex.end() ? nullptr : owner->second, colon);
  keyIds.emplace(std::string(text), k);
  return k;
}

KeyId TraceTopology::endKey(const WireEnd& end) {
  auto it = compIndex.find(end.id);
  // The unsplit id is tried first, so a component whose id holds a ':' still gets its own
  // terminal.
  if (it != compIndex.end()) {
    const CompInstance& c = *it->second;
    const KeyId k = ownTermKey(indexOf(c), c, end.tid);
    if (k != kNoKey) return k;
  }
  return internKey(terminalKey(end.id, end.tid));
}

KeyId TraceTopology::key(std::string_view text) const {
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    auto it = compIndex.find(text.substr(0, colon));
    if (it != compIndex.end()) {
      const CompInstance& c = *it->second;
      const KeyId k = ownTermKey(indexOf(c), c, text.substr(colon + 1));
      if (k != kNoKey) return k;
    }
  }
  auto it = keyIds.find(text);
  return it == keyIds.end() ? kNoKey : it->second;
}

std::size_t TraceTopology::indexOf(const CompInstance& comp) const {
  // For a component outside the list, the returned size makes termKeys give an empty run.
  if (&comp < compsData_ || &comp >= compsData_ + compsCount_) return compsCount_;
  return static_cast<std::size_t>(&comp - compsData_);
}

KeyId TraceTopology::ownTermKey(std::size_t compIdx, const CompInstance& comp,
                                std::string_view tid) const {
  const std::vector<TermDef>& terms = comp.terms();
  const std::span<const KeyId> ids = termKeys(compIdx);
  for (std::size_t i = 0; i < ids.size() && i < terms.size(); ++i) {
    if (ids[i] != kNoKey && terms[i].id == tid) return ids[i];
  }
  return kNoKey;
}

std::span<const KeyId> TraceTopology::termKeys(std::size_t compIdx) const {
  if (compIdx + 1 >= compKeyStart.size()) return {};
  return std::span<const KeyId>(compKeys).subspan(
      compKeyStart[compIdx], compKeyStart[compIdx + 1] - compKeyStart[compIdx]);
}

std::span<const KeyAdj> TraceTopology::adj(KeyId k) const {
  // Keys numbered after the build lie past adjStart and get an empty run.
  if (k == kNoKey || static_cast<std::size_t>(k) + 1 >= adjStart.size()) return {};
  return std::span<const KeyAdj>(adjList).subspan(adjStart[k], adjStart[k + 1] - adjStart[k]);
}

}  // namespace korvane::trace
