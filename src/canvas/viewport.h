// The canvas's view transform (pan and zoom of the world plane) and the observable that holds
// the current one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/notifier.h"
#include "engine/models/component.h"

namespace korvane {

// Immutable: a world point (x, y) shows at (offsetX + x * scale, offsetY + y * scale).
struct ViewportState {
  double offsetX = 0;
  double offsetY = 0;
  double scale = 1;

  struct Changes {
    std::optional<double> offsetX;
    std::optional<double> offsetY;
    std::optional<double> scale;
  };
  ViewportState copyWith(const Changes& changes) const;

  // Scale s, with the world point under the screen point `focal` kept where it is. No clamping.
  ViewportState zoomedAbout(Point focal, double s) const;

  Point screenToWorld(Point p) const;
  Point worldToScreen(Point p) const;

  // "ViewportState(offset: (0.0, 0.0), scale: 1.0)"
  std::string toString() const;

  friend bool operator==(const ViewportState&, const ViewportState&) = default;
};

// The current view; its scale always lies in kMinScale..kMaxScale.
class ViewportNotifier : public ChangeNotifier {
 public:
  static constexpr double kMinScale = 0.2;
  static constexpr double kMaxScale = 3.0;

  const ViewportState& state() const { return state_; }

  // Clamps the scale (NaN keeps the held one), then stores and notifies unless nothing changed.
  void set(ViewportState next);

 private:
  ViewportState state_;
};

}  // namespace korvane

template <>
struct std::hash<korvane::ViewportState> {
  std::size_t operator()(const korvane::ViewportState& s) const noexcept;
};
