#include "engine/behaviors/fluoro_behavior.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/behaviors/device_readings.h"

namespace korvane {

namespace {

constexpr double kClosingS = 0.3;
constexpr double kOpenS = 0.2;
constexpr int kClosings = 3;

using IdSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The starter's and the fitting's return: reached at 0 V, or flagged as neutral.

bool isFedAcross(const NodeV* a, const NodeV* b) {
  return (isLive(a) && isReturn(b)) || (isLive(b) && isReturn(a));
}

enum class StarterPhase { kIdle, kClosing, kOpen, kDone };

// An unknown phase text counts as idle, so a damaged value restarts the cycle.
StarterPhase starterPhase(const CompInstance& starter) {
  const std::optional<std::string_view> text = textAt(starter.props, "_stPhase");
  if (text == "closing") return StarterPhase::kClosing;
  if (text == "open") return StarterPhase::kOpen;
  if (text == "done") return StarterPhase::kDone;
  return StarterPhase::kIdle;
}

// The contact during the cycle is written straight into the starter; it reaches the
// circuit on the next solve.
void enterStarterPhase(CompInstance& starter, const char* phase, double timer, bool closed) {
  putProp(starter, "_stPhase", phase);
  putProp(starter, "_stTimer", timer);
  starter.energized = closed;
  starter.state = closed ? "on" : "off";
}

// Without power the starter forgets its cycle; the next power starts a full one.
void resetStarter(CompInstance& starter, StateDelta& delta) {
  putProp(starter, "_stPhase", nullptr);
  putProp(starter, "_stTimer", nullptr);
  putProp(starter, "_stCycles", 0);
  if (starter.state != "off") delta.setState(starter.id, "off");
  if (starter.energized) delta.setEnergized(starter.id, false);
}

void runStarterTimer(CompInstance& starter, StarterPhase phase, StateDelta& delta, double dt) {
  const double left = numberAt(starter.props, "_stTimer").value_or(0) - dt;
  if (left > 0) {
    putProp(starter, "_stTimer", left);
    return;
  }
  putProp(starter, "_stTimer", 0.0);
  if (phase == StarterPhase::kOpen) {
    enterStarterPhase(starter, "closing", kClosingS, true);
    return;
  }
  // The count can be set by hand to any number: it is bounded before it becomes an integer,
  // which keeps the decision below (and ends a cycle for a count too large to hold).
  const double seen = numberAt(starter.props, "_stCycles").value_or(0);
  const int cycles = 1 + static_cast<int>(seen < kClosings ? std::max(seen, -1.0) : kClosings);
  putProp(starter, "_stCycles", cycles);
  if (cycles < kClosings) {
    enterStarterPhase(starter, "open", kOpenS, false);
    return;
  }
  putProp(starter, "_stPhase", "done");
  delta.setEnergized(starter.id, false);
  delta.setState(starter.id, "off");
}

void applyStarter(CompInstance& starter, const SolveResult& result, const IdSet& wired,
                  StateDelta& delta, double dt) {
  const bool powered = wired.contains(terminalKey(starter.id, "S1")) &&
                       wired.contains(terminalKey(starter.id, "S2")) &&
                       isFedAcross(nodeAt(result, starter, "S1"), nodeAt(result, starter, "S2"));
  if (!powered) {
    resetStarter(starter, delta);
    return;
  }
  switch (const StarterPhase phase = starterPhase(starter)) {
    case StarterPhase::kIdle:
      // The timer first runs down on the next pass.
      enterStarterPhase(starter, "closing", kClosingS, true);
      putProp(starter, "_stCycles", 0);
      break;
    case StarterPhase::kClosing:
    case StarterPhase::kOpen:
      runStarterTimer(starter, phase, delta, dt);
      break;
    case StarterPhase::kDone:
      if (starter.energized) {
        delta.setEnergized(starter.id, false);
        if (starter.state != "off") delta.setState(starter.id, "off");
      }
      break;
  }
}

// How the wires tie ballasts and starters to the fittings.
struct FittingLinks {
  IdSet ballasted;  // fittings whose L is wired to a ballast's T
  // Only the first starter, in component order, wired across both of a fitting's terminals
  // drives it.
  std::unordered_map<std::string, const CompInstance*, TextHash, std::equal_to<>> starterOf;
};

FittingLinks linkFittings(const Snapshot& snapshot) {
  struct StarterLink {
    const CompInstance* starter;
    IdSet s1;  // fittings whose L or N is wired to the starter's S1
    IdSet s2;
  };
  std::vector<StarterLink> starters;  // in component order
  std::unordered_map<std::string, std::vector<std::size_t>, TextHash, std::equal_to<>> byId;
  IdSet fittings;
  IdSet ballasts;
  for (const CompInstance& c : snapshot.comps) {
    if (c.defId == "fluoro") fittings.insert(c.id);
    if (c.defId == "i_ballast") ballasts.insert(c.id);
    if (c.defId == "fl_starter") {
      byId[c.id].push_back(starters.size());
      starters.push_back({&c, {}, {}});
    }
  }
  FittingLinks links;
  auto link = [&](const WireEnd& a, const WireEnd& b) {
    if (!fittings.contains(b.id)) return;
    if (ballasts.contains(a.id) && a.tid == "T" && b.tid == "L") links.ballasted.insert(b.id);
    const auto found = byId.find(a.id);
    if (found == byId.end() || (b.tid != "L" && b.tid != "N")) return;
    for (std::size_t i : found->second) {
      if (a.tid == "S1") starters[i].s1.insert(b.id);
      if (a.tid == "S2") starters[i].s2.insert(b.id);
    }
  };
  for (const WireData& w : snapshot.wires) {
    link(w.from, w.to);
    link(w.to, w.from);
  }
  for (const StarterLink& s : starters) {
    for (const std::string& fitting : s.s1) {
      if (s.s2.contains(fitting)) links.starterOf.try_emplace(fitting, s.starter);
    }
  }
  return links;
}

void applyFitting(CompInstance& fitting, const SolveResult& result, const FittingLinks& links,
                  StateDelta& delta) {
  const bool wasLatched = isTrue(fitting.props, "_latched");
  const bool wasFlickering = isTrue(fitting.props, "_flicker");
  const bool powered = links.ballasted.contains(fitting.id) &&
                       isLive(nodeAt(result, fitting, "L")) &&
                       isReturn(nodeAt(result, fitting, "N"));
  if (!powered) {
    if (wasLatched) putProp(fitting, "_latched", false);
    if (wasFlickering) putProp(fitting, "_flicker", false);
    if (fitting.state != "off") {
      delta.setState(fitting.id, "off");
    } else if (wasLatched || wasFlickering) {
      delta.markChanged(fitting.id);
    }
    return;
  }
  const auto found = links.starterOf.find(fitting.id);
  const CompInstance* starter = found == links.starterOf.end() ? nullptr : found->second;
  const StarterPhase phase = starter ? starterPhase(*starter) : StarterPhase::kIdle;
  bool changed = false;
  bool latched = wasLatched;
  if (starter && phase == StarterPhase::kDone && !latched) {
    // The tube strikes once its starter has finished, and stays lit while powered.
    latched = true;
    putProp(fitting, "_latched", true);
    putProp(fitting, "_flicker", false);
    delta.setState(fitting.id, "on");
    changed = true;
  }
  const bool flicker =
      !latched && (phase == StarterPhase::kClosing || phase == StarterPhase::kOpen);
  if (flicker != wasFlickering) {
    putProp(fitting, "_flicker", flicker);
    changed = true;
  }
  if (changed) delta.markChanged(fitting.id);
}

}  // namespace

void FlStarterBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                              StateDelta& delta, const Clock&, TransientStore&, double dt) const {
  // The wired-terminal set costs a pass over every wire: only build it when there is a starter.
  const bool anyStarter =
      std::any_of(snapshot.comps.begin(), snapshot.comps.end(),
                  [](const CompInstance& c) { return c.defId == "fl_starter"; });
  if (!anyStarter) return;
  IdSet wired;
  for (const WireData& w : snapshot.wires) {
    wired.insert(terminalKey(w.from.id, w.from.tid));
    wired.insert(terminalKey(w.to.id, w.to.tid));
  }
  for (CompInstance& c : snapshot.comps) {
    if (c.defId == "fl_starter") applyStarter(c, result, wired, delta, dt);
  }
}

// Runs after the starter, so a fitting sees its starter's phase of the same pass.
void FluoroBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                           const Clock&, TransientStore&, double) const {
  bool anyFitting = false;
  for (const CompInstance& c : snapshot.comps) anyFitting = anyFitting || c.defId == "fluoro";
  if (!anyFitting) return;
  const FittingLinks links = linkFittings(snapshot);
  for (CompInstance& c : snapshot.comps) {
    if (c.defId == "fluoro") applyFitting(c, result, links, delta);
  }
}

}  // namespace korvane
