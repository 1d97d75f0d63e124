// Phases 11 to 16: complete paths, nets, load voltages, motor rotation and the nodal
// solve that turns the circuit's loads and sources into net voltages.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/number_text.h"
#include "engine/trace/path_walk.h"
#include "engine/trace/trace_helpers.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"
#include "engine/trace_power.h"
#include "engine/winding_terminal.h"

namespace korvane::trace {
namespace {

// Ratio of line-to-line to line-to-neutral voltage in a balanced three-phase system: 380 V between
// lines is about 219.4 V from a line to neutral.
const double kSqrt3 = std::sqrt(3.0);

// Labels read in the order U, V, W. Moving every lead on by one phase keeps the sequence, so three
// spellings mean the same rotation; swapping two leads gives one of the reverse orders below.
constexpr std::array<std::string_view, 3> kForwardOrders = {"L1-L2-L3", "L2-L3-L1", "L3-L1-L2"};
constexpr std::array<std::string_view, 3> kReverseOrders = {"L1-L3-L2", "L3-L2-L1", "L2-L1-L3"};

template <std::size_t N>
bool oneOf(std::string_view text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool isOn(const CompInstance& c) { return c.state == "on"; }
bool isTransformer(std::string_view t) { return t == "tx_stepdown" || t == "tx_stepup"; }
bool isReturningSupply(std::string_view t) { return t == "pwr1ph" || t == "pwr3ph" || t == "psu"; }

// False when no output record exists, so a true result also guarantees that s.transformer(c.id) is
// not null. collectNodalSources dereferences it on that ground.
bool secondaryLive(const TraceState& s, const CompInstance& c) {
  const TransformerOut* tx = s.transformer(c.id);
  return tx && tx->secondaryLive;
}

bool chopperLive(const TraceState& s, const CompInstance& c) {
  const ChopperOut* ch = s.chopper(c.id);
  return ch && ch->outputLive;
}

bool driveRunning(const TraceState& s, const CompInstance& c) {
  return c.defId == "vfd" && isOn(c) && s.driveInputLive(c.id);
}

// May intern a new key, which is why the state is not const: a terminal that no wire touches still
// gets an id and so a net of its own.
int terminalId(TraceState& s, const CompInstance& c, std::string_view tid) {
  return s.internTermKey(c, tid);
}

// The root id of the net of a component's terminal.
int netOf(TraceState& s, const CompInstance& c, std::string_view tid) {
  // A root is good only until the next unite, so roots are compared or kept only after nets() has
  // joined everything.
  return s.nets.root(terminalId(s, c, tid));
}

double supplyVoltage(const CompInstance& c, double fallback) {
  return firstTruthy({prop(c, "voltage"), prop(c, "V")}, fallback);
}

// Keeps the order in which the component declares its terminals; motorRotation takes its voltage
// from the first one. The views borrow the terminals' id text.
std::vector<std::string_view> windingsOf(const CompInstance& c) {
  std::vector<std::string_view> out;
  for (const TermDef& t : c.terms()) {
    if (isWindingTerminal(t.id)) out.push_back(t.id);
  }
  return out;
}

// Where complete paths start and end: the live and the dead terminals of switched-on
// supplies, and the outputs of live transformer secondaries and choppers. Generators and
// batteries give neither.
void findPathEnds(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (isReturningSupply(c.defId) && isOn(c)) {
      for (const TermDef& t : c.terms()) {
        std::string key = nk(c.id, t.id);
        const NodeV* nv = s.nodeV.find(key);
        // A supply terminal at 0 V ends a path. N and PE do so even without a record, while any
        // other terminal without one is neither a start nor an end.
        if ((nv && nv->v == 0) || (!nv && (t.id == "N" || t.id == "PE"))) {
          s.returnTerminals.insert(key);
        }
        if (nv && nv->v > 0) s.pathStarts.push_back(std::move(key));
      }
    } else if (isTransformer(c.defId) && secondaryLive(s, c)) {
      s.returnTerminals.insert(nk(c.id, "X2"));
      s.pathStarts.push_back(nk(c.id, "X1"));
    } else if (c.defId == "dc_chopper" && chopperLive(s, c)) {
      s.returnTerminals.insert(nk(c.id, "Vout-"));
      s.pathStarts.push_back(nk(c.id, "Vout+"));
    }
  }
}

// A motor whose every winding some path reached counts as energized.
void addReachedMotors(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (!(s.flagsOf(c) & kThreePhaseMotorFlag)) continue;
    const std::vector<std::string_view> windings = windingsOf(c);
    auto it = s.motorTerminalsReached.find(c.id);
    // The empty check matters because all_of is true on an empty list, which would energize a
    // motor that has no winding terminals.
    if (windings.empty() || it == s.motorTerminalsReached.end()) continue;
    const bool all = std::all_of(windings.begin(), windings.end(),
                                 [&](std::string_view w) { return it->second.contains(w); });
    if (all) s.energizedLoads.insert(c.id);
  }
}

// The order of supply labels on U, V and W ("L1-L2-L3"), "?" where one is missing.
template <class LabelOf>
std::string phaseOrder(const std::vector<std::string_view>& windings, LabelOf labelOf) {
  // Where two windings share a letter, the later labelled one wins, and an unlabelled one leaves
  // the slot as it is. Labels L2 on U and L3 on V with nothing on W give "L2-L3-?", which matches
  // neither table of orders.
  std::array<std::string, 3> byLetter = {"?", "?", "?"};
  for (std::string_view w : windings) {
    const std::string label = labelOf(w);
    if (label.empty()) continue;
    const std::string_view letter = windingLetter(w);
    const std::size_t slot = letter == "U" ? 0 : letter == "V" ? 1 : 2;
    byLetter[slot] = label;
  }
  return byLetter[0] + "-" + byLetter[1] + "-" + byLetter[2];
}

// The nets (root ids) of the U, V and W outputs of every running drive.
std::vector<int> runningDriveOutputNets(TraceState& s) {
  // One flat list for all running drives, three roots per drive. It stays right only while no
  // further nets are united.
  std::vector<int> out;
  for (const CompInstance& c : s.snapshot.comps) {
    if (!driveRunning(s, c)) continue;
    for (const char* tid : {"U", "V", "W"}) out.push_back(netOf(s, c, tid));
  }
  return out;
}

// Nets are passed by the name of their root, as nodalLoads does, so a source and a load on the
// same net meet at the same node of the solve.
void addSource(TraceState& s, const CompInstance& c, std::string_view plus, std::string_view minus,
               double volts) {
  s.nodalSources.push_back(MnaSource{s.nets.name(terminalId(s, c, plus)),
                                     s.nets.name(terminalId(s, c, minus)), volts, c.id});
}

// With both ends on one net the source would demand a voltage between a node and itself, an
// equation with no solution.
void addSourceUnlessShorted(TraceState& s, const CompInstance& c, std::string_view plus,
                            std::string_view minus, double volts) {
  if (netOf(s, c, plus) != netOf(s, c, minus)) addSource(s, c, plus, minus, volts);
}

void collectNodalSources(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    const std::string& t = c.defId;
    // Transformers and choppers are handled ahead of the isOn test because their live output
    // record decides, not their own state.
    if (isTransformer(t)) {
      if (secondaryLive(s, c)) {
        addSourceUnlessShorted(s, c, "X1", "X2", s.transformer(c.id)->secondaryV);
      }
      continue;
    }
    if (t == "dc_chopper") {
      if (chopperLive(s, c)) {
        addSourceUnlessShorted(s, c, "Vout+", "Vout-", propOr(c, "outputV", 24));
      }
      continue;
    }
    if (!isOn(c)) continue;
    if (t == "pwr1ph") {
      addSource(s, c, "L", "N", supplyVoltage(c, 220));
    } else if (t == "pwr3ph" || t == "generator") {
      // Each line is a source against N at the rounded phase voltage: 380 / √3 = 219.39 becomes
      // 219, and 400 / √3 = 230.94 becomes 231.
      const double vph = roundTo(supplyVoltage(c, 380) / kSqrt3, 0);
      for (const char* line : {"L1", "L2", "L3"}) addSource(s, c, line, "N", vph);
    } else if (t == "psu") {
      addSource(s, c, "+24V", "0V", propOr(c, "outputV", 24));
    } else if (t == "battery") {
      addSource(s, c, "+", "-", propOr(c, "V", 12));
    } else if (t == "vfd") {
      // Already a phase value, as driveLineVoltage multiplies it by √3. A drive without a record
      // reads 0 and adds no source.
      const double out = s.driveOutput(c.id);
      if (out <= 0) continue;
      // The drive's own star point: a key no wire touches, so a net of its own.
      const std::string star = s.nets.find(c.id + "_N");
      for (const char* tid : {"U", "V", "W"}) {
        s.nodalSources.push_back(MnaSource{s.nets.name(terminalId(s, c, tid)), star, out, c.id});
      }
    }
  }
}

// Wired terminals of every energized net take the solved voltage; terminals the
// searches left without a record get an "MNA" one.
void writeBackNetVoltages(TraceState& s) {
  // Wire ends by net, each net's ends in wire order, from end before to end.
  std::vector<std::vector<int>> endsByNet(s.keyCount());
  // The lists are indexed by root id. A terminal with several wires appears once for each wire
  // end, which is harmless because the same voltage is written again.
  for (std::size_t w = 0; w < s.wireFrom.size(); ++w) {
    endsByNet[s.nets.root(s.wireFrom[w])].push_back(s.wireFrom[w]);
    endsByNet[s.nets.root(s.wireTo[w])].push_back(s.wireTo[w]);
  }
  for (const auto& [net, volts] : s.netVoltages) {
    const KeyId id = s.key(net);
    // Written as !(volts > 0) so that NaN is skipped along with zero and negative results; those
    // nets keep what the searches gave them. The range test drops net names that have no usable
    // key.
    if (!(volts > 0) || id < 0 || id >= static_cast<int>(endsByNet.size())) continue;
    for (int end : endsByNet[id]) {
      // An existing record keeps its label, colour and neutral flag, and only its voltage changes.
      // The pointer must not be held past setNode, which can move the records.
      if (NodeV* nv = s.node(end)) {
        nv->v = volts;
      } else {
        NodeV fresh;
        fresh.v = volts;
        fresh.label = "MNA";
        fresh.mnaOnly = true;
        s.setNode(end, std::move(fresh));
      }
    }
  }
}

}  // namespace

// The walk needs the ends from findPathEnds. Its energizedLoads replaces the state's set, so
// addReachedMotors has to come last: motors added earlier would be lost, and it reads the windings
// that the walk reached.
void completePaths(TraceState& s) {
  findPathEnds(s);
  PathWalkResult walk = walkCompletePaths(s);
  s.energizedLoads = std::move(walk.energizedLoads);
  s.motorTerminalsReached = std::move(walk.motorTerminalsReached);
  s.pathBudgetExhausted = walk.budgetExhausted;
  addReachedMotors(s);
}

// Joins the keys at equal potential: first the two ends of each wire, then the terminals that a
// component connects inside, such as a closed contact.
void nets(TraceState& s) {
  for (std::size_t w = 0; w < s.wireFrom.size(); ++w) s.nets.unite(s.wireFrom[w], s.wireTo[w]);
  // Loads, ammeters and current transformers join two nets only through the solve.
  for (const CompInstance& c : s.snapshot.comps) {
    // Uniting the two ends of a load would leave no voltage across it, and nodalLoads would then
    // drop it because both ends share a net.
    if ((s.flagsOf(c) & (kLoadFlag | kThreePhaseMotorFlag)) || c.defId == "ammeter" ||
        c.defId == "ct") {
      continue;
    }
    for (const CondPair& p : s.pairsOf(c)) {
      if (p.conducts) s.nets.unite(s.pairKey(c, p, false), s.pairKey(c, p, true));
    }
  }
  // Labels are stored by net name, and a union can change that name, so this pass must follow all
  // the unions above. If two labelled terminals share a net, the later one overwrites the label.
  for (const CompInstance& c : s.snapshot.comps) {
    if ((c.defId != "pwr3ph" && c.defId != "pwr1ph" && c.defId != "generator") || !isOn(c)) {
      continue;
    }
    for (const TermDef& t : c.terms()) {
      const std::optional<NodeV> nv = getSourceVoltage(c, t.id);
      if (nv && nv->v > 0 && !nv->label.empty()) {
        s.netLabels[s.nets.name(terminalId(s, c, t.id))] = nv->label;
      }
    }
  }
}

// Turns the drive's phase output into the line voltage shown for it: 220 V × √3 = 381.05, stored
// as 381. A drive with no output gets no entry here.
void driveLineVoltage(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (!driveRunning(s, c)) continue;
    const double out = s.driveOutput(c.id);
    if (out > 0) s.loadVoltages.set(c.id, roundTo(out * kSqrt3, 0));
  }
}

void nodalLoads(TraceState& s) {
  // A load with both ends on one net has no voltage across it and is left out of the solve.
  auto addLoad = [&](const CompInstance& c, std::string_view a, std::string_view b, double ohms) {
    const int netA = netOf(s, c, a);
    const int netB = netOf(s, c, b);
    if (netA == netB) return;
    s.nodalLoads.push_back(MnaLoad{c.id, s.nets.name(netA), s.nets.name(netB), ohms});
  };
  for (const CompInstance& c : s.snapshot.comps) {
    const std::vector<TermDef>& terms = c.terms();
    // The first two declared terminals are taken as the ends of the load, so their order in the
    // definition matters.
    if (!(s.flagsOf(c) & kLoadFlag) || terms.size() < 2) continue;
    double ohms = 0;
    if (c.defId == "mot1ph") {
      // With the defaults, 220² × 0.85 × 0.92 / 1500 gives about 25.2 ohms, which draws about 8.7
      // A at 220 V.
      const double v = propOr(c, "V", 220);
      // The motor's own impedance at its rated power: V² cosφ η / P.
      ohms =
          v * v * propOr(c, "cosφ", 0.85) * propOr(c, "eff", 0.92) / (propOr(c, "kW", 1.5) * 1000);
    } else {
      ohms = loadR(c);
    }
    addLoad(c, terms[0].id, terms[1].id, ohms);
  }
  // Meters in series are near shorts, so that the current through them can be read.
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId == "ammeter" && c.terms().size() >= 2) addLoad(c, "+", "-", 0.001);
  }
  for (const CompInstance& c : s.snapshot.comps) {
    if (c.defId == "ct" && c.terms().size() >= 2) addLoad(c, "P1", "P2", 0.001);
  }
}

// Settles line voltage and direction for each three-phase motor with at least three windings.
// Every winding must be wired and live, and the nets must carry three different supply labels or
// all be drive outputs. It needs the net labels from nets() and the voltages of the searches.
void motorRotation(TraceState& s) {
  std::optional<std::vector<int>> driveNets;  // worked out for the first motor needing it
  auto labelOfNet = [&](int net) {
    auto it = s.netLabels.find(s.nets.name(net));
    return it == s.netLabels.end() ? std::string() : it->second;
  };
  for (const CompInstance& c : s.snapshot.comps) {
    if (!(s.flagsOf(c) & kThreePhaseMotorFlag)) continue;
    const std::vector<std::string_view> windings = windingsOf(c);
    if (windings.size() < 3) continue;

    bool allWired = true;
    bool allLive = true;
    // A set, so a repeated phase counts once: windings on L1, L1 and L2 give two labels, and
    // without a drive the motor stands still.
    KeySet labels;
    std::vector<int> windingNets;
    for (std::string_view w : windings) {
      const int id = terminalId(s, c, w);
      allWired = allWired && s.wired(id);
      allLive = allLive && s.volt(id) > 0;
      windingNets.push_back(s.nets.root(id));
      if (std::string label = labelOfNet(windingNets.back()); !label.empty()) {
        labels.insert(std::move(label));
      }
    }
    bool vfdDriven = false;
    // Drive outputs are looked up only when supply labels are too few, so three labels settle the
    // case by themselves.
    if (allWired && allLive && labels.size() < 3) {
      if (!driveNets) driveNets = runningDriveOutputNets(s);
      vfdDriven =
          !driveNets->empty() && std::all_of(windingNets.begin(), windingNets.end(), [&](int net) {
            return std::find(driveNets->begin(), driveNets->end(), net) != driveNets->end();
          });
    }
    // An explicit zero and an empty rotation record the motor as stopped, unlike the motors
    // skipped above, which get no entry.
    if (!allWired || !allLive || (labels.size() < 3 && !vfdDriven)) {
      s.loadVoltages.set(c.id, 0);
      s.motorRotation.set(c.id, std::nullopt);
      continue;
    }
    // Must run before nodalSolve overwrites the node voltages. The seeded 380 / √3 is unrounded
    // and comes back as 380 here, whereas a solved 219 would come back as 379.
    s.loadVoltages.set(c.id, roundTo(s.volt(terminalId(s, c, windings[0])) * kSqrt3, 0));

    const std::string byNet =
        phaseOrder(windings, [&](std::string_view w) { return labelOfNet(netOf(s, c, w)); });
    std::string rotation;
    // U on L2, V on L3 and W on L1 reads "L2-L3-L1" and is forward; exchanging V and W gives
    // "L2-L1-L3", which is reverse.
    if (oneOf(byNet, kForwardOrders)) {
      rotation = "FWD";
    } else if (oneOf(byNet, kReverseOrders)) {
      rotation = "REV";
    } else if (!vfdDriven) {
      // Reached when the labels differ but form no three-phase order, for instance when one
      // winding hangs on the "L" of a single-phase supply.
      rotation = "?";
    } else {
      // A drive's outputs carry no supply label on their nets: read its own output labels.
      const std::string byOutput = phaseOrder(windings, [&](std::string_view w) {
        const NodeV* nv = s.nodeV.find(nk(c.id, w));
        return nv ? nv->label : std::string();
      });
      // Anything but a clear reverse order counts as forward, including missing output labels.
      rotation = oneOf(byOutput, kReverseOrders) ? "REV" : "FWD";
    }
    s.motorRotation.set(c.id, std::move(rotation));
  }
}

// Needs the nets, the load list and the motor voltages of the phases before it. The sources are
// gathered first, then the solve runs, and its results go back to the terminals and the set of
// energized loads.
void nodalSolve(TraceState& s) {
  collectNodalSources(s);
  s.netVoltages = solveMna(s.nodalLoads, s.loadCurrents, s.loadVoltages, s.nodalSources);
  writeBackNetVoltages(s);
  for (const auto& [id, volts] : s.loadVoltages) {
    // This only adds loads; those found by the path walk stay whatever their voltage. The limit
    // ignores tiny drops: 10 A through a meter's 0.001 ohm is 0.01 V.
    if (volts > 0.05) s.energizedLoads.insert(id);
  }
  // A fitting lights only once its starter has struck it.
  for (const CompInstance& c : s.snapshot.comps) {
    // Runs after the loop above, which may just have added the fitting; erasing it earlier would
    // be undone.
    if (c.defId != "fluoro") continue;
    // When props is not an object, the end iterator stands in, so the fitting counts as not
    // struck. Only a boolean true keeps it lit; other types do not.
    const auto it = c.props.is_object() ? c.props.find("_latched") : c.props.end();
    if (it != c.props.end() && it->is_boolean() && it->get<bool>()) continue;
    s.loadVoltages.set(c.id, 0);
    s.energizedLoads.erase(c.id);
  }
}

}  // namespace korvane::trace
