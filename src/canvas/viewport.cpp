/*
 * Maps points between world and screen, derives changed views as new values, and holds the current
 * one, telling listeners only when it differs from the last.
 */
#include "canvas/viewport.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"

namespace korvane {

ViewportState ViewportState::copyWith(const Changes& changes) const {
  return {changes.offsetX.value_or(offsetX), changes.offsetY.value_or(offsetY),
          changes.scale.value_or(scale)};
}

ViewportState ViewportState::zoomedAbout(Point focal, double s) const {
  // The focal's world point, found at the old scale, is laid out again at s: focal 100, offset 20,
  // scale 2 and s 3 give 100 - 40 * 3 = -20.
  return {focal.x - (focal.x - offsetX) / scale * s, focal.y - (focal.y - offsetY) / scale * s, s};
}

Point ViewportState::screenToWorld(Point p) const {
  return {(p.x - offsetX) / scale, (p.y - offsetY) / scale};
}

Point ViewportState::worldToScreen(Point p) const {
  return {offsetX + p.x * scale, offsetY + p.y * scale};
}

std::string ViewportState::toString() const {
  return "ViewportState(offset: (" + doubleText(offsetX) + ", " + doubleText(offsetY) +
         "), scale: " + doubleText(scale) + ")";
}

void ViewportNotifier::set(ViewportState next) {
  // The held scale always lies in range; a scale that is no number keeps the held one.
  if (std::isnan(next.scale)) next.scale = state_.scale;
  next.scale = std::clamp(next.scale, kMinScale, kMaxScale);
  // Compared after clamping, so zooming past a limit with unchanged offsets notifies nobody.
  if (next == state_) return;
  state_ = next;
  notifyListeners();
}

}  // namespace korvane

std::size_t std::hash<korvane::ViewportState>::operator()(
    const korvane::ViewportState& s) const noexcept {
  std::size_t h = std::hash<double>{}(s.offsetX);
  // Equal views hash alike, as std::hash gives 0.0 and -0.0 one value.
  for (double v : {s.offsetY, s.scale}) {
    h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  }
  return h;
}
