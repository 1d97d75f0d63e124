// Wire direction and flow: which wires carry current and which end is the higher one.
#include "engine/trace/trace_flow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"

namespace korvane::trace {

namespace {

constexpr int kNoHop = 999;
constexpr double kLiveVolts = 0.5;
constexpr double kLoadOnVolts = 0.05;

int hopOr999(const KeyMap<int>& hops, std::string_view key) {
  auto it = hops.find(key);
  return it == hops.end() ? kNoHop : it->second;
}

// A terminal id such as "N", "N1" or "N_out", without regard to case.
bool isNeutralName(std::string_view tid) {
  if (tid.empty() || (tid[0] != 'N' && tid[0] != 'n')) return false;
  if (tid.size() == 1) return true;
  const char c = tid[1];
  return c == '_' || std::isdigit(static_cast<unsigned char>(c));
}

bool isNeutralEnd(const TraceState& s, const std::string& key) {
  const NodeV* nv = s.nodeV.find(key);
  return (nv && nv->neutral) || isNeutralName(tidOf(key));
}

bool typeIs(const CompInstance* c, bool (*test)(std::string_view)) { return c && test(c->defId); }

// Mains supplies push current out of their line terminals; a battery is left to the hops.
bool isMainsSupply(std::string_view id) {
  return id == "pwr1ph" || id == "pwr3ph" || id == "psu" || id == "generator";
}

bool loadIsOn(const TraceState& s, const CompInstance& c) {
  return loadVoltageOr(s, c.id, 0) > kLoadOnVolts || s.energizedLoads.contains(c.id);
}

// What a search for current finds among the keys it visits.
struct Reach {
  bool flows = false;     // an energized load, or a coil with a live or neutral other side
  bool deadLoad = false;  // a load without voltage
  bool deadCoil = false;  // a coil that is off with a dead other side
  void add(const Reach& o) {
    flows |= o.flows;
    deadLoad |= o.deadLoad;
    deadCoil |= o.deadCoil;
  }
};

// The search for current from a wire's two ends. Loads, supplies and coils with a live
// or neutral other side end the search (stops); every other terminal passes it on along
// wires and conducting pairs. Conduction is symmetric, so the terminals that pass it on
// fall into regions that are each searched once per call; a wire's result is then the
// union of what its two ends reach.
class FlowSearch {
 public:
  explicit FlowSearch(TraceState& s) : s_(s) {}

  Reach reachOf(const std::string& key) {
    KeyInfo& info = classify(key);
    if (info.stop) return info.own;
    if (info.region < 0) fillRegion(key, info);
    return regions_[static_cast<std::size_t>(info.region)];
  }

 private:
  struct KeyInfo {
    bool stop = false;
    Reach own;
    int region = -1;
  };

  KeyInfo& classify(const std::string& key) {
    auto [it, fresh] = info_.try_emplace(key);
    KeyInfo& info = it->second;
    if (!fresh) return info;
    const CompInstance* c = s_.compOf(key);
    if (!c) return info;
    const std::string_view tid = tidOf(key);
    if (isLoadType(c->defId)) {
      info.stop = true;
      info.own.flows = loadIsOn(s_, *c);
      info.own.deadLoad = !(loadVoltageOr(s_, c->id, 0) > kLoadOnVolts);
    } else if (isCoilType(c->defId) && (tid == "A1" || tid == "A2")) {
      const NodeV* other = s_.nodeV.find(nk(c->id, tid == "A1" ? "A2" : "A1"));
      if (other && (other->v > 0 || other->neutral)) {
        info.stop = true;
        info.own.flows = true;
      } else {
        info.own.deadCoil = !c->energized;
      }
    } else if (isSourceType(c->defId)) {
      info.stop = true;
    }
    return info;
  }

  void fillRegion(const std::string& start, KeyInfo& startInfo) {
    const int region = static_cast<int>(regions_.size());
    regions_.emplace_back();
    startInfo.region = region;
    regions_.back().add(startInfo.own);
    std::vector<std::string> stack{start};
    std::vector<std::string> next;
    while (!stack.empty()) {
      const std::string key = std::move(stack.back());
      stack.pop_back();
      next.clear();
      if (const CompInstance* c = s_.compOf(key)) {
        const std::string_view tid = tidOf(key);
        for (const TermPair& p : getInternalPairs(*c)) {
          if (p.first == tid && isConductive(*c, p.first, p.second))
            next.push_back(nk(c->id, p.second));
          if (p.second == tid && isConductive(*c, p.second, p.first))
            next.push_back(nk(c->id, p.first));
        }
      }
      for (const AdjEntry& e : s_.adjacency(key)) next.push_back(e.otherKey);
      for (std::string& k : next) {
        KeyInfo& info = classify(k);
        Reach& into = regions_[static_cast<std::size_t>(region)];
        if (info.stop) {
          into.add(info.own);
        } else if (info.region < 0) {
          info.region = region;
          into.add(info.own);
          stack.push_back(std::move(k));
        }
      }
    }
  }

  TraceState& s_;
  KeyMap<KeyInfo> info_;  // node-based: references stay valid while it grows
  std::vector<Reach> regions_;
};

// Clears the record's live and return flags and its flow; the voltage stays.
void clearRecord(WireEnergy& rec) {
  rec.live = false;
  rec.neutral = false;
  rec.flowing = false;
}

bool isDeadLoad(const TraceState& s, const CompInstance* c) {
  return c && isLoadType(c->defId) && !loadIsOn(s, *c);
}

}  // namespace

bool isWindingTerminal(std::string_view tid) {
  if (tid.empty() || (tid[0] != 'U' && tid[0] != 'V' && tid[0] != 'W')) return false;
  return std::all_of(tid.begin() + 1, tid.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

double loadVoltageOr(const TraceState& s, std::string_view compId, double missing) {
  const double* v = s.loadVoltages.find(compId);
  return v ? *v : missing;
}

const std::vector<std::size_t>& wiresOf(TraceState& s, std::string_view compId) {
  if (!s.wiresIndexed) {
    s.wiresIndexed = true;
    const auto& wires = s.snapshot.wires;
    for (std::size_t i = 0; i < wires.size(); ++i) {
      s.wiresOfComp[wires[i].from.id].push_back(i);
      if (wires[i].to.id != wires[i].from.id) s.wiresOfComp[wires[i].to.id].push_back(i);
    }
  }
  static const std::vector<std::size_t> kNone;
  auto it = s.wiresOfComp.find(compId);
  return it == s.wiresOfComp.end() ? kNone : it->second;
}

// Phase 10: a first direction from the hop counts of the neutral and live searches.
void firstDirection(TraceState& s) {
  for (const WireData& w : s.snapshot.wires) {
    WireEnergy* rec = s.wireEnergy.find(w.id);
    if (!rec || !(rec->live || rec->neutral)) continue;
    const std::string from = nk(w.from.id, w.from.tid);
    const std::string to = nk(w.to.id, w.to.tid);
    const CompInstance* fromComp = s.compOf(from);
    const CompInstance* toComp = s.compOf(to);
    if (rec->neutral || (isNeutralEnd(s, from) && isNeutralEnd(s, to))) {
      const int p = hopOr999(s.neutralHops, from);
      const int q = hopOr999(s.neutralHops, to);
      if (p != kNoHop || q != kNoHop) {
        rec->fromIsHigh = q < p;
      } else {
        rec->fromIsHigh = !typeIs(fromComp, isSourceType) && typeIs(toComp, isSourceType);
      }
    } else {
      const int p = s.liveHopOr(from, kNoHop);
      const int q = s.liveHopOr(to, kNoHop);
      rec->fromIsHigh =
          typeIs(fromComp, isMainsSupply) || (!typeIs(toComp, isMainsSupply) && p < q);
    }
  }
}

// Phase 17: the nodal solve may energize terminals that the searches never reached.
void liveBetweenEnergized(TraceState& s) {
  for (const WireData& w : s.snapshot.wires) {
    WireEnergy* rec = s.wireEnergy.find(w.id);
    if (!rec || rec->live || rec->neutral) continue;
    const double vf = s.volt(nk(w.from.id, w.from.tid));
    if (vf > kLiveVolts && s.volt(nk(w.to.id, w.to.tid)) > kLiveVolts) {
      *rec = WireEnergy{.live = true, .v = vf};
    }
  }
}

// Phase 18: a live or return wire flows when it reaches an energized load or a coil
// with a live or neutral other side; one that leads only to dead loads or coils is
// shown as neither live nor return.
void flowingFlags(TraceState& s) {
  FlowSearch search(s);
  for (const WireData& w : s.snapshot.wires) {
    WireEnergy* rec = s.wireEnergy.find(w.id);
    if (!rec || !(rec->live || rec->neutral)) continue;
    const std::string from = nk(w.from.id, w.from.tid);
    const std::string to = nk(w.to.id, w.to.tid);
    if (isDeadLoad(s, s.compOf(to)) || isDeadLoad(s, s.compOf(from))) {
      clearRecord(*rec);
      continue;
    }
    Reach reach = search.reachOf(from);
    reach.add(search.reachOf(to));
    if (reach.flows) {
      rec->flowing = true;
      continue;
    }
    if (reach.deadLoad || reach.deadCoil) {
      rec->live = false;
      rec->neutral = false;
    }
    rec->flowing = false;
  }
}

// Phase 19: a voltmeter draws no current.
void voltmeterLeads(TraceState& s) {
  auto isVoltmeter = [&](const WireEnd& end) {
    const CompInstance* c = s.compOf(nk(end.id, end.tid));
    return c && c->defId == "voltmeter";
  };
  for (const WireData& w : s.snapshot.wires) {
    if (!isVoltmeter(w.from) && !isVoltmeter(w.to)) continue;
    if (WireEnergy* rec = s.wireEnergy.find(w.id)) rec->flowing = false;
  }
}

// Phase 20: current enters a load at its high terminal and leaves at its low one.
void directionAtLoads(TraceState& s) {
  s.directedAtLoads.clear();
  for (const CompInstance& c : s.snapshot.comps) {
    if (!isLoadType(c.defId) || c.terms().empty()) continue;
    KeyMap<double> tv;
    double hi = -INFINITY;
    double lo = INFINITY;
    for (const TermDef& t : c.terms()) {
      const double v = s.volt(nk(c.id, t.id));
      tv.try_emplace(t.id, v);
    }
    for (const auto& [tid, v] : tv) {
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
    if (!(hi - lo >= kLiveVolts)) continue;
    for (std::size_t i : wiresOf(s, c.id)) {
      const WireData& w = s.snapshot.wires[i];
      WireEnergy* rec = s.wireEnergy.find(w.id);
      if (!rec || !rec->flowing) continue;
      bool atFrom;
      double l;
      if (auto it = tv.find(w.from.tid); w.from.id == c.id && it != tv.end()) {
        atFrom = true;
        l = it->second;
      } else if (auto jt = tv.find(w.to.tid); w.to.id == c.id && jt != tv.end()) {
        atFrom = false;
        l = jt->second;
      } else {
        continue;
      }
      const bool isHigh = l >= hi - 0.1;
      if (!isHigh && l > lo + 0.1) continue;
      rec->fromIsHigh = isHigh != atFrom;
      s.directedAtLoads.insert(rec);
    }
  }
}

// Phase 21: flowing return wires that no load directed point away from the end nearer
// the supply, or from the higher voltage when neither end has a live hop.
void returnDirection(TraceState& s) {
  for (const WireData& w : s.snapshot.wires) {
    WireEnergy* rec = s.wireEnergy.find(w.id);
    if (!rec || s.directedAtLoads.contains(rec) || !rec->neutral || !rec->flowing) continue;
    const std::string from = nk(w.from.id, w.from.tid);
    const std::string to = nk(w.to.id, w.to.tid);
    const double vf = s.volt(from);
    const double vt = s.volt(to);
    if (!(vf > kLiveVolts || vt > kLiveVolts)) continue;
    const int p = s.liveHopOr(from, kNoHop);
    const int q = s.liveHopOr(to, kNoHop);
    if (p == kNoHop && q == kNoHop) {
      if (std::fabs(vf - vt) > kLiveVolts) rec->fromIsHigh = vf > vt;
    } else {
      rec->fromIsHigh = p < q;
    }
  }
}

}  // namespace korvane::trace
