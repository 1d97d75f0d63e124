/*
 * Keeps the working data of one trace and lets the phases address terminals by small integer ids
 * instead of text. Ids below baseKeys_ come from a topology that can be shared between traces;
 * keys met later get the next ids and live in the extra tables. Arrays indexed by id hold the hops
 * and the position of each record in nodeV, which still owns the records by text. build() must run
 * before any access by id. Internal pairs and the text wire graph are worked out on first use and
 * then kept.
 */
#include "engine/trace/trace_state.h"

#include <algorithm>
#include <memory>

#include "engine/trace/trace_types.h"

namespace korvane::trace {

namespace {

// A single instance whose address doubles as the mark for "no topology given", which build()
// tests. It also keeps base_ from being null.
const std::shared_ptr<const TraceTopology>& emptyTopology() {
  static const std::shared_ptr<const TraceTopology> kEmpty = std::make_shared<TraceTopology>();
  return kEmpty;
}

}  // namespace

TraceState::TraceState(const Snapshot& s, std::shared_ptr<const TraceTopology> topology)
    : snapshot(s), base_(topology ? std::move(topology) : emptyTopology()) {}

void TraceState::build() {
  // A topology passed in is used as it is and not changed; it has to belong to this snapshot,
  // since components are looked up in it by index.
  if (base_ == emptyTopology()) {
    auto made = std::make_shared<TraceTopology>();
    made->build(snapshot);
    base_ = std::move(made);
  }
  const TraceTopology& t = *base_;
  baseKeys_ = t.keyCount();
  built_ = true;
  // Extra ids restart at baseKeys_, so the extra tables must be emptied together.
  extraText_.clear();
  extraIds_.clear();
  extraComp_.clear();
  extraColon_.clear();
  wireFrom = t.wireFrom;
  wireTo = t.wireTo;
  liveHops.assign(baseKeys_, kUnsetHop);
  neutralHops.assign(baseKeys_, kUnsetHop);
  nodeSlot_.assign(baseKeys_, -1);
  // The records never move from here on, so their addresses can be kept.
  wireEnergy = t.wireRecords;
  wireRecords_.resize(t.wireEntry.size());
  for (std::size_t w = 0; w < wireRecords_.size(); ++w) {
    // Goes through wireEntry because wire number and record position need not agree.
    wireRecords_[w] = &(wireEnergy.begin() + static_cast<std::ptrdiff_t>(t.wireEntry[w]))->second;
  }
  nodeV.reserve(baseKeys_);
}

// Looks only and adds nothing. The extra table is searched after the shared one, and kNoKey means
// that neither knows the text.
KeyId TraceState::key(std::string_view text) const {
  const KeyId k = base_->key(text);
  if (k != kNoKey || extraIds_.empty()) return k;
  auto it = extraIds_.find(text);
  return it == extraIds_.end() ? kNoKey : it->second;
}

KeyId TraceState::key(std::string_view compId, std::string_view tid) const {
  return key(nk(compId, tid));
}

// The new id is taken before the tables grow, so it equals the index of the entries pushed below.
// Each per-key array must grow here by one, or indexing with the new id would run past its end.
KeyId TraceState::internKey(std::string_view text) {
  const KeyId found = key(text);
  if (found != kNoKey) return found;
  const KeyId k = static_cast<KeyId>(keyCount());
  extraText_.emplace_back(text);
  extraComp_.push_back(compOf(text));
  // Text without a colon stores its full length, so tidOf gives an empty id and compIdOf gives the
  // whole text.
  extraColon_.push_back(static_cast<std::uint32_t>(std::min(text.find(':'), text.size())));
  extraIds_.emplace(std::string(text), k);
  liveHops.push_back(kUnsetHop);
  neutralHops.push_back(kUnsetHop);
  nodeSlot_.push_back(-1);
  return k;
}

std::span<const KeyId> TraceState::termKeys(const CompInstance& comp) const {
  return base_->termKeys(base_->indexOf(comp));
}

// Tries the component's own terminals in the topology first and builds the key text only when that
// misses. Unlike internTermKey it creates nothing.
KeyId TraceState::termKey(const CompInstance& comp, std::string_view tid) const {
  const KeyId k = base_->ownTermKey(base_->indexOf(comp), comp, tid);
  return k != kNoKey ? k : key(nk(comp.id, tid));
}

KeyId TraceState::internTermKey(const CompInstance& comp, std::string_view tid) {
  const KeyId k = termKey(comp, tid);
  return k != kNoKey ? k : internKey(nk(comp.id, tid));
}

std::string_view TraceState::tidOf(KeyId k) const {
  const std::string& t = text(k);
  const std::size_t colon = colonOf(k);
  return colon < t.size() ? std::string_view(t).substr(colon + 1) : std::string_view{};
}

std::string_view TraceState::compIdOf(KeyId k) const {
  return std::string_view(text(k)).substr(0, colonOf(k));
}

// Works because records are appended and not erased: nodeSynced_ counts those already numbered,
// and the ones behind it are new.
void TraceState::syncNodes() {
  // Records written straight into nodeV by text are numbered here, in order.
  for (; nodeSynced_ < nodeV.size(); ++nodeSynced_) {
    const KeyId k = internKey((nodeV.begin() + static_cast<std::ptrdiff_t>(nodeSynced_))->first);
    nodeSlot_[k] = static_cast<int>(nodeSynced_);
  }
}

// A size mismatch shows that someone wrote to nodeV by text, so the slots are brought up to date
// before the lookup. The pointer holds until nodeV grows.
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
  // node(k) above has already synced, so the current size is exactly the position that the new
  // record will take.
  nodeSlot_[k] = static_cast<int>(nodeV.size());
  const std::string& t = text(k);
  NodeV& made =
      *nodeV.tryAdd(t, isBase(k) ? base_->keyHash[k] : OrderedMap<NodeV>::hashOf(t)).first;
  made = std::move(nv);
  // Counts the new record as numbered, which spares the next node() call a sync.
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

// A component that the topology does not know has its flags worked out from its type.
unsigned TraceState::flagsOf(const CompInstance& comp) const {
  const std::size_t idx = base_->indexOf(comp);
  return idx < base_->compFlags.size() ? base_->compFlags[idx] : typeFlags(comp.defId);
}

std::span<const CondPair> TraceState::pairsOf(const CompInstance& comp) {
  const CompInstance* first = snapshot.comps.data();
  const std::size_t count = snapshot.comps.size();
  // Components outside the snapshot all map to the one spare slot at index count, which is
  // refilled on each call.
  const std::size_t idx =
      &comp < first || &comp >= first + count ? count : static_cast<std::size_t>(&comp - first);
  if (pairs_.size() < count + 1) {
    pairs_.resize(count + 1);
    pairsReady_.resize(count + 1, 0);
  }
  // A component from outside the snapshot is asked afresh each time.
  if (pairsReady_[idx] && idx < count) return pairs_[idx];
  const PairList pairs = getInternalPairs(comp);
  // The spans handed out point into these blocks, so a block must not reallocate. A list that does
  // not fit opens a new block: 10 components reserve 36 pairs, or more if a single list is longer.
  if (pairBlocks_.empty() ||
      pairBlocks_.back().size() + pairs.size() > pairBlocks_.back().capacity()) {
    pairBlocks_.emplace_back().reserve(std::max(pairs.size(), 2 * count + 16));
  }
  std::vector<CondPair>& block = pairBlocks_.back();
  const std::size_t start = block.size();
  for (const TermPair& p : pairs) {
    // Conduction is fixed at the first request for a snapshot component, so a later change of its
    // state is not seen here.
    block.push_back({p.first, p.second, isConductive(comp, p.first, p.second),
                     termKey(comp, p.first), termKey(comp, p.second)});
  }
  pairs_[idx] = std::span<const CondPair>(block.data() + start, pairs.size());
  pairsReady_[idx] = 1;
  return pairs_[idx];
}

CompInstance* TraceState::compOf(std::string_view key) const {
  const KeyMap<CompInstance*>& index = base_->compIndex;
  auto it = index.find(trace::compIdOf(key));
  return it == index.end() ? nullptr : it->second;
}

// Built on the first request by text, since access by id does not need it.
const WireGraph& TraceState::wireGraph() const {
  if (!graph_) graph_ = buildGraph(snapshot.wires);
  return *graph_;
}

const std::vector<AdjEntry>& TraceState::adjacency(std::string_view key) const {
  // Static, so the reference returned for an unknown key stays valid after the call.
  static const std::vector<AdjEntry> kNone;
  const auto* entries = wireGraph().find(key);
  return entries ? *entries : kNone;
}

bool TraceState::wired(std::string_view text) const {
  // Before phase 1 has numbered the keys (a state filled by hand) the text graph answers.
  if (!built_) return wireGraph().contains(text);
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

// A component without a drive record reads as 0 V, the same as a drive that gives no output.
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

// "M1:U" gives "U", and text without a colon gives an empty view. The view borrows from the key
// passed in, so it must not outlive it.
std::string_view tidOf(std::string_view key) {
  const std::size_t colon = key.find(':');
  return colon == std::string_view::npos ? std::string_view{} : key.substr(colon + 1);
}

std::string_view compIdOf(std::string_view key) { return key.substr(0, key.find(':')); }

}  // namespace korvane::trace
