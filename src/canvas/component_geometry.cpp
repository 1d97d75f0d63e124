/*
 * Works out the state border a component wears and the world rectangles its drawing occupies.
 * BorderRules reads faults and wires once in its constructor, and colorFor answers from those sets
 * plus the component's own power entry or reading. The sets hold views of ids and the scene is
 * kept by reference, so the scene must outlive the rules. drawnArea joins turnedBox with
 * labelChipRect.
 */
#include "canvas/component_geometry.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <unordered_map>

namespace korvane {

namespace {

using namespace canvas_colors;

constexpr std::string_view kPoweredLoadTypes[] = {
    "mot3ph",      "mot1ph",   "mot_ind", "mot_dahl", "mot_vib",   "conveyor", "fancoil", "heater",
    "room_heater", "ac_unit",  "bulb",    "plt_red",  "plt_grn",   "plt_blu",  "plt_yel", "buzzer",
    "tower_l",     "tower_dc", "ledtube", "fluoro",   "starter_m", "sol_ac",   "sol_dc"};

bool isPoweredLoad(std::string_view type) {
  return std::find(std::begin(kPoweredLoadTypes), std::end(kPoweredLoadTypes), type) !=
         std::end(kPoweredLoadTypes);
}

}  // namespace

BorderRules::BorderRules(const Scene& scene) : scene_(scene) {
  for (const SimFault& f : scene.result.faults()) {
    if (f.level == "err") errored_.insert(f.compId);
  }
  const auto& energy = scene.result.wireEnergy();
  std::unordered_map<std::string_view, int> voltmeterEnds;  // bit 1 "+", bit 2 "-"
  for (const WireData& w : scene.wires) {
    if (const WireEnergy* e = energy.find(w.id); e && e->live) {
      onLiveWire_.insert(w.from.id);
      onLiveWire_.insert(w.to.id);
    }
    // Each terminal sets its own bit, so two wires on "+" leave 1 and only "+" together with "-"
    // reaches 3.
    auto note = [&](const WireEnd& end) {
      if (end.tid == "+") voltmeterEnds[end.id] |= 1;
      if (end.tid == "-") voltmeterEnds[end.id] |= 2;
    };
    note(w.from);
    // A wire between "+" and "-" of one voltmeter marks just its from end, so alone it does not
    // make the meter count as wired.
    if (w.to.id != w.from.id) note(w.to);
  }
  for (const auto& [id, bits] : voltmeterEnds) {
    if (bits == 3) voltmeterWired_.insert(id);
  }
}

std::optional<QRgb> BorderRules::colorFor(const CompInstance& c) const {
  if (scene_.selectedId && *scene_.selectedId == c.id) return kSelection;
  if (errored_.contains(c.id)) return kError;
  if (isPoweredLoad(c.defId)) {
    const CompPower* power = scene_.result.compPower().find(c.id);
    if (power && power->status == "ok") return kPoweredLoad;
    return std::nullopt;
  }
  if (c.defId == "voltmeter") {
    // A missing or non-numeric reading becomes 0, which fails the strict test below, as a negative
    // voltage does.
    const auto it = c.props.find("_measV");
    const double v = it != c.props.end() && it->is_number() ? it->get<double>() : 0.0;
    if (voltmeterWired_.contains(c.id) && v > 0) return kLive;
    return std::nullopt;
  }
  if (onLiveWire_.contains(c.id)) return kLive;
  return std::nullopt;
}

// Projects the turned half sides onto the axes around an unchanged centre: 40 by 20 at 90 degrees
// becomes 20 by 40.
QRectF turnedBox(const CompInstance& c) {
  const double r = c.rot * std::numbers::pi / 180.0;
  const double cs = std::abs(std::cos(r));
  const double sn = std::abs(std::sin(r));
  const double hw = (c.w * cs + c.h * sn) / 2;
  const double hh = (c.w * sn + c.h * cs) / 2;
  const QPointF centre(c.x + c.w / 2, c.y + c.h / 2);
  return {centre.x() - hw, centre.y() - hh, 2 * hw, 2 * hh};
}

QRectF drawnArea(const CompInstance& c) {
  // The label's face is narrower than this per character; the chip is measured generously.
  constexpr double kLabelCharWidth = 8;
  const QRectF body = turnedBox(c).adjusted(-kBodyReach, -kBodyReach, kBodyReach, kBodyReach);
  if (c.name.empty()) return body;
  const double tw = kLabelCharWidth * static_cast<double>(QString::fromStdString(c.name).size());
  return body | labelChipRect(c, tw, 2 * kLabelSize).adjusted(-2, -2, 2, 2);
}

QRectF labelChipRect(const CompInstance& c, double tw, double th) {
  // Only exact quarter turns swap the sides: 40 by 20 at 90 degrees puts the chip's top 27 below
  // the centre, while other angles use the unturned height.
  const double vh = (c.rot == 90 || c.rot == 270) ? c.w : c.h;
  const double left = c.x + c.w / 2 - std::floor((tw + 10) / 2);
  const double top = c.y + c.h / 2 + vh / 2 + 7;
  return {left, top, tw + 10, th + 2};
}

}  // namespace korvane
