// The shape of a drawn wire: one cubic curve between two terminal points. The wire painter draws
// it and the canvas controller's wire hit test samples it, so both use this one rule.
#pragma once

#include "engine/models/component.h"

namespace korvane {

struct WireControlPoints {
  Point c1;
  Point c2;
  friend bool operator==(const WireControlPoints&, const WireControlPoints&) = default;
};

// A wire that runs further down than across leaves and enters vertically, otherwise (ties
// included) horizontally; both control points sit halfway along the main direction.
WireControlPoints wireControlPoints(Point a, Point b);

// The cubic from a to b through the control points, at t in 0..1.
Point wireCurvePoint(Point a, const WireControlPoints& c, Point b, double t);

}  // namespace korvane
