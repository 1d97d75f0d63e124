// Where the wire-delete bubble stands. On a bare stretch of wire it sits on the tapped point;
// a tap where the wire crosses a component would put it on that component, so that the next
// click meant for the component hit the bubble: it moves along the wire to the nearest point
// where it clears the component and stays whole inside the canvas area, when there is one.
#pragma once

#include <QSizeF>
#include <optional>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/wire.h"

namespace korvane {

struct ViewportState;

struct WireBubbleScene {
  const std::vector<CompInstance>& components;
  const WireData& wire;
  const CompInstance* beneath;  // the component under the tapped point, or null
  const ViewportState& view;
  std::optional<QSizeF> area;  // the canvas area, logical; unknown means no bound
};

// The bubble's centre in canvas-area coordinates, for a bubble `radius` logical pixels across
// half (its clearance included) and a tapped point `anchor` in world coordinates.
Point wireBubbleSpot(const WireBubbleScene& scene, Point anchor, double radius);

}  // namespace korvane
