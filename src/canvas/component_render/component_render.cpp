/*
 * Turns a component into a picture by looking its type id up in a constant table and calling the
 * painting routine found there. A row joins a routine to its constant argument and to the way its
 * picture follows time, and the route helpers keep the routine's signature and the kind of
 * argument in step. Painting and the questions about time share one index over that table, so a
 * new row is known to them together. A type without a row gets a plain box and counts as still. A
 * per-thread pointer lets a recorder note the paint calls while it lives.
 */
#include "canvas/component_render/component_render.h"

#include <string>
#include <unordered_map>

#include "canvas/color_tokens.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/timer_renderer.h"

namespace korvane {

namespace {

// The overloads are told apart by the routine's own type, not by the third argument: the literal
// "green" would also convert to bool, and so would 1, but a routine's pointer fits just one of the
// parameter types. Here the argument stays empty and the time stays none.
constexpr RenderRoute route(std::string_view id, PlainRenderer f) { return {id, f, {}}; }
// Taking the clock is what marks a row as canvasClock, so such a routine needs no separate note in
// the table.
constexpr RenderRoute route(std::string_view id, ClockRenderer f) {
  return {id, f, {}, BodyTime::canvasClock};
}
// Naming the alternative in place keeps the stored kind the same as the one paintComponentBody
// later asks std::get for.
constexpr RenderRoute route(std::string_view id, NameRenderer f, std::string_view arg) {
  return {id, f, RenderArg(std::in_place_type<std::string_view>, arg)};
}
constexpr RenderRoute route(std::string_view id, CountRenderer f, int arg) {
  return {id, f, RenderArg(std::in_place_type<int>, arg)};
}
constexpr RenderRoute route(std::string_view id, FlagRenderer f, bool arg) {
  return {id, f, RenderArg(std::in_place_type<bool>, arg)};
}
// A routine without the clock whose picture still follows the time of day.
constexpr RenderRoute byTimeOfDay(RenderRoute r) {
  r.time = BodyTime::minuteOfDay;
  return r;
}

// "plt_blu" and "plt_yel" are the catalogue's red and green DC pilot lights.
constexpr RenderRoute kRoutes[] = {
    route("bulb", paintBulb),
    route("pwr3ph", paintPwr3ph),
    route("pwr1ph", paintPwr1ph),
    route("generator", paintGenerator),
    route("battery", paintBattery),
    route("psu", paintPsu),
    route("mot3ph", paintMotor),
    route("mot1ph", paintMotor),
    route("mot_ind", paintMotor),
    route("mot_dahl", paintMotor),
    route("mot_vib", paintMotor),
    route("conveyor", paintConveyor),
    route("fancoil", paintFancoil),
    route("heater", paintTubularHeater),
    route("room_heater", paintRoomHeater),
    route("ac_unit", paintAcUnit),
    route("ledtube", paintLedTube),
    route("fluoro", paintFluorescent),
    route("i_ballast", paintInductiveBallast),
    route("fl_starter", paintFlStarter),
    route("socket", paintSocket),
    route("outlet", paintOutlet),
    route("socket3ph", paintSocket3ph),
    route("pb_grn", paintPb, "green"),
    route("pb_red", paintPb, "red"),
    route("pb_blu", paintPb, "blue"),
    route("pb_yel", paintPb, "yellow"),
    route("pb_wht", paintPb, "white"),
    route("pb_led_g", paintPbLed, "green"),
    route("pb_led_r", paintPbLed, "red"),
    route("plt_red", paintPilot, "red"),
    route("plt_grn", paintPilot, "green"),
    route("plt_blu", paintPilot, "red"),
    route("plt_yel", paintPilot, "green"),
    route("buzzer", paintBuzzer),
    route("tower_l", paintTowerLight, true),
    route("tower_dc", paintTowerLight, false),
    route("starter_m", paintStarterMotor),
    route("mcb1p", paintMcb1p),
    route("mcb2p", paintMcb2p),
    route("mcb3p", paintMcb3p),
    route("mcb4p", paintMcb4p),
    route("fuse1p", paintFuseNp, 1),
    route("fuse2p", paintFuseNp, 2),
    route("fuse3p", paintFuseNp, 3),
    route("fuse4p", paintFuseNp, 4),
    route("rcd2p", paintRcd2p),
    route("rcd3p", paintRcd3p),
    route("rcd4p", paintRcd4p),
    route("olr", paintOlr),
    route("mccb3p", paintMccb, 3),
    route("mccb4p", paintMccb, 4),
    route("mpcb", paintMpcb),
    route("spd", paintSpd),
    route("sw1w_1g", paintSwitch1w),
    route("sw2w_1g", paintSwitch2w),
    route("sw4w_2g", paintSwitch4w2g),
    route("sw_inter", paintSwitchInter),
    route("keycard", paintKeycard),
    route("thermostat", paintThermostat),
    route("camswitch3ph", paintCamswitch3ph),
    route("camswitch1ph", paintCamswitch1ph),
    route("footno", paintFootswitch, false),
    route("footnc", paintFootswitch, true),
    route("limitswitch", paintLimitswitch),
    route("microswitch", paintMicroswitch),
    route("estop", paintEstop),
    route("selector", paintSelector),
    route("ctl_stn2", paintControlStation),
    route("disconnect", paintDisconnect),
    route("cont_std", paintContactor, "std"),
    route("cont_1no", paintContactor, "no1"),
    route("cont_1nc", paintContactor, "nc1"),
    route("cont_aux", paintAuxblock),
    route("relay_ac", paintRelay, false),
    route("relay_dc", paintRelay, true),
    route("timer_on", timerDelay, "on-delay"),
    route("timer_off", timerDelay, "off-delay"),
    route("timer_cyc", timerCyclic),
    route("timer_imp", timerImpulse),
    byTimeOfDay(route("timer_tsw", timerTimeSwitch)),
    route("vfd", paintVfd),
    route("sol_ac", paintSolenoid, false),
    route("sol_dc", paintSolenoid, true),
    route("ssr_ac", paintSsr, "AC"),
    route("ssr_dc", paintSsr, "DC"),
    route("auto_rel", paintAutoRelay),
    route("prox_npn", paintProx, "NPN"),
    route("prox_pnp", paintProx, "PNP"),
    route("photo_pnp", paintPhotoelectric, "PNP"),
    route("photo_npn", paintPhotoelectric, "NPN"),
    route("plc_screen", paintPlcScreen),
    route("level_nc", paintLevelsensor, true),
    route("level_no", paintLevelsensor, false),
    route("float", paintFloatswitch, false),
    route("float_nc", paintFloatswitch, true),
    route("floatless", paintFloatlessRelay),
    route("pressure", paintPressureSw),
    route("rotary", paintRotaryPaddle),
    route("temp_ctrl", paintTempController),
    route("safety_c", paintSafetyCurtain),
    route("ammeter", paintAmmeter),
    route("voltmeter", paintVoltmeter),
    route("em1ph", paintEmeter, 1),
    route("em3ph", paintEmeter, 3),
    route("ct", paintCt),
    route("phase_fail", paintPhaseFailure),
    route("ovuv", paintOvuv),
    route("ats3p", paintAts3p),
    route("ats1p", paintAts1p),
    route("tx_stepdown", paintTransformer, false),
    route("tx_stepup", paintTransformer, true),
    route("dc_chopper", paintDcChopper),
    route("trm_r", paintTerminal, "red"),
    route("trm_y", paintTerminal, "yellow"),
    route("trm_b", paintTerminal, "blue"),
    route("trm_g", paintTerminal, "green"),
    route("trm_bk", paintTerminal, "black"),
    route("trm_gr", paintTerminal, "grey"),
    route("tb2x2", paintTermblock, 2),
    route("tb2x3", paintTermblock, 3),
    route("tb2x4", paintTermblock, 4),
    route("tb2x6", paintTermblock, 6),
    route("wnut_r", paintWirenut, "red"),
    route("wnut_y", paintWirenut, "yellow"),
    route("rosette", paintRosette),
    route("panel_empty", paintEmptyPanel),
};

// Per thread, so painting on another thread neither reaches a recorder here nor races with it.
thread_local RenderCallRecorder* activeRecorder = nullptr;

}  // namespace

std::span<const RenderRoute> renderRoutes() { return kRoutes; }

// The map is built on the first call, which C++ does once even when threads arrive together, and
// is just read afterwards. Its keys and pointers refer to kRoutes, so a returned pointer can be
// kept. An unknown id gives null, which callers must test.
const RenderRoute* findRenderRoute(std::string_view typeId) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const RenderRoute*> map;
    for (const RenderRoute& r : kRoutes) map.emplace(r.typeId, &r);  // the first row wins
    return map;
  }();
  const auto it = index.find(typeId);
  return it == index.end() ? nullptr : it->second;
}

BodyTime bodyTime(std::string_view typeId) {
  const RenderRoute* r = findRenderRoute(typeId);
  return r ? r->time : BodyTime::none;
}

// A body that follows the minute gives false here even while on; its changes show in
// bodyMinuteOfDay instead. The flicker flag matters just when a clock-drawn body is not "on".
bool bodyMoves(const CompInstance& c) {
  // Every clock-drawn routine holds still while its component is off, unless it flickers.
  return bodyTime(c.defId) == BodyTime::canvasClock &&
         (c.state == "on" || render::flagSet(c, "_flicker"));
}

// Hours and minutes become one number, so 13:05 gives 785, and the value holds for the whole
// minute.
int bodyMinuteOfDay() {
  const TimeOfDay now = timeSwitchClock().localTimeOfDay();
  return now.hour * 60 + now.minute;
}

void paintComponentBody(QPainter& p, const CompInstance& c, double t) {
  // Noted before the look-up, so a type that ends in the placeholder is recorded as well.
  if (activeRecorder) activeRecorder->calls_.push_back({c.defId, t});
  const RenderRoute* r = findRenderRoute(c.defId);
  if (!r) {
    placeholder(p, c);
    return;
  }
  // Whatever pen, brush or transform a routine sets is undone by the restore below, so
  // paintComponent can go on to draw the dots in the same coordinates.
  p.save();
  std::visit(
      [&](auto routine) {
        using R = decltype(routine);
        // Taking the routine by value drops the const of the visited pointer, so R is exactly one
        // of the listed signatures and the comparison works.
        if constexpr (std::is_same_v<R, PlainRenderer>) {
          routine(p, c);
        } else if constexpr (std::is_same_v<R, ClockRenderer>) {
          routine(p, c, t);
        } else if constexpr (std::is_same_v<R, NameRenderer>) {
          // std::get throws if the row holds another kind of argument, which the route helpers
          // rule out by setting both in one overload.
          routine(p, c, std::get<std::string_view>(r->arg));
        } else if constexpr (std::is_same_v<R, CountRenderer>) {
          routine(p, c, std::get<int>(r->arg));
        } else {
          // Reached by elimination for FlagRenderer, so a signature added to Renderer needs its
          // own branch above this one.
          routine(p, c, std::get<bool>(r->arg));
        }
      },
      r->routine);
  p.restore();
}

void paintComponent(QPainter& p, const CompInstance& c) {
  paintComponentBody(p, c, 0);
  paintTerminals(p, c);
}

void paintTerminalDot(QPainter& p, QPointF centre, QRgb color) {
  constexpr double kRadius = 6;
  render::drawCircle(p, centre, kRadius, render::fill(color));
  // The pen is centred on the circle's edge, so the ring covers radius 5 to 7: it hides the outer
  // unit of colour and makes the dot 14 across.
  render::drawCircle(p, centre, kRadius, render::stroke(0xFFFFFFFF, 2));
}

void paintTerminals(QPainter& p, const CompInstance& c) {
  for (const TermDef& term : c.terms()) {
    paintTerminalDot(p, QPointF(term.x, term.y), terminalDotColor(term.color));
  }
}

void placeholder(QPainter& p, const CompInstance& c) {
  // Inset by 2 on each side, so the outline stays within the box: a width of 60 leaves 56.
  render::rrect(p, 0xFFF1F5F9, 2, 2, c.w - 4, c.h - 4, 3, 0xFFC8CDD6, 1);
}

// Remembers the recorder it displaces. With nested recorders the inner one gets the calls, and the
// outer one gets none until the inner is gone.
RenderCallRecorder::RenderCallRecorder() : previous_(activeRecorder) { activeRecorder = this; }

// Recorders must end in the reverse order of their creation and on the same thread, or this puts
// back the wrong pointer.
RenderCallRecorder::~RenderCallRecorder() { activeRecorder = previous_; }

}  // namespace korvane
