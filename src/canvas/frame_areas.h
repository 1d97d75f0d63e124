// Which parts of the canvas a new frame has to draw again, so the view repaints only those: the
// areas that the clock alone moves (flowing wires, turning and flickering bodies), and where a
// newer scene of the same circuit draws differently from the last.
#pragma once

#include <QRectF>
#include <optional>
#include <vector>

#include "state/sim_notifier.h"

namespace korvane {

// World rectangles covering everything that changes with the canvas clock; empty when a frame
// drawn later would look the same.
std::vector<QRectF> clockAreas(const Scene& scene);

// Whether some body shows the time of day (it changes when the minute turns).
bool showsTimeOfDay(const Scene& scene);

// World rectangles covering what `after` draws differently from `before`, when the two differ
// only in live state (component states, properties and energy, wire energy, faults); none when
// the circuit itself changed (parts or wires added, removed or moved, selection, run or stop).
std::optional<std::vector<QRectF>> changedAreas(const Scene& before, const Scene& after);

}  // namespace korvane
