// Phases 1 to 4: set-up, supply seeding, the neutral search and the live search.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/trace/trace_helpers.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"
#include "engine/trace_power.h"

namespace korvane {

namespace {

NodeV sourceNode(double v, std::string_view label, std::string_view color = {}, bool dc = false) {
  NodeV nv;
  nv.v = v;
  nv.label = std::string(label);
  if (!color.empty()) nv.phaseColor = std::string(color);
  nv.dc = dc;
  return nv;
}

std::optional<NodeV> threePhaseTerminal(const CompInstance& comp, std::string_view tid) {
  if (tid == "PE" || tid == "N") return sourceNode(0, tid);
  for (std::size_t i = 0; i < kLineLabels.size(); ++i) {
    if (tid != kLineLabels[i]) continue;
    const double v = parseFloatLike(trace::prop(comp, "voltage")).value_or(0);
    NodeV nv = sourceNode(v / std::numbers::sqrt3, tid, kLineColors[i]);
    nv.phase = 120.0 * static_cast<double>(i);
    return nv;
  }
  return std::nullopt;
}

}  // namespace

std::optional<NodeV> getSourceVoltage(const CompInstance& comp, std::string_view tid) {
  if (comp.state != "on") return std::nullopt;
  const std::string& type = comp.defId;
  if (type == "pwr3ph" || type == "generator") return threePhaseTerminal(comp, tid);
  if (type == "pwr1ph") {
    if (tid == "L") {
      const double v = parseFloatLike(trace::prop(comp, "voltage")).value_or(0);
      return sourceNode(v, "L", kColorPositive);
    }
    if (tid == "N" || tid == "PE") return sourceNode(0, tid);
    return std::nullopt;
  }
  if (type == "psu") {
    if (tid == "+24V") return sourceNode(propOr(comp, "outputV", 24), "+24V", kColorPositive, true);
    if (tid == "0V") return sourceNode(0, "0V", {}, true);
    return std::nullopt;
  }
  if (type == "battery") {
    if (tid == "+") {
      const double vb = propOr(comp, "V", 12);
      std::string label = "+";  // appended, not "+" + text: g++ 12 warns on that falsely
      label += jsNum(vb);
      label += 'V';
      return sourceNode(vb, label, kColorPositive, true);
    }
    if (tid == "-") return sourceNode(0, "0V", {}, true);
    return std::nullopt;
  }
  return std::nullopt;
}

namespace trace {

namespace {

NodeV neutralNode(std::string_view label) {
  NodeV nv;
  nv.label = std::string(label);
  nv.neutral = true;
  nv.phaseColor = std::string(kColorNeutral);
  return nv;
}

// Gives a terminal the neutral mark: a fresh neutral record when it has none, else the
// flag alone on the record it has. Returns whether the record is new.
bool markNeutral(TraceState& s, KeyId k) {
  if (NodeV* nv = s.node(k)) {
    nv->neutral = true;
    return false;
  }
  s.setNode(k, neutralNode("N"));
  return true;
}

// The key paired with key k in a conducting internal pair of `comp` (k's component), or
// kNoKey.
KeyId conductingPartner(TraceState& s, const CompInstance& comp, const CondPair& p, KeyId k) {
  if (!p.conducts) return kNoKey;
  if (s.isPairEnd(k, p, false)) return p.second.empty() ? kNoKey : s.pairKey(comp, p, true);
  if (s.isPairEnd(k, p, true)) return p.first.empty() ? kNoKey : s.pairKey(comp, p, false);
  return kNoKey;
}

}  // namespace

void setup(TraceState& s) { s.build(); }

void seedSources(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.state != "on" || !(s.flagsOf(c) & kSourceFlag)) continue;
    for (const TermDef& t : c.terms()) {
      const std::optional<NodeV> nv = getSourceVoltage(c, t.id);
      if (!nv) continue;
      const KeyId k = s.internTermKey(c, t.id);
      if (nv->v > 0) {
        s.setNode(k, *nv);
        s.liveQueue.push_back(k);
      } else if (nv->v == 0) {
        // A supply whose voltage reads 0 seeds its line terminals as neutral too.
        s.setNode(k, neutralNode(t.id));
        s.neutralQueue.push_back(k);
      }
    }
  }
}

void neutralSearch(TraceState& s) {
  for (std::size_t i = 0; i < s.neutralQueue.size(); ++i) {
    const KeyId item = s.neutralQueue[i];
    if (s.neutralHops[item] == kUnsetHop) s.neutralHops[item] = 0;
    const int hop = s.neutralHops[item];

    for (const KeyAdj& e : s.adj(item)) {
      const bool fresh = markNeutral(s, e.other);
      const bool hopless = s.neutralHops[e.other] == kUnsetHop;
      if (hopless) s.neutralHops[e.other] = hop + 1;
      // A key may be queued twice; working it again changes nothing.
      if (hopless || fresh) s.neutralQueue.push_back(e.other);
      WireEnergy* we = s.wireRecord(e.wire);
      if (!we->live) *we = returnWire();
    }

    const CompInstance* comp = s.compOf(item);
    if (!comp || !(s.flagsOf(*comp) & kPassThroughFlag)) continue;
    for (const CondPair& p : s.pairsOf(*comp)) {
      const KeyId k = conductingPartner(s, *comp, p, item);
      if (k == kNoKey) continue;
      markNeutral(s, k);
      if (s.neutralHops[k] == kUnsetHop) {
        s.neutralHops[k] = hop + 1;
        s.neutralQueue.push_back(k);
      }
    }
  }
}

void liveSearch(TraceState& s) {
  // Every key that holds a record now counts as seen, and so does each key queued later.
  std::vector<char> seen(s.keyCount(), 0);
  for (KeyId k = 0; k < static_cast<KeyId>(seen.size()); ++k) seen[k] = s.node(k) != nullptr;
  auto isSeen = [&](KeyId k) { return k < static_cast<KeyId>(seen.size()) && seen[k]; };
  auto markSeen = [&](KeyId k) {
    if (k >= static_cast<KeyId>(seen.size())) seen.resize(s.keyCount(), 0);
    seen[k] = 1;
  };
  for (const KeyId k : s.liveQueue) s.liveHops[k] = 0;
  auto enqueue = [&](KeyId k) {
    if (isSeen(k)) return;
    markSeen(k);
    s.liveQueue.push_back(k);
  };

  std::vector<KeyId> others;
  for (std::size_t i = 0; i < s.liveQueue.size(); ++i) {
    const KeyId item = s.liveQueue[i];
    const NodeV* found = s.node(item);
    if (!found || found->v == 0) continue;
    // A copy: nodeV grows below, which may move its records.
    const NodeV nv = *found;
    const int h = s.liveHopOr(item, 0);

    const CompInstance* comp = s.compOf(item);
    const bool isLoad = comp && (s.flagsOf(*comp) & kLoadFlag);
    others.clear();
    if (comp) {
      for (const CondPair& p : s.pairsOf(*comp)) {
        // Conduction depends only on the two terminals, so a repeat can be dropped here.
        const KeyId k = conductingPartner(s, *comp, p, item);
        if (k == kNoKey) continue;
        if (std::find(others.begin(), others.end(), k) == others.end()) others.push_back(k);
      }
    }

    for (const KeyId k : others) {
      if (s.liveHops[k] == kUnsetHop) s.liveHops[k] = h + 1;
      if (!isLoad) {
        if (!s.node(k)) s.setNode(k, nv);
        enqueue(k);
      }
      for (const KeyAdj& e : s.adj(k)) {
        WireEnergy* we = s.wireRecord(e.wire);
        // At a load the far side is a return, unless something already made it live.
        if (isLoad) {
          if (!we->live) *we = returnWire();
        } else {
          *we = liveWire(nv.v);
        }
      }
      if (isLoad) continue;
      for (const KeyAdj& e : s.adj(k)) {
        if (s.node(e.other)) continue;
        s.setNode(e.other, nv);
        if (s.liveHops[e.other] == kUnsetHop) s.liveHops[e.other] = s.liveHops[k] + 1;
        enqueue(e.other);
      }
    }

    for (const KeyAdj& e : s.adj(item)) {
      WireEnergy* we = s.wireRecord(e.wire);
      if (!we->live) *we = liveWire(nv.v);
      if (s.node(e.other)) continue;
      s.setNode(e.other, nv);
      if (s.liveHops[e.other] == kUnsetHop) s.liveHops[e.other] = h + 1;
      enqueue(e.other);
    }
  }
}

}  // namespace trace

}  // namespace korvane
