// The edits of the simulation controller: placing, copying, turning, removing and changing
// components and wires, with their undo and redo lists. Every edit but a label or a selection
// records an undo entry first.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "engine/mna_solver.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

// Readings the trace and the behaviours own; a property edit must not overwrite them.
constexpr std::array<std::string_view, 5> kRefusedKeys = {"_measI", "_measV", "_flicker",
                                                          "_latched", "_stPhase"};

constexpr double kAuxSnapRange = 120;
constexpr double kFrequencyCeiling = 1e9;

bool isContactor(std::string_view type) {
  return type == "cont_std" || type == "cont_1no" || type == "cont_1nc";
}

// A drive's output frequency held between its minimum and maximum, read as the power trace
// reads them. When the minimum lies above the maximum the value is raised to the minimum and
// then lowered to the maximum, so the maximum wins, as it does in the trace.
double driveFrequency(const CompInstance& vfd, double requested) {
  const double hi = std::clamp(propOr(vfd, "freqMax", 50), 1.0, kFrequencyCeiling);
  const auto minIt = vfd.props.is_object() ? vfd.props.find("freqMin") : vfd.props.end();
  const Json* minProp = minIt != vfd.props.end() ? &*minIt : nullptr;
  const double lo = std::clamp(parseFloatLike(minProp).value_or(0), 0.0, kFrequencyCeiling);
  return std::min(std::max(requested, lo), hi);
}

}  // namespace

// ---- undo and redo --------------------------------------------------------------------------

void SimController::record(std::vector<CircuitSnapshot>& stack) {
  stack.push_back(circuit_.snapshot());
  if (stack.size() > kUndoLimit) stack.erase(stack.begin());
}

void SimController::pushHistory() {
  record(undoStack_);
  redoStack_.clear();
}

void SimController::markDirty() { setDirty(true); }

void SimController::undo() {
  if (undoStack_.empty()) return;
  cancelCountdown();
  redoStack_.push_back(circuit_.snapshot());
  CircuitSnapshot entry = std::move(undoStack_.back());
  undoStack_.pop_back();
  circuit_.restoreSnapshot(std::move(entry));
  simUpdate();
  setDirty(true);
}

void SimController::redo() {
  if (redoStack_.empty()) return;
  cancelCountdown();
  record(undoStack_);
  CircuitSnapshot entry = std::move(redoStack_.back());
  redoStack_.pop_back();
  circuit_.restoreSnapshot(std::move(entry));
  simUpdate();
  setDirty(true);
}

// ---- components -----------------------------------------------------------------------------

std::string SimController::placeComponent(std::string_view typeId, double x, double y) {
  CompInstance component = createComponent(typeId, x, y);  // an unknown type raises here
  std::string id = component.id;
  pushHistory();
  addComponent(std::move(component));
  return id;
}

void SimController::addComponent(CompInstance component) {
  setDirty(true);
  circuit_.addComponent(std::move(component));
  simUpdate();
}

void SimController::dupComp(std::string_view id) {
  const CompInstance* source = circuit_.byId(id);
  if (!source) return;
  pushHistory();
  CompInstance copy = createComponent(source->defId, source->x + 20, source->y + 20);
  copy.props = source->props;
  copy.name = source->name + " (2)";
  // The copy gets the geometry its properties call for at once, as a reload would give it.
  layoutFromProps(copy);
  addComponent(std::move(copy));
}

void SimController::rotateComponent(std::string_view id) {
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  const bool aux = c->defId == "cont_aux";
  setDirty(true);
  pushHistory();
  circuit_.rotateComponent(id);
  if (aux) snapAuxToContactor(id);
  simUpdate();
}

void SimController::removeComponent(std::string_view id) {
  setDirty(true);
  pushHistory();
  circuit_.removeComponent(id);
  simUpdate();
}

void SimController::setLabel(std::string_view id, const std::string& text) {
  if (text.empty()) return;
  CompInstance* c = circuit_.byId(id);
  if (!c) return;
  c->name = text;
  setDirty(true);
  repaint();
}

void SimController::setProp(std::string_view id, const std::string& key, Json value) {
  if (std::find(kRefusedKeys.begin(), kRefusedKeys.end(), key) != kRefusedKeys.end()) return;
  setDirty(true);
  clampRatioSetting(key, value);
  CompInstance* c = circuit_.byId(id);
  if (c && key == "freqOut" && c->defId == "vfd" && value.is_number()) {
    value = driveFrequency(*c, value.get<double>());
  }
  circuit_.setProp(id, key, value);
  if (c && key == "outs" && c->defId == "rosette") {
    // The property keeps the value as given; only the layout is held to 1..100 outlets.
    layoutRosette(*c, readInteger(textForm(value)).value_or(5));
  } else if (c && key == "size" && c->defId == "panel_empty") {
    layoutPanel(*c, textForm(value));
  }
  simUpdate();
}

void SimController::clearAll() {
  pushHistory();  // the copy holds the circuit as it ran, before the stop
  if (running()) stop();
  circuit_.clear();
  circuit_.select(std::nullopt);
  circuit_.selectWire(std::nullopt);
  setDirty(true);
  repaint();
}

void SimController::snapAuxToContactor(std::string_view id) {
  const CompInstance* block = circuit_.byId(id);
  if (!block || block->defId != "cont_aux") return;
  const double bx = block->x + block->w / 2;
  const double by = block->y + block->h / 2;
  const CompInstance* nearest = nullptr;
  double best = kAuxSnapRange;
  for (const CompInstance& c : circuit_.components()) {
    if (!isContactor(c.defId)) continue;
    const double d = std::hypot(c.x + c.w / 2 - bx, c.y + c.h / 2 - by);
    if (d < best) {  // strictly nearer: on a tie the earlier contactor stays
      best = d;
      nearest = &c;
    }
  }
  if (!nearest) return;
  const double drawnWidth = block->rot == 90 || block->rot == 270 ? block->h : block->w;
  circuit_.moveComponent(id, nearest->x + nearest->w + drawnWidth / 2 - block->w / 2,
                         nearest->y + (nearest->h - block->h) / 2);
}

// ---- wires and selection --------------------------------------------------------------------

void SimController::addWire(WireData wire) {
  setDirty(true);
  pushHistory();
  circuit_.addWire(std::move(wire));
  simUpdate();
}

void SimController::removeWire(std::string_view id) {
  setDirty(true);
  pushHistory();
  circuit_.removeWire(id);
  simUpdate();
}

void SimController::deleteSel() {
  if (const auto& wire = circuit_.selectedWireId()) {
    removeWire(std::string(*wire));
  } else if (const auto& comp = circuit_.selectedId()) {
    removeComponent(std::string(*comp));
  }
}

void SimController::setWireColor(std::string_view id, const std::string& color) {
  const auto& wires = circuit_.wires();
  if (std::none_of(wires.begin(), wires.end(), [&](const WireData& w) { return w.id == id; })) {
    return;
  }
  pushHistory();  // also when the colour is the present one
  circuit_.setWireColor(id, color);
  setDirty(true);
  repaint();
}

void SimController::selectWire(std::optional<std::string> id) {
  circuit_.selectWire(std::move(id));
  repaint();
}

}  // namespace korvane
