// Phases 5 to 9 and their run-time properties: components that make a new voltage out
// of an input (drives, sensors, PLC inputs, transformers, DC choppers). Each output
// spreads along wires only; what lies behind a switching device on an output gets its
// voltage from the nodal solve.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/trace/trace_helpers.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"

namespace korvane::trace {

namespace {

constexpr std::array<std::string_view, 3> kDriveOutputs = {"U", "V", "W"};

NodeV outputNode(double v, std::string_view label, bool neutral = false, bool dc = false) {
  NodeV nv;
  nv.v = v;
  nv.label = std::string(label);
  nv.neutral = neutral;
  nv.dc = dc;
  return nv;
}

// A key is walked only while it carries a voltage; NaN counts as none, so a broken
// figure can never make the walk go round for ever.
bool carries(const NodeV* nv) { return nv && (nv->v > 0 || nv->v < 0); }

// Output walk of a drive: spreads each output along wires, replacing lower voltages.
// No visited set: a terminal is queued again only when it is raised to a higher voltage.
void driveWalk(TraceState& s, const std::array<KeyId, 3>& outputs) {
  std::vector<KeyId> queue(outputs.begin(), outputs.end());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const KeyId key = queue[i];
    const NodeV* found = s.node(key);
    if (!carries(found)) continue;
    const NodeV nv = *found;
    const int hop = s.liveHopOr(key, 0);
    for (const KeyAdj& e : s.adj(key)) {
      *s.wireRecord(e.wire) = liveWire(nv.v);
      const NodeV* there = s.node(e.other);
      if (there && there->v >= nv.v) continue;
      s.setNode(e.other, nv);
      if (s.liveHops[e.other] == kUnsetHop) s.liveHops[e.other] = hop + 1;
      queue.push_back(e.other);
    }
  }
}

void driveOne(TraceState& s, const CompInstance& c) {
  DriveOut& out = s.driveOut[c.id];
  out = DriveOut{};
  std::array<KeyId, 3> inputs;
  for (std::size_t i = 0; i < 3; ++i) {
    inputs[i] = s.termKey(c, kLineLabels[i]);
    const NodeV* nv = s.node(inputs[i]);
    if (!nv || !(nv->v > 0)) return;
  }
  const double fmax = std::max(propOr(c, "freqMax", 50), 1.0);
  const double fmin = std::max(pf(c, "freqMin").value_or(0), 0.0);
  const double fout = propOr(c, "freqOut", 50);
  const double f = std::min(std::max(fout, fmin), fmax);
  const double v = roundTo(s.volt(inputs[0]) * f / fmax, 0);
  if (!(v > 0)) return;
  out.output = v;
  out.inputLive = true;

  int hop = 0;
  for (const KeyId k : inputs) hop = std::max(hop, s.liveHopOr(k, 0));
  std::array<KeyId, 3> outputs;
  for (std::size_t i = 0; i < kDriveOutputs.size(); ++i) {
    const KeyId k = outputs[i] = s.internTermKey(c, kDriveOutputs[i]);
    const NodeV* nv = s.node(k);
    if (!nv || nv->v < v) {
      NodeV seeded = outputNode(v, kLineLabels[i]);
      seeded.phase = 120.0 * static_cast<double>(i);
      seeded.phaseColor = std::string(kLineColors[i]);
      s.setNode(k, std::move(seeded));
    }
    s.liveHops[k] = hop + 1;
  }
  driveWalk(s, outputs);
}

// Marks of a walk over the numbered keys.
class Visited {
 public:
  explicit Visited(const TraceState& s) : marks_(s.keyCount(), 0) {}
  bool contains(KeyId k) const { return k < static_cast<KeyId>(marks_.size()) && marks_[k]; }
  // Marks k; false when it was marked already.
  bool insert(KeyId k) {
    if (k >= static_cast<KeyId>(marks_.size())) marks_.resize(k + 1, 0);
    if (marks_[k]) return false;
    marks_[k] = 1;
    return true;
  }

 private:
  std::vector<char> marks_;
};

// Spreads `node` from `start` along wires to every terminal not yet visited, giving each
// a copy of it; wires become live (or returns, for a neutral node) and flow.
// `checkVoltage` walks on only from keys whose voltage is above 0.
void seedWalk(TraceState& s, KeyId start, const NodeV& node, Visited& visited, bool checkVoltage) {
  const int startHop = s.liveHopOr(start, 0);
  std::vector<KeyId> queue{start};
  visited.insert(start);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const KeyId key = queue[i];
    const double v = s.volt(key);
    if (checkVoltage && !(v > 0)) continue;
    const int hop = s.liveHopOr(key, startHop);
    for (const KeyAdj& e : s.adj(key)) {
      if (!visited.insert(e.other)) continue;
      *s.wireRecord(e.wire) =
          node.neutral ? returnWire(true) : liveWire(checkVoltage ? v : node.v, true);
      s.setNode(e.other, node);
      if (s.liveHops[e.other] == kUnsetHop) s.liveHops[e.other] = hop + 1;
      queue.push_back(e.other);
    }
  }
}

// Spreads a converter's return terminal along wires: the wires become flowing returns,
// terminals without a record get `node`; keys reached from the output are left alone.
void returnWalk(TraceState& s, KeyId start, const NodeV& node, const Visited& outputSide) {
  Visited visited(s);
  visited.insert(start);
  std::vector<KeyId> queue{start};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    for (const KeyAdj& e : s.adj(queue[i])) {
      if (outputSide.contains(e.other) || !visited.insert(e.other)) continue;
      *s.wireRecord(e.wire) = returnWire(true);
      if (!s.node(e.other)) s.setNode(e.other, node);
      queue.push_back(e.other);
    }
  }
}

void sensorOne(TraceState& s, const CompInstance& c) {
  const KeyId plus = s.termKey(c, "+");
  const NodeV* supply = s.node(plus);
  if (!supply || !(supply->v > 0)) return;
  const bool pnp = c.defId.find("pnp") != std::string::npos;
  const bool on = c.state == "on";
  if (pnp && !on) return;
  // An NPN output switches to the return while on and floats at +V while off.
  const bool sinking = !pnp && on;
  const NodeV node = outputNode(sinking ? 0 : supply->v, "SENSOR", sinking);
  const KeyId out = s.internTermKey(c, "OUT");
  s.liveHops[out] = s.liveHopOr(plus, 0) + 1;
  s.setNode(out, node);
  Visited visited(s);
  seedWalk(s, out, node, visited, false);
}

// Input voltage seen across a transformer primary: two line terminals at nearly the
// same voltage are taken as two phases of one supply.
double primaryVoltage(double g, double f) {
  const double larger = std::max(g, f);
  if (g > 1 && f > 1 && std::fabs(g - f) < larger / 10) {
    return roundTo(larger * std::numbers::sqrt3, 0);
  }
  const double diff = std::fabs(g - f);
  return diff > 1 ? diff : larger;
}

void transformerOne(TraceState& s, const CompInstance& c) {
  TransformerOut& out = s.transformerOut[c.id];
  out = TransformerOut{};
  const KeyId h1 = s.termKey(c, "H1");
  const KeyId h2 = s.termKey(c, "H2");
  const double g = s.volt(h1);
  const double f = s.volt(h2);
  const double vin = primaryVoltage(g, f);
  out.vin = roundTo(vin, 0);
  out.primaryLive = s.wired(h1) && s.wired(h2) && (g > 1 || f > 1);
  if (!out.primaryLive) return;

  const double sec = propOr(c, "secondary", 220);
  const bool stepDown = c.defId == "tx_stepdown";
  const bool rightWay = stepDown ? sec < vin + 1 : sec > vin - 1;
  if (!rightWay) {
    out.dirError = true;
    return;
  }
  out.secondaryLive = true;
  out.secondaryV = sec;
  const KeyId x1 = s.internTermKey(c, "X1");
  const KeyId x2 = s.internTermKey(c, "X2");
  const NodeV live = outputNode(sec, "CTX");
  const NodeV ret = outputNode(0, "CTXN", true);
  s.setNode(x1, live);
  s.setNode(x2, ret);
  s.liveHops[x1] = s.liveHopOr(h1, 0) + 2;
  Visited outputSide(s);
  seedWalk(s, x1, live, outputSide, true);
  returnWalk(s, x2, ret, outputSide);
}

void chopperOne(TraceState& s, const CompInstance& c) {
  ChopperOut& out = s.chopperOut[c.id];
  out = ChopperOut{};
  const KeyId inPlus = s.termKey(c, "Vin+");
  const KeyId inMinus = s.termKey(c, "Vin-");
  const double vin = std::fabs(s.volt(inPlus) - s.volt(inMinus));
  const double vout = propOr(c, "outputV", 24);
  out.vin = roundTo(vin, 0);
  out.outputLive = s.wired(inPlus) && s.wired(inMinus) && vin > 1;
  if (!out.outputLive) return;

  const KeyId plus = s.internTermKey(c, "Vout+");
  const KeyId minus = s.internTermKey(c, "Vout-");
  const NodeV live = outputNode(vout, "CHOP", false, true);
  s.setNode(plus, live);
  s.setNode(minus, outputNode(0, "CHOPN", true, true));
  s.liveHops[plus] = s.liveHopOr(inPlus, 0) + 2;
  Visited outputSide(s);
  seedWalk(s, plus, live, outputSide, false);
  returnWalk(s, minus, outputNode(0, "", true, true), outputSide);
}

}  // namespace

void drives(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId == "vfd" && c.state == "on") driveOne(s, c);
  }
}

void sensorOutputs(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    const std::string& t = c.defId;
    if (t == "prox_pnp" || t == "prox_npn" || t == "photo_pnp" || t == "photo_npn") {
      sensorOne(s, c);
    }
  }
}

void plcInputs(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId != "plc_screen") continue;
    const std::string in = nk(c.id, "IN");
    s.plcInput[c.id] = s.wired(in) ? std::optional<double>(roundTo(s.volt(in), 0)) : std::nullopt;
  }
}

void transformers(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId == "tx_stepdown" || c.defId == "tx_stepup") transformerOne(s, c);
  }
}

void choppers(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId == "dc_chopper") chopperOne(s, c);
  }
}

void converterProps(TraceState& s) {
  for (CompInstance& c : s.snapshot.comps) {
    const std::string& t = c.defId;
    if (t == "vfd") {
      // A stopped drive keeps the figures of its last run.
      if (c.state != "on") continue;
      setRuntimeProp(c, "_inputLive", s.driveInputLive(c.id));
      setRuntimeProp(c, "_vOutPh", wholeNumber(s.driveOutput(c.id)));
    } else if (t == "tx_stepdown" || t == "tx_stepup") {
      const TransformerOut tx = s.transformer(c.id) ? *s.transformer(c.id) : TransformerOut{};
      setRuntimeProp(c, "_primaryLive", tx.primaryLive);
      setRuntimeProp(c, "_secondaryLive", tx.secondaryLive);
      setRuntimeProp(c, "_dirError", tx.dirError);
      setRuntimeProp(c, "_vinActual", wholeNumber(tx.vin));
    } else if (t == "dc_chopper") {
      const ChopperOut ch = s.chopper(c.id) ? *s.chopper(c.id) : ChopperOut{};
      setRuntimeProp(c, "_outputLive", ch.outputLive);
      setRuntimeProp(c, "_vinV", wholeNumber(ch.vin));
    } else if (t == "plc_screen") {
      auto it = s.plcInput.find(c.id);
      const bool known = it != s.plcInput.end() && it->second;
      setRuntimeProp(c, "_inV", known ? wholeNumber(*it->second) : Json(nullptr));
    }
  }
}

}  // namespace korvane::trace
