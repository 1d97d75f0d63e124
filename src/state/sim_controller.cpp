#include "state/sim_controller.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/error_hooks.h"
#include "core/uuid.h"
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

constexpr double kSolenoidOnMs = 150;
constexpr double kSolenoidOffMs = 200;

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
  if (storage_) {
    movesSeen_ = storage_->moveCount();
    moveSub_ = storage_->moveCountNotifier().addListener([this] { followMoves(); });
    replacedHeard_ = storedAt_ = storage_->replacedCount();
    replacedSub_ = storage_->replacedCountNotifier().addListener([this] { followReplaced(); });
  }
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
  runToken_ = std::make_shared<const int>(0);
  runTimer_ = timers_->repeating(kTickIntervalMs, [this] {
    if (!tickGate_) {
      timerTick();
      return;
    }
    tickGate_([this, run = std::weak_ptr<const int>(runToken_)] {
      if (!run.expired()) timerTick();
    });
  });
  tick(0);
}

void SimController::timerTick() {
  if (tickBusy_) return;  // never nested; a tick asked for meanwhile is dropped, not queued
  try {
    const QScopedValueRollback<bool> underWay(tickBusy_, true);
    advance(0.1);
    if (!tickGate_) {
      repaint();
      return;
    }
  } catch (...) {
    reportTickError(std::current_exception());
    return;
  }
  // Published apart from the solve: what listens to the scene costs twice the solve.
  tickGate_([this, run = std::weak_ptr<const int>(runToken_)] {
    if (run.expired() || tickBusy_) return;
    const QScopedValueRollback<bool> underWay(tickBusy_, true);
    try {
      repaint();
    } catch (...) {
      reportTickError(std::current_exception());
    }
  });
}

void SimController::reportTickError(std::exception_ptr error) {
  // Nobody awaits a timer tick; a fault that repeats every 100 ms is reported once per run, and
  // the timer keeps running to try again.
  const QString message = describeException(error);
  if (reportedTickErrors_.contains(message)) return;
  reportedTickErrors_.insert(message);
  ErrorHooks::report(error);
}

void SimController::tick(double dt) {
  if (tickBusy_) return;  // never nested; a tick asked for meanwhile is dropped, not queued
  const QScopedValueRollback<bool> underWay(tickBusy_, true);
  advance(dt);
  repaint();
}

void SimController::advance(double dt) {
  lastResult_ = driver_->solve(circuit_.buildSnapshot(), *clock_, transientStore_, dt).result;
  applyMotorRotation();
  moveSolenoids(dt);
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
  runToken_.reset();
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
  static const SharedParts<CompInstance> kNone;
  const SharedParts<CompInstance>& last = notifier_ ? notifier_->scene().components : kNone;
  return Scene{
      SharedParts<CompInstance>::sharedWith(circuit_.components(), last, identicalComponents),
      circuit_.wires(),
      result,
      circuit_.selectedId(),
      circuit_.selectedWireId(),
      running()};
}

void SimController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelCountdown();
  runTimer_.reset();
  runToken_.reset();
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

}  // namespace korvane
