/*
 * Picks a component's operating buttons through a chain of type id lists; the first match returns,
 * and a type with no match gets an empty list. A row reads the state word or the energized flag to
 * choose its captions and looks, and pairs them with a SimController operation wrapped as a
 * function of controller and id. Building the list runs nothing: the caller supplies the
 * controller and id when a button is pressed. The captions are a snapshot, so the list has to be
 * built again after the state changes.
 */
#include "workspace/props_panel/props_actions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/component_layout.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

using Op = void (SimController::*)(std::string_view);
using Ids = std::initializer_list<std::string_view>;

// Binds the member function but no object, so the result can be called later with whichever
// controller and id the panel holds.
std::function<void(SimController&, const std::string&)> op(Op f) {
  return [f](SimController& ctrl, const std::string& id) { (ctrl.*f)(id); };
}

bool among(std::string_view type, Ids ids) {
  return std::find(ids.begin(), ids.end(), type) != ids.end();
}

// An initializer_list is just a view of its array. Declared at namespace scope, these lists keep
// their arrays for the whole program, and among can take one by value without copying the ids.
const Ids kFuses{"fuse1p", "fuse2p", "fuse3p", "fuse4p"};
const Ids kRcds{"rcd2p", "rcd3p", "rcd4p"};
const Ids kBreakers{"mcb1p", "mcb2p", "mcb3p", "mcb4p", "mccb3p", "mccb4p", "mpcb", "disconnect"};
const Ids kSupplies{"pwr3ph", "pwr1ph", "generator", "battery"};
const Ids kSwitches{"sw1w_1g", "sw2w_1g", "keycard", "limitswitch", "microswitch"};
const Ids kCycled{"camswitch3ph", "camswitch1ph", "selector"};
const Ids kCoils{"cont_std", "cont_1no", "cont_1nc", "cont_aux", "relay_ac", "relay_dc"};
const Ids kTimers{"timer_on", "timer_off"};
const Ids kTransfers{"ats3p", "ats1p"};
const Ids kLoads{"bulb",        "plt_red",  "plt_grn",   "plt_blu",  "plt_yel", "mot3ph", "mot1ph",
                 "mot_ind",     "mot_dahl", "mot_vib",   "conveyor", "fancoil", "buzzer", "heater",
                 "room_heater", "ac_unit",  "starter_m", "ledtube",  "fluoro",  "sol_ac", "sol_dc"};

QString cycleLabel(const CompInstance& c) {
  const auto& names = positionNames(c.defId);
  // A selector in state "2" gives now = 2 and a next index of (2 + 1) % 3 = 0, so the caption runs
  // from RIGHT (II) to OFF (0).
  const int now = cyclePosition(c.state);
  return QStringLiteral("▶ Cycle: ") + names[now] + QStringLiteral(" → ") + names[(now + 1) % 3];
}

// A switched device: `onLabel` while the state is "on", else `offLabel`.
PanelAction onOff(const CompInstance& c, const char* onLabel, const char* offLabel, Op f) {
  const bool on = c.state == "on";
  return {on ? onLabel : offLabel, on ? BtnV::dng : BtnV::pri, op(f)};
}

PanelAction turnOnOff(const CompInstance& c) {
  return {c.state == "on" ? "■ Turn OFF" : "▶ Turn ON", BtnV::pri, op(&SimController::togOn)};
}

}  // namespace

const std::array<const char*, 3>& positionNames(std::string_view typeId) {
  static constexpr std::array<const char*, 3> kSelector{"OFF (0)", "LEFT (I)", "RIGHT (II)"};
  static constexpr std::array<const char*, 3> kCam{"OFF", "FWD", "REV"};
  // Both tables are static, so the returned reference stays valid after the call.
  return typeId == "selector" ? kSelector : kCam;
}

int cyclePosition(const std::string& state) {
  const auto n = readInteger(state);
  // The range test precedes the cast and keeps the result a valid index into the three names: "2"
  // gives 2, while "5" gives 0.
  return n && *n >= 0 && *n <= 2 ? static_cast<int>(*n) : 0;
}

std::vector<PanelAction> typeActions(const CompInstance& c, bool running) {
  const std::string_view t = c.defId;
  const bool trip = c.state == "trip";
  if (among(t, kFuses)) {
    return {{trip ? "↺ Reset Fuse" : "⚡ Blow Fuse", trip ? BtnV::dng : BtnV::pri,
             op(&SimController::resetComp)}};
  }
  if (among(t, kRcds)) {
    // Both captions run the same resetComp call; the state changes the text alone.
    return {{trip ? "↺ Reset RCD" : "⚡ Test Trip", BtnV::normal, op(&SimController::resetComp)},
            turnOnOff(c)};
  }
  if (among(t, kBreakers)) {
    return {{trip ? "↺ Reset Breaker" : "⚡ Trip Breaker", trip ? BtnV::dng : BtnV::normal,
             op(&SimController::resetComp)},
            turnOnOff(c)};
  }
  if (among(t, kSupplies)) return {onOff(c, "■ Switch OFF", "▶ Switch ON", &SimController::togOn)};
  if (among(t, kSwitches)) {
    return {onOff(c, "■ Open (OFF)", "▶ Close (ON)", &SimController::togOn)};
  }
  if (t == "estop") {
    return {
        {c.state == "on" ? "↺ Unlock" : "🔴 Activate E-Stop", BtnV::dng, op(&SimController::togOn)}};
  }
  if (among(t, kCycled)) return {{cycleLabel(c), BtnV::pri, op(&SimController::togOn)}};
  if (t == "thermostat") {
    return {onOff(c, "■ Below Setpoint (NC)", "▶ Above Setpoint (NO)", &SimController::togOn)};
  }
  if (among(t, kCoils) || among(t, kTimers)) {
    const bool e = c.energized;
    const bool timer = among(t, kTimers);
    // The operation follows the type and not the energized flag, so a timer calls
    // triggerManualTimerStart under either caption, and a coil calls togE.
    return {{e ? "■ De-energize" : (timer ? "▶ Start Timer" : "⚡ Energize Coil"),
             e ? BtnV::dng : BtnV::pri,
             op(timer ? &SimController::triggerManualTimerStart : &SimController::togE)}};
  }
  if (among(t, kTransfers)) {
    return {{QStringLiteral("⇄ Switch to ") + (c.state == "gen" ? "Main Supply" : "Generator"),
             BtnV::pri, op(&SimController::togOn)}};
  }
  if (t == "olr") {
    // Both buttons are offered in every state. The trip needs its own lambda because
    // setComponentState takes the new state as a second argument, which op cannot carry.
    return {
        {"⚠ Trip Overload", BtnV::dng,
         [](SimController& ctrl, const std::string& id) { ctrl.setComponentState(id, "trip"); }},
        {"↺ Reset", BtnV::normal, op(&SimController::resetComp)}};
  }
  if (t == "phase_fail") {
    return {{"↺ Reset Phase Relay", c.energized ? BtnV::normal : BtnV::pri,
             op(&SimController::resetPhaseFail)}};
  }
  if (t == "ovuv") {
    const auto status = c.props.find("_ovuvStatus");
    const bool fault =
        status != c.props.end() && status->is_string() && (*status == "ov" || *status == "uv");
    // A status that is absent, not a string or some other word counts as no fault, so a relay that
    // is also not energized shows no button.
    if (!c.energized && !fault) return {};
    return {{"↺ Reset Relay", BtnV::pri, op(&SimController::resetOvuv)}};
  }
  if (t == "footno" || t == "footnc" || t.starts_with("pb_")) {
    // For a row with the hold flag the panel builds a PbtnHold from the component's id and reads
    // neither this caption nor the empty call.
    return {{PbtnHold::kLabel, BtnV::pri, {}, true}};
  }
  if (among(t, kLoads)) {
    PanelAction load = onOff(c, "■ Turn OFF", "▶ Turn ON", &SimController::togLoad);
    if (running) load.call = {};  // shown, but a load is switched only while stopped
    return {load};
  }
  return {};
}

std::vector<PanelAction> editActions() {
  return {{"↻ Rotate 90°", BtnV::normal, op(&SimController::rotateComponent)},
          {"⧉ Duplicate", BtnV::normal, op(&SimController::dupComp)},
          {"✕ Remove", BtnV::dng, op(&SimController::removeComponent)}};
}

}  // namespace korvane
