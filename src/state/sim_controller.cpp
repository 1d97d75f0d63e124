#include "state/sim_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/error_hooks.h"
#include "core/uuid.h"
#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "engine/mna_solver.h"
#include "state/sim_session.h"

namespace korvane {

namespace {

// The types that a running simulation drives; stop puts each back to "off", de-energized.
constexpr std::array<std::string_view, 33> kDrivenTypes = {
    "cont_std", "cont_1no",    "cont_1nc", "relay_ac",  "relay_dc",   "timer_on",  "timer_off",
    "mot3ph",   "mot1ph",      "mot_ind",  "mot_dahl",  "mot_vib",    "conveyor",  "fancoil",
    "heater",   "room_heater", "ac_unit",  "bulb",      "plt_red",    "plt_grn",   "plt_blu",
    "plt_yel",  "buzzer",      "ledtube",  "fluoro",    "fl_starter", "starter_m", "sol_ac",
    "sol_dc",   "tower_l",     "tower_dc", "timer_cyc", "timer_imp"};

bool isDriven(std::string_view type) {
  return std::find(kDrivenTypes.begin(), kDrivenTypes.end(), type) != kDrivenTypes.end();
}

// The live readings and display values that stop puts back to rest; every other run-time
// property keeps its last value (an energy meter's count, for one).
void resetLiveReadings(CompInstance& c) {
  if (!c.props.is_object()) c.props = Json::object();
  Json& p = c.props;
  const std::string& t = c.defId;
  if (t == "ammeter") {
    p["_measI"] = 0;
  } else if (t == "voltmeter") {
    p["_measV"] = 0;
  } else if (t == "fluoro") {
    p["_latched"] = false;
    p["_flicker"] = false;
  } else if (t == "fl_starter") {
    p["_stPhase"] = nullptr;
    p["_stTimer"] = nullptr;
    p["_stCycles"] = 0;
  } else if (t == "timer_cyc") {
    p["_cycRunning"] = false;
    p["_cycPhase"] = nullptr;
    p["_cycRemain"] = 0;
  } else if (t == "timer_on" || t == "timer_off") {
    p["_timerRunning"] = false;
    p["_timerRemain"] = nullptr;
  } else if (t == "tower_l" || t == "tower_dc") {
    p["_lamps"] = Json{{"R", false}, {"Y", false}, {"G", false}};
  }
}

// Readings the trace and the behaviours own; a property edit must not overwrite them.
constexpr std::array<std::string_view, 5> kRefusedKeys = {"_measI", "_measV", "_flicker",
                                                          "_latched", "_stPhase"};

constexpr double kSolenoidOnMs = 150;
constexpr double kSolenoidOffMs = 200;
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

SimController::SimController(std::shared_ptr<SaveStorage> storage, SimControllerOptions options)
    : storage_(std::move(storage)),
      driver_(options.driver ? std::move(options.driver) : std::make_unique<SyncSolveDriver>()),
      clock_(options.clock),
      timers_(options.timers ? options.timers : &TimerSource::system()),
      overwriteProjectId_(newUuidV4()) {
  if (!clock_) {
    static const SystemClock systemClock;
    clock_ = &systemClock;
  }
  notifier_ = std::make_unique<SimNotifier>(scene(lastResult_));
}

// The timers go with their handles. The session's values are left to dispose(): a page that
// opened meanwhile may already have set its own save hook.
SimController::~SimController() = default;

// ---- run, stop, tick ------------------------------------------------------------------------

void SimController::run() {
  if (runTimer_) return;
  cancelCountdown();
  transientStore_.clear();
  reportedTickErrors_.clear();
  runTimer_ = timers_->repeating(kTickIntervalMs, [this] { timerTick(); });
  tick(0);
}

void SimController::timerTick() {
  try {
    tick(0.1);
  } catch (...) {
    // Nobody awaits a timer tick, so the error goes to the hooks; a fault that repeats every
    // 100 ms is reported once per run, and the timer keeps running to try again.
    const std::exception_ptr error = std::current_exception();
    const QString message = describeException(error);
    if (reportedTickErrors_.contains(message)) return;
    reportedTickErrors_.insert(message);
    ErrorHooks::report(error);
  }
}

void SimController::tick(double dt) {
  if (tickBusy_) return;  // never nested; a tick asked for meanwhile is dropped, not queued
  tickBusy_ = true;
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{tickBusy_};

  lastResult_ = driver_->solve(circuit_.buildSnapshot(), *clock_, transientStore_, dt).result;
  applyMotorRotation();
  moveSolenoids(dt);
  notifier_->update(scene(lastResult_));
}

void SimController::applyMotorRotation() {
  for (const auto& [id, rotation] : lastResult_.motorRotation()) {
    // Null ("no rotation") is stored as a null value, not left out.
    circuit_.setProp(id, "rotation", rotation ? Json(*rotation) : Json(nullptr));
  }
}

void SimController::moveSolenoids(double dt) {
  if (dt == 0) return;  // a step of no time leaves every motion where it is
  for (CompInstance& c : circuit_.buildSnapshot().comps) {
    if (c.defId != "sol_ac" && c.defId != "sol_dc") continue;
    if (!c.props.is_object()) continue;
    const auto elapsedIt = c.props.find("_solElapsedMs");
    if (elapsedIt == c.props.end()) continue;  // only setComponentState starts a motion
    const double elapsed = parseFloatLike(*elapsedIt).value_or(0);
    const auto towardIt = c.props.find("_solToOn");
    const bool towardOn = towardIt != c.props.end() && towardIt->is_boolean()
                              ? towardIt->get<bool>()
                              : c.state == "on";
    const double target = towardOn ? kSolenoidOnMs : kSolenoidOffMs;
    if (elapsed >= target) continue;
    const double moved = std::clamp(elapsed + 1000 * dt, 0.0, target);
    c.props["_solElapsedMs"] = moved;
  }
}

void SimController::stop() {
  cancelCountdown();
  runTimer_.reset();
  transientStore_.clear();
  for (CompInstance& c : circuit_.buildSnapshot().comps) {
    // Written straight into the component: a solenoid's motion is not restarted.
    if (c.energized || isDriven(c.defId)) {
      c.energized = false;
      c.state = "off";
    }
    resetLiveReadings(c);
  }
  lastResult_ = SolveResult();
  repaint();
}

void SimController::simUpdate() {
  if (running()) {
    tick(0);
  } else {
    repaint();
  }
}

void SimController::repaint() { notifier_->update(scene(lastResult_)); }

Scene SimController::scene(const SolveResult& result) const {
  return Scene{circuit_.components(), circuit_.wires(),          result,
               circuit_.selectedId(), circuit_.selectedWireId(), running()};
}

void SimController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelCountdown();
  runTimer_.reset();
  flashTimer_.reset();
  simIsDirty().setValue(false);
  simSaveHook() = nullptr;
}

void SimController::setDirty(bool flag) {
  isDirty_ = flag;
  dirtyNotifier_.setValue(flag);
  simIsDirty().setValue(flag);
}

void SimController::flashProjectName(std::optional<QString> name) {
  flashTimer_.reset();
  nameFlashNotifier_.setValue(std::move(name));
  flashTimer_ =
      timers_->singleShot(kNameFlashMs, [this] { nameFlashNotifier_.setValue(std::nullopt); });
}

void SimController::cancelCountdown() { countdownTimer_.reset(); }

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
