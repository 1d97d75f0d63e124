// The figures the user sees: load power, meter readings and push-button lamps.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "engine/mna_solver.h"
#include "engine/number_text.h"
#include "engine/trace/trace_flow.h"
#include "engine/trace/trace_helpers.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"
#include "engine/winding_terminal.h"

namespace korvane::trace {

namespace {

const double kSqrt3 = std::sqrt(3.0);
// Same threshold as in trace_flow.cpp. If the two drift apart, a load can count as dead for its
// wires and still get a power figure here, or the other way round.
constexpr double kLoadOnVolts = 0.05;

// A quotient that is 0 where the divisor leaves it undefined (a voltage that rounds to
// 0, for one): breaker sums and fault messages read these amperes.
double quotientOr0(double num, double den) {
  // A zero divisor gives infinity or NaN, not a trap, so testing the quotient covers 0/0 as well
  // as x/0.
  const double q = num / den;
  return std::isfinite(q) ? q : 0;
}

double finiteOr0(double x) { return std::isfinite(x) ? x : 0; }

// Non-finite figures are stored as 0. The mere presence of a record matters too: drivePower counts
// only motors that have one.
void putPower(TraceState& s, const std::string& id, double kw, double amps, double volts) {
  s.compPower.set(id, CompPower{finiteOr0(kw), finiteOr0(amps), finiteOr0(volts), "ok"});
}

double currentOr0(const TraceState& s, std::string_view id) {
  const double* i = s.loadCurrents.find(id);
  return i ? *i : 0;
}

// The load voltage rounded to whole volts when it is above 0, else the fallback.
double getLoadV(const TraceState& s, std::string_view id, double fallback) {
  // The test is on the unrounded voltage, so 0.3 V passes it and still returns 0. Callers that
  // divide by the result must allow for that.
  const double lv = loadVoltageOr(s, id, 0);
  return lv > 0 ? roundTo(lv, 0) : fallback;
}

// The voltage of the first terminal above 0 V, rounded; `fallback` when none is.
double firstLiveVoltage(const TraceState& s, const CompInstance& c, double fallback) {
  for (const KeyId k : s.termKeys(c)) {
    const double v = s.volt(k);
    if (v > 0) return roundTo(v, 0);
  }
  return fallback;
}

bool anyTermLive(const TraceState& s, const CompInstance& c, bool (*match)(std::string_view)) {
  const std::span<const KeyId> keys = s.termKeys(c);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (match(c.terms()[i].id) && s.volt(keys[i]) > 0) return true;
  }
  return false;
}

// "L" optionally followed by digits.
bool isLineTerminal(std::string_view tid) {
  return !tid.empty() && tid[0] == 'L' && std::all_of(tid.begin() + 1, tid.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// Decides whether a load may show power. A three-phase motor needs at least three winding
// terminals, each wired and above 0 V, so one lost phase rules it out. Other loads need their
// first two listed terminals wired, which makes the terminal order in the definition matter; with
// fewer than two, the voltage alone decides.
bool eligible(const TraceState& s, const CompInstance& c, double lv) {
  if (!(lv > kLoadOnVolts)) return false;
  const std::span<const KeyId> keys = s.termKeys(c);
  if (s.flagsOf(c) & kThreePhaseMotorFlag) {
    int windings = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!isWindingTerminal(c.terms()[i].id)) continue;
      ++windings;
      if (!s.wired(keys[i]) || !(s.volt(keys[i]) > 0)) return false;
    }
    return windings >= 3;
  }
  if (keys.size() >= 2) return s.wired(keys[0]) && s.wired(keys[1]);
  return true;
}

// 1 without a "loadPct"; else the percentage (0 when unreadable) as a factor of 0 to 1.5.
double loadFactor(const CompInstance& c) {
  const Json* pct = prop(c, "loadPct");
  if (!pct || pct->is_null()) return 1;
  // For example 80 gives 0.8, 200 is held at 1.5 and a negative figure at 0. NaN needs its own
  // test because clamp would hand it back unchanged.
  const double f = parseFloatLike(*pct).value_or(0) / 100;
  return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.5);
}

// Runs only for eligible motors. Live winding terminals select the three-phase formula, otherwise
// a live line terminal selects the single-phase one.
void motorPower(TraceState& s, const CompInstance& c) {
  const double kw = propOr(c, "kW", 1.5);
  const double cosPhi = propOr(c, "cosφ", 0.85);
  const double eff = propOr(c, "eff", 0.92);
  const double lf = loadFactor(c);
  const double v = getLoadV(s, c.id, 0);
  if (anyTermLive(s, c, isWindingTerminal)) {
    // With 1.5 kW, 380 V, 0.85 and 0.92 the full current is 1500 / (1.732 * 380 * 0.782) = 2.91 A;
    // a load factor of 0.5 gives 1.46 A. The factor is applied before rounding.
    const double amps = roundTo(quotientOr0(kw * 1000, kSqrt3 * v * cosPhi * eff) * lf, 2);
    putPower(s, c.id, kw * lf, amps, v);
  } else if (anyTermLive(s, c, isLineTerminal)) {
    const double i = currentOr0(s, c.id);
    // A solved current takes precedence and the power follows from it: 5 A at 220 V gives 0.86 kW
    // with the default factors. Without one, the rating supplies both figures, 1.5 kW at 220 V
    // giving 8.7 A.
    if (i > 0.001) {
      putPower(s, c.id, i * v * cosPhi * eff * lf / 1000, roundTo(i * lf, 2), v);
    } else {
      putPower(s, c.id, kw * lf, roundTo(quotientOr0(kw * 1000, v * cosPhi * eff) * lf, 1), v);
    }
  } else {
    putPower(s, c.id, 0, 0, propOr(c, "V", 380));
  }
}

// A tower light shows the lamps that are live while its return is good, whether or not
// the load as a whole counts as eligible.
void towerPower(TraceState& s, const CompInstance& c) {
  const NodeV* ret = s.node(s.termKey(c, c.defId == "tower_l" ? "N" : "COM"));
  if (!ret || !(ret->v == 0 || ret->neutral)) return;
  int lit = 0;
  double firstV = 0;
  for (std::string_view lamp : {"R", "Y", "G"}) {
    const double v = s.volt(s.termKey(c, lamp));
    if (!(v > 0)) continue;
    // The first live lamp in the order R, Y, G sets the voltage for all. Two 5 W lamps at 24 V
    // give 10 W and 0.42 A.
    if (lit++ == 0) firstV = v;
  }
  if (lit == 0) return;
  const double volts = roundTo(firstV, 0);
  const double watts = lit * propOr(c, "W", 5);
  putPower(s, c.id, watts / 1000, roundTo(quotientOr0(watts, volts), 2), volts);
}

// Fan-coil current scales with the selected speed; speeds 1 to 5.
double fanCoilAmps(const CompInstance& c, double amps) {
  const Json* maxSpeeds = prop(c, "maxSpeeds");
  const double sp = fanCoilSpeed(c);
  // A fractional count is cut, so 3.7 means 3 steps. NaN also fails the test below, because the
  // comparison is negated.
  const double m = std::trunc(maxSpeeds ? parseFloatLike(*maxSpeeds).value_or(5) : 5);
  if (!(m >= 1)) return 0;  // no speed steps: nothing defined to scale by
  return roundTo(amps * sp / m, 1);
}

bool isPilotOrBuzzer(std::string_view id) {
  static constexpr std::array<std::string_view, 5> kTypes = {"plt_red", "plt_grn", "plt_blu",
                                                             "plt_yel", "buzzer"};
  return std::find(kTypes.begin(), kTypes.end(), id) != kTypes.end();
}

void otherLoadPower(TraceState& s, const CompInstance& c, bool ok) {
  const std::string& t = c.defId;
  // Must come before the `ok` test, since tower lights do their own check of the return terminal.
  if (t == "tower_l" || t == "tower_dc") return towerPower(s, c);
  if (!ok) return;
  const double vr = getLoadV(s, c.id, 0);
  auto amps = [&](double volts) { return realI(c, s.loadCurrents, volts); };
  if (t == "bulb" || t == "ledtube") {
    const double a = amps(vr);
    double kw = roundTo(vr * a, 0) / 1000;
    // The product is rounded to whole watts first, so anything under half a watt becomes 0 and the
    // rated power is shown instead.
    if (!(kw > 0)) kw = propOr(c, "W", 60) / 1000;
    putPower(s, c.id, kw, a, vr);
  } else if (t == "fluoro") {
    const Json* latched = prop(c, "_latched");
    if (latched && latched->is_boolean() && latched->get<bool>()) {
      putPower(s, c.id, propOr(c, "W", 36) / 1000, amps(vr), vr);
    }
  } else if (isPilotOrBuzzer(t)) {
    // `vr` is 0 when the load voltage rounds to nothing; then the first live terminal counts, then
    // the rated voltage.
    const double v = zeroOr(vr, firstLiveVoltage(s, c, propOr(c, "V", 24)));
    putPower(s, c.id, propOr(c, "W", 5) / 1000, amps(v), v);
  } else if (t == "starter_m") {
    const double v = zeroOr(vr, firstLiveVoltage(s, c, propOr(c, "V", 12)));
    putPower(s, c.id, propOr(c, "kW", 0.1), amps(v), v);
  } else if (t == "heater" || t == "room_heater" || t == "ac_unit" || t == "fancoil") {
    double a = amps(vr);
    // Scale before the power is worked out, so that the kilowatts follow the selected speed too.
    if (t == "fancoil") a = fanCoilAmps(c, a);
    putPower(s, c.id, roundTo(vr * a / 1000, 2), a, vr);
  } else if (t == "sol_ac" || t == "sol_dc") {
    putPower(s, c.id, propOr(c, "W", 10) / 1000, amps(vr), vr);
  }
}

// A running drive draws the power of the motors on its outputs.
void drivePower(TraceState& s) {
  std::vector<const CompInstance*> drives;
  for (const CompInstance& d : s.snapshot.comps) {
    if (d.defId == "vfd" && d.state == "on" && s.driveInputLive(d.id)) drives.push_back(&d);
  }
  if (drives.empty()) return;
  // Motors with a record, by the nets of their winding-side terminals.
  KeyMap<std::vector<const CompInstance*>> motorsByNet;
  for (const CompInstance& c : s.snapshot.comps) {
    if (!(s.flagsOf(c) & kMotorFlag) || !s.compPower.contains(c.id)) continue;
    for (const TermDef& t : c.terms()) {
      const char first = t.id.empty() ? '\0' : t.id[0];
      if (first == 'U' || first == 'V' || first == 'W' ||
          std::isdigit(static_cast<unsigned char>(first))) {
        auto& list = motorsByNet[s.nets.find(nk(c.id, t.id))];
        // Terminals of one motor come in succession, so comparing with the last entry keeps it
        // from being listed twice in a net. It can still be listed under several nets.
        if (list.empty() || list.back() != &c) list.push_back(&c);
      }
    }
  }
  for (const CompInstance* d : drives) {
    std::vector<const CompInstance*> fed;
    for (std::string_view out : {"U", "V", "W"}) {
      auto it = motorsByNet.find(s.nets.find(nk(d->id, out)));
      if (it != motorsByNet.end()) fed.insert(fed.end(), it->second.begin(), it->second.end());
    }
    // The component list is one vector, so address order is list order.
    std::sort(fed.begin(), fed.end());
    // A motor on all three outputs was collected three times; without this its 1.5 kW would count
    // as 4.5.
    fed.erase(std::unique(fed.begin(), fed.end()), fed.end());
    double sum = 0;
    for (const CompInstance* m : fed) sum += s.compPower.at(m->id).kw;
    const double out = s.driveOutput(d->id);
    double ratio = propOr(*d, "freqOut", 50) / propOr(*d, "freqMax", 50);
    if (ratio == 0) ratio = 1;
    // Undoes the frequency scaling and turns phase into line voltage: 110 V out at 25 of 50 Hz
    // means 220 V in, hence 381 V. A 1.5 kW motor then draws 2.4 A.
    const double vin = roundTo(out / ratio * kSqrt3, 0);
    if (sum > 0 && vin > 0) {
      putPower(s, d->id, sum, roundTo(sum * 1000 / (kSqrt3 * vin * 0.95), 1), vin);
    }
  }
}

bool bothWired(const TraceState& s, const CompInstance& c) {
  return s.wired(s.termKey(c, "+")) && s.wired(s.termKey(c, "-"));
}

bool isIlluminatedButton(const CompInstance& c) {
  if (c.defId == "pb_led_g" || c.defId == "pb_led_r") return true;
  if (!c.defId.starts_with("pb_")) return false;
  // Only a JSON true counts, not a text or number.
  const Json* lit = prop(c, "illuminated");
  return lit && lit->is_boolean() && lit->get<bool>();
}

}  // namespace

// Phase 22.
void loadPower(TraceState& s) {
  for (const CompInstance& c : s.snapshot.comps) {
    // The -1 for a missing voltage fails the eligibility test, so such a load is treated as off.
    const double lv = loadVoltageOr(s, c.id, -1);
    const bool ok = eligible(s, c, lv);
    if (s.flagsOf(c) & kMotorFlag) {
      if (ok) motorPower(s, c);
    } else {
      otherLoadPower(s, c, ok);
    }
  }
  // Must follow the loop, because it sums the motor records written there.
  drivePower(s);
}

// Phase 23.
void meterReadings(TraceState& s) {
  // Ammeters on a current transformer are served first and remembered; otherwise the second loop
  // would overwrite their reading with their own solved current.
  KeySet fedByCt;
  for (CompInstance& ct : s.snapshot.comps) {
    if (ct.defId != "ct") continue;
    const double i = finiteOr0(std::fabs(currentOr0(s, ct.id)));
    setRuntimeProp(ct, "_primaryI", i);
    for (const std::string_view secondary : {"S1", "S2"}) {
      for (const KeyAdj& a : s.adj(s.termKey(ct, secondary))) {
        const KeyId from = s.wireFrom[a.wire];
        // The wire may be drawn either way, so take the end that is not on this transformer.
        CompInstance* meter = s.compOf(s.compIdOf(from) == ct.id ? s.wireTo[a.wire] : from);
        if (!meter || meter->defId != "ammeter") continue;
        // Recorded even when the meter is not fully wired, so it keeps the 0 written below.
        fedByCt.insert(meter->id);
        setRuntimeProp(*meter, "_measI", bothWired(s, *meter) ? roundTo(i, 2) : 0.0);
      }
    }
  }
  for (CompInstance& c : s.snapshot.comps) {
    if (c.defId != "ammeter" || fedByCt.contains(c.id)) continue;
    const double i = finiteOr0(std::fabs(currentOr0(s, c.id)));
    setRuntimeProp(c, "_measI", bothWired(s, c) ? roundTo(i, 2) : 0.0);
  }
  for (CompInstance& c : s.snapshot.comps) {
    if (c.defId != "voltmeter") continue;
    // The sign is dropped, so swapped leads read the same. Two infinite voltages differ by NaN,
    // which is shown as 0.
    const double d = std::fabs(s.volt(s.termKey(c, "+")) - s.volt(s.termKey(c, "-")));
    setRuntimeProp(c, "_measV", wholeNumber(bothWired(s, c) ? finiteOr0(roundTo(d, 0)) : 0));
  }
}

// Phase 24, push buttons: the lamp lights across a live and a neutral terminal.
void pushButtonLamps(TraceState& s) {
  for (CompInstance& c : s.snapshot.comps) {
    if (!isIlluminatedButton(c)) continue;
    const NodeV* a1 = s.node(s.termKey(c, "A1"));
    const NodeV* a2 = s.node(s.termKey(c, "A2"));
    // Either polarity lights the lamp, but the return side must be both at 0 V and marked neutral;
    // a terminal without a record keeps it dark.
    const bool on =
        a1 && a2 &&
        ((a1->v > 0 && a2->v == 0 && a2->neutral) || (a2->v > 0 && a1->v == 0 && a1->neutral));
    setRuntimeProp(c, "lampOn", on);
  }
}

}  // namespace korvane::trace
