// Wire direction and flow: which wires carry current and which end is the higher one.
#include "engine/trace/trace_flow.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"

namespace korvane::trace {

namespace {

constexpr int kNoHop = 999;
constexpr double kLiveVolts = 0.5;
constexpr double kLoadOnVolts = 0.05;

// A terminal id such as "N", "N1" or "N_out", without regard to case.
bool isNeutralName(std::string_view tid) {
  if (tid.empty() || (tid[0] != 'N' && tid[0] != 'n')) return false;
  if (tid.size() == 1) return true;
  const char c = tid[1];
  return c == '_' || std::isdigit(static_cast<unsigned char>(c));
}

bool isNeutralEnd(const TraceState& s, KeyId k) {
  const NodeV* nv = s.node(k);
  return (nv && nv->neutral) || isNeutralName(s.tidOf(k));
}

bool hasFlag(const TraceState& s, const CompInstance* c, unsigned flag) {
  return c && (s.flagsOf(*c) & flag);
}

// Mains supplies push current out of their line terminals; a battery is left to the hops.
bool isMainsSupply(const CompInstance* c) {
  if (!c) return false;
  const std::string& t = c->defId;
  return t == "pwr1ph" || t == "pwr3ph" || t == "psu" || t == "generator";
}

bool loadIsOn(const TraceState& s, const CompInstance& c) {
  return loadVoltageOr(s, c.id, 0) > kLoadOnVolts || s.energizedLoads.contains(c.id);
}

bool isDeadLoad(const TraceState& s, const CompInstance* c) {
  return hasFlag(s, c, kLoadFlag) && !loadIsOn(s, *c);
}

// What a search for current finds among the terminals it visits.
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
// or neutral other side end the search there (stops); every other terminal passes it on
// along wires and conducting pairs. Conduction does not depend on the direction asked,
// so the passing terminals fall into regions, each searched once per call, and a wire's
// result is the union of what its two ends reach.
class FlowSearch {
 public:
  explicit FlowSearch(TraceState& s) : s_(s) {}

  Reach reachOf(KeyId k) {
    if (k == kNoKey) return {};
    const Info& info = classify(k);
    if (info.stop) return info.own;
    if (info.region < 0) fillRegion(k);
    return regions_[static_cast<std::size_t>(info_[k].region)];
  }

 private:
  struct Info {
    bool known = false;
    bool stop = false;
    Reach own;
    int region = -1;
  };

  Info& classify(KeyId k) {
    if (static_cast<std::size_t>(k) >= info_.size()) info_.resize(s_.keyCount());
    Info& info = info_[k];
    if (info.known) return info;
    info.known = true;
    const CompInstance* c = s_.compOf(k);
    if (!c) return info;
    const unsigned flags = s_.flagsOf(*c);
    const std::string_view tid = s_.tidOf(k);
    if (flags & kLoadFlag) {
      info.stop = true;
      info.own.flows = loadIsOn(s_, *c);
      info.own.deadLoad = !(loadVoltageOr(s_, c->id, 0) > kLoadOnVolts);
    } else if ((flags & kCoilFlag) && (tid == "A1" || tid == "A2")) {
      const NodeV* other = s_.node(s_.termKey(*c, tid == "A1" ? "A2" : "A1"));
      if (other && (other->v > 0 || other->neutral)) {
        info.stop = true;
        info.own.flows = true;
      } else {
        info.own.deadCoil = !c->energized;
      }
    } else if (flags & kSourceFlag) {
      info.stop = true;
    }
    return info;
  }

  void fillRegion(KeyId start) {
    const int region = static_cast<int>(regions_.size());
    regions_.push_back(info_[start].own);
    info_[start].region = region;
    std::vector<KeyId> stack{start};
    while (!stack.empty()) {
      const KeyId k = stack.back();
      stack.pop_back();
      auto visit = [&](KeyId next) {
        Info& info = classify(next);
        if (info.stop) {
          regions_[static_cast<std::size_t>(region)].add(info.own);
        } else if (info.region < 0) {
          info.region = region;
          regions_[static_cast<std::size_t>(region)].add(info.own);
          stack.push_back(next);
        }
      };
      if (const CompInstance* c = s_.compOf(k)) {
        for (const CondPair& p : s_.pairsOf(*c)) {
          if (!p.conducts) continue;
          if (s_.isPairEnd(k, p, false)) visit(s_.pairKey(*c, p, true));
          if (s_.isPairEnd(k, p, true)) visit(s_.pairKey(*c, p, false));
        }
      }
      for (const KeyAdj& a : s_.adj(k)) visit(a.other);
    }
  }

  TraceState& s_;
  std::vector<Info> info_;  // by key
  std::vector<Reach> regions_;
};

}  // namespace

double loadVoltageOr(const TraceState& s, std::string_view compId, double missing) {
  const double* v = s.loadVoltages.find(compId);
  return v ? *v : missing;
}

// Phase 10: a first direction from the hop counts of the neutral and live searches.
void firstDirection(TraceState& s) {
  for (std::size_t w = 0; w < s.snapshot.wires.size(); ++w) {
    WireEnergy* rec = s.wireRecord(static_cast<int>(w));
    if (!rec || !(rec->live || rec->neutral)) continue;
    const KeyId from = s.wireFrom[w];
    const KeyId to = s.wireTo[w];
    const CompInstance* fromComp = s.compOf(from);
    const CompInstance* toComp = s.compOf(to);
    if (rec->neutral || (isNeutralEnd(s, from) && isNeutralEnd(s, to))) {
      const int p = s.neutralHopOr(from, kNoHop);
      const int q = s.neutralHopOr(to, kNoHop);
      if (p != kNoHop || q != kNoHop) {
        rec->fromIsHigh = q < p;
      } else {
        rec->fromIsHigh = !hasFlag(s, fromComp, kSourceFlag) && hasFlag(s, toComp, kSourceFlag);
      }
    } else {
      const int p = s.liveHopOr(from, kNoHop);
      const int q = s.liveHopOr(to, kNoHop);
      rec->fromIsHigh = isMainsSupply(fromComp) || (!isMainsSupply(toComp) && p < q);
    }
  }
}

// Phase 17: the nodal solve may energize terminals that the searches never reached.
void liveBetweenEnergized(TraceState& s) {
  for (std::size_t w = 0; w < s.snapshot.wires.size(); ++w) {
    WireEnergy* rec = s.wireRecord(static_cast<int>(w));
    if (!rec || rec->live || rec->neutral) continue;
    const double vf = s.volt(s.wireFrom[w]);
    if (vf > kLiveVolts && s.volt(s.wireTo[w]) > kLiveVolts) {
      *rec = WireEnergy{.live = true, .v = vf};
    }
  }
}

// Phase 18: a live or return wire flows when it reaches an energized load or a coil
// with a live or neutral other side; one that leads only to dead loads or coils is
// shown as neither live nor return.
void flowingFlags(TraceState& s) {
  FlowSearch search(s);
  for (std::size_t w = 0; w < s.snapshot.wires.size(); ++w) {
    WireEnergy* rec = s.wireRecord(static_cast<int>(w));
    if (!rec || !(rec->live || rec->neutral)) continue;
    const KeyId from = s.wireFrom[w];
    const KeyId to = s.wireTo[w];
    if (isDeadLoad(s, s.compOf(to)) || isDeadLoad(s, s.compOf(from))) {
      rec->live = false;
      rec->neutral = false;
      rec->flowing = false;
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
  auto isVoltmeter = [&](KeyId k) {
    const CompInstance* c = s.compOf(k);
    return c && c->defId == "voltmeter";
  };
  for (std::size_t w = 0; w < s.snapshot.wires.size(); ++w) {
    if (!isVoltmeter(s.wireFrom[w]) && !isVoltmeter(s.wireTo[w])) continue;
    if (WireEnergy* rec = s.wireRecord(static_cast<int>(w))) rec->flowing = false;
  }
}

// Phase 20: current enters a load at its high terminal and leaves at its low one.
void directionAtLoads(TraceState& s) {
  s.directedAtLoads.clear();
  std::vector<std::pair<std::string_view, double>> tv;
  std::vector<int> wires;
  for (const CompInstance& c : s.snapshot.comps) {
    if (!(s.flagsOf(c) & kLoadFlag) || c.terms().empty()) continue;
    const std::span<const KeyId> keys = s.termKeys(c);
    tv.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string_view tid = c.terms()[i].id;
      if (std::none_of(tv.begin(), tv.end(), [&](const auto& e) { return e.first == tid; })) {
        tv.emplace_back(tid, s.volt(keys[i]));
      }
    }
    auto [lo, hi] = std::minmax_element(
        tv.begin(), tv.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const double hiV = hi->second;
    const double loV = lo->second;
    if (!(hiV - loV >= kLiveVolts)) continue;
    // The voltage at a wire end that lies on this component at one of its terminals.
    auto endOnThis = [&](KeyId k) -> const double* {
      if (s.compIdOf(k) != c.id) return nullptr;
      const std::string_view tid = s.tidOf(k);
      for (const auto& e : tv) {
        if (e.first == tid) return &e.second;
      }
      return nullptr;
    };
    // The wires at this component in wire order: wires that share a record (a repeated
    // id) are directed by the later one.
    wires.clear();
    for (const KeyId k : keys) {
      for (const KeyAdj& a : s.adj(k)) wires.push_back(a.wire);
    }
    std::sort(wires.begin(), wires.end());
    wires.erase(std::unique(wires.begin(), wires.end()), wires.end());
    for (const int w : wires) {
      WireEnergy* rec = s.wireRecord(w);
      if (!rec || !rec->flowing) continue;
      const double* atFrom = endOnThis(s.wireFrom[w]);
      const double* l = atFrom ? atFrom : endOnThis(s.wireTo[w]);
      if (!l) continue;
      const bool isHigh = *l >= hiV - 0.1;
      if (!isHigh && *l > loV + 0.1) continue;
      rec->fromIsHigh = isHigh != (atFrom != nullptr);
      s.directedAtLoads.insert(rec);
    }
  }
}

// Phase 21: flowing return wires that no load directed point away from the end nearer
// the supply, or from the higher voltage when neither end has a live hop.
void returnDirection(TraceState& s) {
  for (std::size_t w = 0; w < s.snapshot.wires.size(); ++w) {
    WireEnergy* rec = s.wireRecord(static_cast<int>(w));
    if (!rec || s.directedAtLoads.contains(rec) || !rec->neutral || !rec->flowing) continue;
    const KeyId from = s.wireFrom[w];
    const KeyId to = s.wireTo[w];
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
