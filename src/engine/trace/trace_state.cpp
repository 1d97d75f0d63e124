#include "engine/trace/trace_state.h"

#include <algorithm>

#include "engine/trace/trace_types.h"

namespace korvane::trace {

void TraceState::build() {
  const std::vector<CompInstance>& comps = snapshot.comps;
  compIndex.reserve(comps.size());
  for (CompInstance& c : snapshot.comps) compIndex[c.id] = &c;

  // The terminals of each indexed component are numbered in a row without hashing; a
  // repeated id shares the keys of the component that the index holds.
  compFlags_.resize(comps.size());
  compKeyStart_.resize(comps.size() + 1);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    compKeyStart_[i + 1] = compKeyStart_[i] + static_cast<std::uint32_t>(comps[i].terms().size());
  }
  compKeys_.assign(compKeyStart_.back(), kNoKey);
  keyComp_.reserve(compKeys_.size() + 8);
  keyColon_.reserve(compKeys_.size() + 8);
  std::vector<std::size_t> later;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const CompInstance& c = comps[i];
    compFlags_[i] = typeFlags(c.defId);
    CompInstance* owner = compIndex.find(c.id)->second;
    if (owner != &c || c.id.find(':') != std::string::npos) {
      later.push_back(i);
      continue;
    }
    KeyId* ids = compKeys_.data() + compKeyStart_[i];
    for (const TermDef& t : c.terms()) *ids++ = addKey(nk(c.id, t.id), owner, c.id.size());
  }
  liveHops.assign(keyText_.size(), kUnsetHop);
  neutralHops.assign(keyText_.size(), kUnsetHop);
  nodeSlot_.assign(keyText_.size(), -1);
  for (const std::size_t i : later) {
    const CompInstance& c = comps[i];
    KeyId* ids = compKeys_.data() + compKeyStart_[i];
    for (const TermDef& t : c.terms()) *ids++ = internKey(nk(c.id, t.id));
  }

  const std::vector<WireData>& wires = snapshot.wires;
  wireFrom.resize(wires.size());
  wireTo.resize(wires.size());
  // Reserved for every wire, so the records never move and their addresses can be kept;
  // a repeated wire id gets the one record back.
  wireEnergy.reserve(wires.size());
  wireRecords_.resize(wires.size());
  for (std::size_t w = 0; w < wires.size(); ++w) {
    wireFrom[w] = endKey(wires[w].from);
    wireTo[w] = endKey(wires[w].to);
    wireRecords_[w] = &wireEnergy.set(wires[w].id, WireEnergy{});
  }
  buildAdjacency();
  nodeV.reserve(keyText_.size());
}

void TraceState::buildAdjacency() {
  // One flat list, each key's run in wire order, as buildGraph orders its lists.
  const std::size_t keys = keyText_.size();
  adjStart_.assign(keys + 1, 0);
  for (std::size_t w = 0; w < wireFrom.size(); ++w) {
    ++adjStart_[wireFrom[w] + 1];
    ++adjStart_[wireTo[w] + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) adjStart_[k + 1] += adjStart_[k];
  adjList_.resize(adjStart_.back());
  std::vector<std::uint32_t> fill(adjStart_.begin(), adjStart_.end() - 1);
  for (std::size_t w = 0; w < wireFrom.size(); ++w) {
    const int wire = static_cast<int>(w);
    adjList_[fill[wireFrom[w]]++] = {wireTo[w], wire};
    adjList_[fill[wireTo[w]]++] = {wireFrom[w], wire};
  }
}

KeyId TraceState::addKey(std::string text, CompInstance* comp, std::size_t colon) {
  const KeyId k = static_cast<KeyId>(keyText_.size());
  keyText_.push_back(std::move(text));
  keyComp_.push_back(comp);
  keyColon_.push_back(static_cast<std::uint32_t>(colon));
  return k;
}

KeyId TraceState::endKey(const WireEnd& end) {
  auto it = compIndex.find(end.id);
  if (it != compIndex.end()) {
    const KeyId k = termKey(*it->second, end.tid);
    if (k != kNoKey) return k;
  }
  return internKey(nk(end.id, end.tid));
}

KeyId TraceState::key(std::string_view text) const {
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    auto it = compIndex.find(text.substr(0, colon));
    if (it != compIndex.end()) {
      const CompInstance& c = *it->second;
      const std::string_view tid = text.substr(colon + 1);
      const std::vector<TermDef>& terms = c.terms();
      const std::span<const KeyId> ids = termKeys(c);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (terms[i].id == tid && ids[i] != kNoKey) return ids[i];
      }
    }
  }
  auto it = keyIds_.find(text);
  return it == keyIds_.end() ? kNoKey : it->second;
}

KeyId TraceState::key(std::string_view compId, std::string_view tid) const {
  return key(nk(compId, tid));
}

KeyId TraceState::internKey(std::string_view text) {
  const KeyId found = key(text);
  if (found != kNoKey) return found;
  const KeyId k = addKey(std::string(text), compOf(text), std::min(text.find(':'), text.size()));
  keyIds_.emplace(std::string(text), k);
  liveHops.push_back(kUnsetHop);
  neutralHops.push_back(kUnsetHop);
  nodeSlot_.push_back(-1);
  // A key made after the wire graph has no wires.
  if (!adjStart_.empty()) adjStart_.push_back(adjStart_.back());
  return k;
}

std::span<const KeyId> TraceState::termKeys(const CompInstance& comp) const {
  const std::size_t idx = compIndexOf(comp);
  if (idx + 1 >= compKeyStart_.size()) return {};
  return std::span<const KeyId>(compKeys_).subspan(compKeyStart_[idx],
                                                   compKeyStart_[idx + 1] - compKeyStart_[idx]);
}

KeyId TraceState::termKey(const CompInstance& comp, std::string_view tid) const {
  const std::vector<TermDef>& terms = comp.terms();
  const std::span<const KeyId> ids = termKeys(comp);
  for (std::size_t i = 0; i < ids.size() && i < terms.size(); ++i) {
    if (terms[i].id == tid && ids[i] != kNoKey) return ids[i];
  }
  return key(nk(comp.id, tid));
}

std::span<const KeyAdj> TraceState::adj(KeyId k) const {
  if (k == kNoKey || static_cast<std::size_t>(k) + 1 >= adjStart_.size()) return {};
  return std::span<const KeyAdj>(adjList_).subspan(adjStart_[k], adjStart_[k + 1] - adjStart_[k]);
}

KeyId TraceState::internTermKey(const CompInstance& comp, std::string_view tid) {
  const KeyId k = termKey(comp, tid);
  return k != kNoKey ? k : internKey(nk(comp.id, tid));
}

std::string_view TraceState::tidOf(KeyId k) const {
  const std::string& text = keyText_[k];
  const std::size_t colon = keyColon_[k];
  return colon < text.size() ? std::string_view(text).substr(colon + 1) : std::string_view{};
}

std::string_view TraceState::compIdOf(KeyId k) const {
  return std::string_view(keyText_[k]).substr(0, keyColon_[k]);
}

void TraceState::syncNodes() {
  // Records written straight into nodeV by text are numbered here, in order.
  for (; nodeSynced_ < nodeV.size(); ++nodeSynced_) {
    const KeyId k = internKey((nodeV.begin() + static_cast<std::ptrdiff_t>(nodeSynced_))->first);
    nodeSlot_[k] = static_cast<int>(nodeSynced_);
  }
}

NodeV* TraceState::node(KeyId k) {
  if (k == kNoKey) return nullptr;
  if (nodeSynced_ != nodeV.size()) syncNodes();
  const int slot = nodeSlot_[k];
  return slot < 0 ? nullptr : &(nodeV.begin() + slot)->second;
}

NodeV& TraceState::setNode(KeyId k, NodeV nv) {
  if (NodeV* existing = node(k)) {
    *existing = std::move(nv);
    return *existing;
  }
  nodeSlot_[k] = static_cast<int>(nodeV.size());
  NodeV& made = nodeV.set(keyText_[k], std::move(nv));
  nodeSynced_ = nodeV.size();
  return made;
}

double TraceState::volt(KeyId k) const {
  const NodeV* nv = node(k);
  return nv ? nv->v : 0;
}

int TraceState::liveHopOr(KeyId k, int fallback) const {
  if (k == kNoKey || liveHops[k] == kUnsetHop) return fallback;
  return liveHops[k];
}

int TraceState::neutralHopOr(KeyId k, int fallback) const {
  if (k == kNoKey || neutralHops[k] == kUnsetHop) return fallback;
  return neutralHops[k];
}

std::size_t TraceState::compIndexOf(const CompInstance& comp) const {
  const CompInstance* first = snapshot.comps.data();
  if (&comp < first || &comp >= first + snapshot.comps.size()) return snapshot.comps.size();
  return static_cast<std::size_t>(&comp - first);
}

unsigned TraceState::flagsOf(const CompInstance& comp) const {
  const std::size_t idx = compIndexOf(comp);
  return idx < compFlags_.size() ? compFlags_[idx] : typeFlags(comp.defId);
}

const std::vector<CondPair>& TraceState::pairsOf(const CompInstance& comp) {
  const std::size_t idx = compIndexOf(comp);
  if (pairs_.size() < snapshot.comps.size() + 1) {
    pairs_.resize(snapshot.comps.size() + 1);
    pairsReady_.resize(snapshot.comps.size() + 1, 0);
  }
  std::vector<CondPair>& out = pairs_[idx];
  // A component from outside the snapshot shares the last slot and is asked afresh.
  if (pairsReady_[idx] && idx < snapshot.comps.size()) return out;
  out.clear();
  const PairList pairs = getInternalPairs(comp);
  out.reserve(pairs.size());
  for (const TermPair& p : pairs) {
    out.push_back({p.first, p.second, isConductive(comp, p.first, p.second)});
  }
  pairsReady_[idx] = 1;
  return out;
}

CompInstance* TraceState::compOf(std::string_view key) const {
  auto it = compIndex.find(trace::compIdOf(key));
  return it == compIndex.end() ? nullptr : it->second;
}

const WireGraph& TraceState::wireGraph() const {
  if (!graph_) graph_ = buildGraph(snapshot.wires);
  return *graph_;
}

const std::vector<AdjEntry>& TraceState::adjacency(std::string_view key) const {
  static const std::vector<AdjEntry> kNone;
  const auto* entries = wireGraph().find(key);
  return entries ? *entries : kNone;
}

bool TraceState::wired(std::string_view text) const {
  // Before phase 1 has numbered the keys (a state filled by hand) the text graph answers.
  if (adjStart_.empty()) return wireGraph().contains(text);
  return wired(key(text));
}

double TraceState::volt(std::string_view key) const {
  const NodeV* nv = nodeV.find(key);
  return nv ? nv->v : 0;
}

int TraceState::liveHopOr(std::string_view text, int fallback) const {
  return liveHopOr(key(text), fallback);
}

int TraceState::neutralHopOr(std::string_view text, int fallback) const {
  return neutralHopOr(key(text), fallback);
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
