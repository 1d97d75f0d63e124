// Geometry of the canvas hit tests: points in a component's own (unrotated) frame, and the
// distance from a point to a drawn wire.
#pragma once

#include "engine/models/component.h"

namespace korvane {

// The world point turned back by the component's rotation about its box centre, so it can be
// compared with the unrotated box and its parts.
Point toComponentFrame(const CompInstance& c, Point world);

// Inside the drawn body: left and top edges inside, right and bottom edges outside.
bool hitsComponent(const CompInstance& c, Point world);

double pointSegmentDistance(Point p, Point a, Point b);

// The distance from p to the wire curve from a to b, taken over eight chords of the curve.
double wireDistance(Point p, Point a, Point b);

// Whether the wire from a to b passes within the tolerance of p (a distance equal to it counts).
bool wireWithin(Point p, Point a, Point b, double tolerance);

}  // namespace korvane
