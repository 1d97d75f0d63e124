// The tap action table, and the canvas controller's taps and presses that carry it out.
#include "interaction/component_action.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "interaction/canvas_controller.h"
#include "interaction/hit_geometry.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

using Ids = std::span<const std::string_view>;

// One row of the action table: the types it names (by id, or every id with a prefix), the action,
// and for protective devices the action while tripped.
struct ActionRule {
  Ids ids;
  std::string_view prefix;
  ComponentAction action;
  // Left empty where a tripped state makes no difference, as for contactors; getComponentAction
  // then uses the plain action.
  std::optional<ComponentAction> whenTripped;

  // A rule with a prefix is decided by the prefix alone and its ids are not looked at. The
  // emptiness test matters because every string starts with an empty prefix, so a rule listing ids
  // would otherwise match any type.
  bool matches(std::string_view type) const {
    if (!prefix.empty()) return type.starts_with(prefix);
    return std::find(ids.begin(), ids.end(), type) != ids.end();
  }
};

// The rules hold spans over these arrays, not copies, so the arrays must last as long as the
// table.
constexpr std::string_view kGangSwitches[] = {"sw4w_2g"};
constexpr std::string_view kToggled[] = {
    "pwr3ph",   "pwr1ph",    "generator",    "battery",      "sw1w_1g",    "sw2w_1g",
    "sw_inter", "keycard",   "limitswitch",  "microswitch",  "thermostat", "float",
    "float_nc", "level_no",  "level_nc",     "pressure",     "rotary",     "prox_npn",
    "prox_pnp", "photo_pnp", "photo_npn",    "selector",     "ats3p",      "ats1p",
    "ctl_stn2", "vfd",       "camswitch3ph", "camswitch1ph", "safety_c",   "temp_ctrl"};
constexpr std::string_view kBreakers[] = {"mcb1p",  "mcb2p", "mcb3p",     "mcb4p",
                                          "rcd2p",  "rcd3p", "rcd4p",     "mccb3p",
                                          "mccb4p", "mpcb",  "disconnect"};
constexpr std::string_view kFuses[] = {"fuse1p", "fuse2p", "fuse3p", "fuse4p"};
constexpr std::string_view kRelays[] = {"relay_ac", "relay_dc"};
constexpr std::string_view kFootSwitches[] = {"footno", "footnc"};
constexpr std::string_view kEmergencyStops[] = {"estop"};
constexpr std::string_view kOverloadRelays[] = {"olr"};
// The tower lights are listed here, but componentTap handles them lamp by lamp before it consults
// the table.
constexpr std::string_view kLoads[] = {
    "bulb",        "plt_red", "plt_grn",   "plt_blu", "plt_yel", "mot3ph",  "mot1ph",   "mot_ind",
    "mot_dahl",    "mot_vib", "conveyor",  "fancoil", "buzzer",  "tower_l", "tower_dc", "heater",
    "room_heater", "ac_unit", "starter_m", "ledtube", "fluoro",  "sol_ac",  "sol_dc"};
constexpr std::string_view kUntouched[] = {
    "psu",     "i_ballast",   "fl_starter", "socket",     "outlet",    "socket3ph",
    "spd",     "ssr_ac",      "ssr_dc",     "auto_rel",   "floatless", "plc_screen",
    "ammeter", "voltmeter",   "em1ph",      "em3ph",      "ct",        "phase_fail",
    "ovuv",    "tx_stepdown", "tx_stepup",  "dc_chopper", "trm_r",     "trm_y",
    "trm_b",   "trm_g",       "trm_bk",     "trm_gr",     "tb2x2",     "tb2x3",
    "tb2x4",   "tb2x6",       "wnut_r",     "wnut_y",     "rosette",   "panel_empty"};

using A = ComponentAction;
// The first matching rule decides.
const std::array<ActionRule, 13> kRules = {{
    {kGangSwitches, {}, A::toggleGang, {}},
    {kToggled, {}, A::toggle, {}},
    {kBreakers, {}, A::toggle, A::reset},
    {kFuses, {}, A::none, A::reset},
    {{}, "cont", A::energize, {}},
    {kRelays, {}, A::energize, {}},
    {{}, "timer", A::energize, {}},
    {{}, "pb_", A::momentary, {}},
    {kFootSwitches, {}, A::momentary, {}},
    {kEmergencyStops, {}, A::toggle, {}},
    {kOverloadRelays, {}, A::none, A::reset},
    {kLoads, {}, A::toggleLoad, {}},
    {kUntouched, {}, A::none, {}},
}};

// Gives a pointer into the static table, or null for a type that no rule names. Order matters once
// a type fits two rules, for example an exact id placed after a prefix that covers it.
const ActionRule* ruleFor(std::string_view type) {
  for (const ActionRule& rule : kRules) {
    if (rule.matches(type)) return &rule;
  }
  return nullptr;
}

// Each of these is also in kToggled. The list only picks the call made inside the toggle case, so
// a type missing from kToggled would gain nothing by being added here.
constexpr std::string_view kSensors[] = {"prox_npn", "prox_pnp", "photo_npn", "photo_pnp",
                                         "safety_c"};

bool isOneOf(std::string_view type, Ids ids) {
  return std::find(ids.begin(), ids.end(), type) != ids.end();
}

// The lamp of a tower light at a depth below the top of its box: the lamps take the top 31 %,
// the next 28 % and the next 28 %; the base below takes no press.
std::optional<std::string> towerLampAt(double depth, double height) {
  // With a height of 100, a depth of 20 gives "R", 50 gives "Y", 80 gives "G" and 90 gives
  // nothing. A negative depth would also give "R", as there is no lower bound.
  if (depth < 0.31 * height) return "R";
  if (depth < 0.59 * height) return "Y";
  if (depth < 0.87 * height) return "G";
  return std::nullopt;
}

}  // namespace

// A "mcb1p" gives toggle, or reset while its state is "trip"; a "fuse1p" gives none until it
// trips, then reset.
ComponentAction getComponentAction(const CompInstance& c) {
  const ActionRule* rule = ruleFor(c.defId);
  if (!rule) return ComponentAction::none;
  if (rule->whenTripped && c.state == "trip") return *rule->whenTripped;
  return rule->action;
}

// Tells a type deliberately listed as untouched from an unknown one; getComponentAction gives none
// for both.
bool hasComponentActionRule(std::string_view typeId) { return ruleFor(typeId) != nullptr; }

// ---- the canvas controller's taps and presses -----------------------------------------------

void CanvasController::componentTap(std::string_view id, std::chrono::milliseconds pressDuration,
                                    Point world, bool wasSelected) {
  const CompInstance* c = controller_.circuit().byId(id);
  // The press that first selects a component never operates it, and a press of exactly 400 ms is
  // already too long.
  if (!c || !wasSelected || pressDuration >= kTapLimit) return;
  if (c->defId == "tower_l" || c->defId == "tower_dc") {
    // Turning the point back first measures the depth along the tower's own body, whatever its
    // rotation.
    const double depth = toComponentFrame(*c, world).y - c->y;
    if (const std::optional<std::string> lamp = towerLampAt(depth, c->h)) {
      controller_.togTowerLamp(c->id, *lamp);
    }
    // Returns even when no lamp was hit, so a tap on the base does not fall through to toggleLoad.
    return;
  }
  act(*c, world);
}

void CanvasController::act(const CompInstance& c, Point world) {
  // Each operation may replace the component, so only its id is used after the call.
  const std::string id = c.id;
  switch (getComponentAction(c)) {
    case ComponentAction::none:
    // Momentary devices act on press and release through pointerDownOnComponent and
    // pointerUpRelease, so the tap that follows must do nothing more.
    case ComponentAction::momentary:
      return;
    case ComponentAction::toggle:
      if (isOneOf(c.defId, kSensors)) {
        controller_.setSensorState(id);
      } else {
        controller_.togOn(id);
      }
      return;
    case ComponentAction::toggleGang: {
      // Gang 0 is the left half of the unrotated body, as the switch is drawn.
      const bool right = toComponentFrame(c, world).x > c.x + c.w / 2;
      // For a body at x 100 with width 40, a point at 121 picks gang 1, while exactly 120 still
      // picks gang 0.
      controller_.togGang(id, right ? 1 : 0);
      return;
    }
    case ComponentAction::energize:
      // Only these two timer types start by hand; any other type matched by the "timer" prefix is
      // switched like a relay.
      if (c.defId == "timer_on" || c.defId == "timer_off") {
        controller_.triggerManualTimerStart(id);
      } else {
        controller_.togE(id);
      }
      return;
    case ComponentAction::toggleLoad:
      controller_.togLoad(id);
      return;
    case ComponentAction::reset:
      controller_.resetComp(id);
      return;
  }
}

void CanvasController::pointerDownOnComponent(std::string_view id, bool wasSelected) {
  if (!wasSelected) return;
  const CompInstance* c = controller_.circuit().byId(id);
  if (!c || getComponentAction(*c) != ComponentAction::momentary) return;
  // The id is stored as a copy before the press is carried out, so the release can find the
  // component again without relying on c.
  pressedId_ = c->id;
  controller_.momentaryPress(*pressedId_);
}

void CanvasController::pointerUpRelease() {
  // Clearing the id while taking it makes a repeated release or cancel harmless, and a release
  // with nothing held does nothing.
  const std::optional<std::string> id = std::exchange(pressedId_, std::nullopt);
  if (id) controller_.momentaryRelease(*id);
}

}  // namespace korvane
