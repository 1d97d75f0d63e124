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
bool markNeutral(TraceState& s, std::string_view key) {
  if (NodeV* nv = s.nodeV.find(key)) {
    nv->neutral = true;
    return false;
  }
  s.nodeV.set(key, neutralNode("N"));
  return true;
}

void enqueueLive(TraceState& s, const std::string& key) {
  if (s.seen.insert(key).second) s.liveQueue.push_back(key);
}

}  // namespace

void setup(TraceState& s) {
  s.compIndex.reserve(s.snapshot.comps.size());
  for (CompInstance& c : s.snapshot.comps) s.compIndex[c.id] = &c;
  s.graph = buildGraph(s.snapshot.wires);
  s.wireEnergy.reserve(s.snapshot.wires.size());
  for (const WireData& w : s.snapshot.wires) s.wireEnergy.set(w.id, WireEnergy{});
  s.nodeV.reserve(2 * s.graph.size() + 16);
}

void seedSources(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.state != "on" || !isSourceType(c.defId)) continue;
    for (const TermDef& t : c.terms()) {
      const std::optional<NodeV> nv = getSourceVoltage(c, t.id);
      if (!nv) continue;
      std::string key = nk(c.id, t.id);
      if (nv->v > 0) {
        s.nodeV.set(key, *nv);
        s.liveQueue.push_back(std::move(key));
      } else if (nv->v == 0) {
        // A supply whose voltage reads 0 seeds its line terminals as neutral too.
        s.nodeV.set(key, neutralNode(t.id));
        s.neutralQueue.push_back(std::move(key));
      }
    }
  }
}

void neutralSearch(TraceState& s) {
  for (std::size_t i = 0; i < s.neutralQueue.size(); ++i) {
    // A copy: the queue grows while the item is worked.
    const std::string item = s.neutralQueue[i];
    const int hop = s.neutralHops.try_emplace(item, 0).first->second;

    for (const AdjEntry& e : s.adjacency(item)) {
      const bool fresh = markNeutral(s, e.otherKey);
      if (s.neutralHops.try_emplace(e.otherKey, hop + 1).second || fresh) {
        s.neutralQueue.push_back(e.otherKey);
      }
      WireEnergy* we = s.wireRecord(e.wireId);
      if (we && !we->live) *we = returnWire();
    }

    const CompInstance* comp = s.compOf(item);
    if (!comp || !isPassThrough(comp->defId)) continue;
    const std::string_view tid = tidOf(item);
    const std::string_view compId = compIdOf(item);
    for (const CondPair& p : s.pairsOf(*comp)) {
      if (!p.conducts) continue;
      std::string_view other;
      if (p.first == tid) {
        other = p.second;
      } else if (p.second == tid) {
        other = p.first;
      } else {
        continue;
      }
      std::string key = nk(compId, other);
      markNeutral(s, key);
      if (s.neutralHops.try_emplace(key, hop + 1).second) s.neutralQueue.push_back(std::move(key));
    }
  }
}

void liveSearch(TraceState& s) {
  s.seen.reserve(s.nodeV.size() * 4 + 16);
  for (const auto& [key, nv] : s.nodeV) s.seen.insert(key);
  for (const std::string& key : s.liveQueue) s.liveHops[key] = 0;

  std::vector<std::string_view> others;
  for (std::size_t i = 0; i < s.liveQueue.size(); ++i) {
    const std::string item = s.liveQueue[i];
    const NodeV* found = s.nodeV.find(item);
    if (!found || found->v == 0) continue;
    // A copy: nodeV grows below, which may move its records.
    const NodeV nv = *found;
    const int h = s.liveHopOr(item, 0);

    const CompInstance* comp = s.compOf(item);
    const std::string_view tid = tidOf(item);
    const std::string_view compId = compIdOf(item);
    others.clear();
    const bool isLoad = comp && isLoadType(comp->defId);
    if (comp) {
      for (const CondPair& p : s.pairsOf(*comp)) {
        std::string_view other;
        if (p.first == tid) {
          other = p.second;
        } else if (p.second == tid) {
          other = p.first;
        } else {
          continue;
        }
        // Repeats are skipped; a pair that does not conduct never passes the voltage.
        if (!p.conducts || std::find(others.begin(), others.end(), other) != others.end()) {
          continue;
        }
        others.push_back(other);
      }
    }

    for (std::string_view other : others) {
      const std::string k = nk(compId, other);
      const int kHop = s.liveHops.try_emplace(k, h + 1).first->second;
      if (!isLoad) {
        if (!s.nodeV.contains(k)) s.nodeV.set(k, nv);
        enqueueLive(s, k);
      }
      for (const AdjEntry& e : s.adjacency(k)) {
        WireEnergy* we = s.wireRecord(e.wireId);
        if (!we) continue;
        // At a load the far side is a return, unless something already made it live.
        if (isLoad) {
          if (!we->live) *we = returnWire();
        } else {
          *we = liveWire(nv.v);
        }
      }
      if (isLoad) continue;
      for (const AdjEntry& e : s.adjacency(k)) {
        if (s.nodeV.contains(e.otherKey)) continue;
        s.nodeV.set(e.otherKey, nv);
        s.liveHops.try_emplace(e.otherKey, kHop + 1);
        enqueueLive(s, e.otherKey);
      }
    }

    for (const AdjEntry& e : s.adjacency(item)) {
      WireEnergy* we = s.wireRecord(e.wireId);
      if (we && !we->live) *we = liveWire(nv.v);
      if (s.nodeV.contains(e.otherKey)) continue;
      s.nodeV.set(e.otherKey, nv);
      s.liveHops.try_emplace(e.otherKey, h + 1);
      enqueueLive(s, e.otherKey);
    }
  }
}

}  // namespace trace

}  // namespace korvane
