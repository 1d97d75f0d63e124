// The operating actions of the simulation controller: switching, push buttons, resets, coils
// energized by hand and timers started by hand. None records an undo entry.
#include <QStringList>
#include <algorithm>
#include <string>

#include "engine/behaviors/coil_behavior.h"
#include "engine/mna_solver.h"
#include "engine/tick_orchestrator.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

// The same step in milliseconds for the timer and in seconds for the sum, so the two constants
// must change together: 50 ms is 0.05 s.
constexpr int kCountdownStepMs = 50;
constexpr double kCountdownStepS = 0.05;
constexpr double kDefaultTimerS = 5;

bool isOneOf(std::string_view type, std::initializer_list<std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Every word but "on" turns to "on", so an empty state or "trip" is switched on as well.
std::string flipped(const std::string& word) { return word == "on" ? "off" : "on"; }

// "0" -> "1" -> "2" -> "0"; an empty or unknown word counts as the last step.
std::string nextPosition(const std::string& word) {
  if (word.empty() || word == "0") return "1";
  if (word == "1") return "2";
  return "0";
}

// An empty word stands for two gangs, both off. Empty pieces are kept, so "on--off" gives three
// gangs and the indexes still match the positions in the word.
std::vector<std::string> splitGangs(const std::string& word) {
  std::vector<std::string> gangs;
  const std::string text = word.empty() ? "off-off" : word;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = text.find('-', start);
    // On the last gang dash is npos; the count is then larger than what is left, and substr takes
    // the rest of the text.
    gangs.push_back(text.substr(start, dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return gangs;
}

std::string joinGangs(const std::vector<std::string>& gangs) {
  std::string out;
  for (const std::string& gang : gangs) {
    if (!out.empty()) out += '-';
    out += gang;
  }
  return out;
}

Json deadPhases() { return Json{{"L1", false}, {"L2", false}, {"L3", false}}; }

}  // namespace

// ---- switching ------------------------------------------------------------------------------

void SimController::togOn(std::string_view id) {
  // An unknown id leaves the circuit and the dirty flag untouched.
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  const std::string& type = c->defId;
  if (isOneOf(type, {"camswitch3ph", "camswitch1ph", "selector"})) {
    circuit_.setComponentState(id, nextPosition(c->state));
  } else if (type == "ats3p" || type == "ats1p") {
    // Any state but "gen", the empty one included, goes to "gen" first.
    const std::string next = c->state == "gen" ? "main" : "gen";
    circuit_.setComponentState(id, next);
    // Read by the transfer switch behaviour; a new run starts with a new store and forgets it.
    transientStore_.set(id, "_manualGen", next == "gen");
  } else {
    circuit_.setComponentState(id, flipped(c->state));
  }
  setDirty(true);
  simUpdate();
}

// Flips one gang and leaves the others as they are: "off-on" with index 0 becomes "on-on". An
// empty state splits into two gangs, so index 1 gives "off-on"; an index outside the word changes
// nothing.
void SimController::togGang(std::string_view id, int index) {
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  std::vector<std::string> gangs = splitGangs(c->state);
  if (index < 0 || static_cast<std::size_t>(index) >= gangs.size()) return;
  gangs[index] = flipped(gangs[index]);
  circuit_.setComponentState(id, joinGangs(gangs));
  setDirty(true);
  simUpdate();
}

void SimController::togLoad(std::string_view id) {
  if (running()) return;
  CompInstance* c = circuit_.byId(id);
  if (!c) return;
  circuit_.setComponentState(id, flipped(c->state));
  setDirty(true);
  // The dirty flag is set for every type; only the two solenoid types carry travel properties to
  // drop. Erasing a key that is absent does nothing.
  if ((c->defId == "sol_ac" || c->defId == "sol_dc") && c->props.is_object()) {
    // Switched by hand while stopped, the plunger is simply at its end position.
    c->props.erase("_solElapsedMs");
    c->props.erase("_solToOn");
  }
  simUpdate();
}

void SimController::setComponentState(std::string_view id, const std::string& state) {
  circuit_.setComponentState(id, state);
  simUpdate();
}

// The position is stored as given, without a check against the positions a switch has.
void SimController::setCamPos(std::string_view id, const std::string& position) {
  if (!circuit_.byId(id)) return;
  circuit_.setComponentState(id, position);
  simUpdate();
}

// The resting word here is "normal", not "off", so flipped() would write the wrong word.
void SimController::setSensorState(std::string_view id) {
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  circuit_.setComponentState(id, c->state == "on" ? "normal" : "on");
  simUpdate();
}

// ---- push buttons ---------------------------------------------------------------------------

void SimController::momentaryPress(std::string_view id) {
  if (!circuit_.byId(id)) return;
  circuit_.setComponentState(id, "on");
  simUpdate();
}

void SimController::momentaryRelease(std::string_view id) {
  if (!circuit_.byId(id)) return;
  circuit_.setComponentState(id, "off");
  simUpdate();
}

// ---- protective devices ---------------------------------------------------------------------

void SimController::resetComp(std::string_view id) {
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  if (c->defId == "olr") {
    circuit_.setComponentState(id, "normal");
  } else if (c->state == "trip") {
    circuit_.setComponentState(id, "off");
    // The motor-protection rule reads the phases as dead until the next solve says otherwise.
    transientStore_.set(id, "_phLive", deadPhases());
  } else {
    circuit_.setComponentState(id, "trip");
  }
  simUpdate();
}

void SimController::resetOvuv(std::string_view id) {
  if (!circuit_.byId(id)) return;
  circuit_.setEnergized(id, false);
  circuit_.setComponentState(id, "normal");
  circuit_.setProp(id, "_ovuvStatus", "ok");
  simUpdate();
}

// Unlike resetOvuv, this leaves the device energized, and it empties the phase record instead of
// marking the phases false as resetComp does.
void SimController::resetPhaseFail(std::string_view id) {
  if (!circuit_.byId(id)) return;
  circuit_.setEnergized(id, true);
  circuit_.setComponentState(id, "normal");
  transientStore_.set(id, "_phLive", Json::object());
  simUpdate();
}

// ---- coils and auxiliary contacts -----------------------------------------------------------

void SimController::togE(std::string_view id) {
  if (running()) return;
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  setDirty(true);
  const bool on = !c->energized;
  circuit_.setEnergized(id, on);
  circuit_.setComponentState(id, on ? "on" : "off");
  // Runs after the coil is written, because the snapshot it builds must already hold the new
  // state.
  mirrorAuxContacts();
  repaint();
}

// Applies the auxiliary contact behaviour alone to a fresh snapshot, with the last solve's result,
// and writes its changes back. No call to simUpdate is needed for the contacts to follow the coil.
void SimController::mirrorAuxContacts() {
  static const ContAuxBehavior contAux;
  const Snapshot snapshot = circuit_.buildSnapshot();
  const StateDelta delta =
      applyBehaviors(BehaviorList{&contAux}, snapshot, lastResult_, *clock_, transientStore_, 0);
  writeBack(snapshot, delta);
}

// ---- tower lights ---------------------------------------------------------------------------

void SimController::togTowerLamp(std::string_view id, const std::string& lamp) {
  if (running()) return;
  const CompInstance* c = circuit_.byId(id);
  if (!c) return;
  // Works on a copy of the stored map so that the other lamps keep their state: toggling "b" in
  // {"a": true} gives {"a": true, "b": true}.
  Json lamps = Json::object();
  if (c->props.is_object()) {
    const auto it = c->props.find("_lamps");
    if (it != c->props.end() && it->is_object()) lamps = *it;
  }
  const auto lit = lamps.find(lamp);
  // Read before the assignment below, which may insert the key and invalidate the iterator. A
  // missing or non-boolean entry counts as unlit.
  const bool wasOn = lit != lamps.end() && lit->is_boolean() && lit->get<bool>();
  lamps[lamp] = !wasOn;
  circuit_.setProp(id, "_lamps", std::move(lamps));
  simUpdate();
}

// ---- timers started by hand -----------------------------------------------------------------

void SimController::triggerManualTimerStart(std::string_view id) {
  const CompInstance* c = circuit_.byId(id);
  if (!c || (c->defId != "timer_on" && c->defId != "timer_off")) return;
  if (running()) {
    circuit_.setProp(id, "_manualStart", true);  // the delay timer behaviour takes and clears it
    simUpdate();
  } else {
    startCountdown(*c);
  }
}

void SimController::startCountdown(const CompInstance& timer) {
  cancelCountdown();  // a new start replaces a running countdown
  const Json* setting =
      timer.props.is_object() && timer.props.contains("timeS") ? &timer.props.at("timeS") : nullptr;
  const std::optional<double> timeS = parseFloatLike(setting);
  countdownId_ = timer.id;
  // A missing, unreadable, zero or negative setting gives 5 s.
  countdownTimeS_ = timeS && *timeS > 0 ? *timeS : kDefaultTimerS;
  countdownElapsed_ = 0;
  // Lets each step tell whether another document was loaded since the start.
  countdownLoad_ = loadCount_;
  circuit_.setProp(countdownId_, "_timerRunning", true);
  circuit_.setProp(countdownId_, "_timerRemain", countdownTimeS_);
  repaint();
  countdownTimer_ = timers_->repeating(kCountdownStepMs, [this] { countdownStep(); });
}

void SimController::countdownStep() {
  // Summed step by step, as the display shows it: the default 5 s ends on the 101st step.
  countdownElapsed_ += kCountdownStepS;
  const bool ended = countdownElapsed_ >= countdownTimeS_;
  // After a load the displays belonged to a circuit that is gone; only the final switch-over
  // reaches the component that now has the id.
  if (loadCount_ == countdownLoad_) {
    // The clamp keeps the last display from going below zero: with 0.12 s the third step reaches
    // 0.15, and 0 is shown instead of -0.03.
    circuit_.setProp(countdownId_, "_timerRemain",
                     std::clamp(countdownTimeS_ - countdownElapsed_, 0.0, countdownTimeS_));
    if (ended) {
      circuit_.setProp(countdownId_, "_timerRunning", false);
      circuit_.setProp(countdownId_, "_timerRemain", nullptr);
    }
  }
  if (ended) {
    countdownTimer_.reset();
    if (const CompInstance* c = circuit_.byId(countdownId_)) {
      // Toggles instead of setting: a timer that was energized when the countdown ended is
      // switched off.
      const bool on = !c->energized;
      circuit_.setEnergized(countdownId_, on);
      circuit_.setComponentState(countdownId_, on ? "on" : "off");
    }
  }
  repaint();
}

}  // namespace korvane
