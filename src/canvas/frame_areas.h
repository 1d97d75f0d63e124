// Which parts of the canvas a new frame has to draw again, so the view repaints only those: the
// areas that the clock alone moves (flowing wires, turning and flickering bodies), and where a
// newer scene of the same circuit draws differently from the last.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "state/sim_notifier.h"

namespace korvane {

// World rectangles covering everything that changes with the canvas clock; empty when a frame
// drawn later would look the same.
std::vector<QRectF> clockAreas(const Scene& scene);

// Whether `after` moves with the clock what `before` moves: the same bodies turning or
// flickering and the same wires flowing. For two scenes of the same parts in the same places,
// whose clockAreas() are then the same; false without both scenes.
bool sameClockParts(const std::shared_ptr<const Scene>& before,
                    const std::shared_ptr<const Scene>& after);

// Whether some body moves with the clock (bodyMoves), worked out once for a scene that a tick's
// changed areas have looked at already.
bool someBodyMoves(const std::shared_ptr<const Scene>& scene);

// Whether some body shows the time of day (it changes when the minute turns).
bool showsTimeOfDay(const Scene& scene);

// World rectangles covering what `after` draws differently from `before`, when the two differ
// only in live state (component states, properties and energy, wire energy, faults); none when
// the circuit itself changed (parts or wires added, removed or moved, selection, run or stop).
std::optional<std::vector<QRectF>> changedAreas(const Scene& before, const Scene& after);
// The same for two shared scenes, remembered for the last few pairs asked: on a tick the canvas,
// its running frames and a panel's backdrop all ask it of one pair. None without both scenes.
std::optional<std::vector<QRectF>> changedAreas(const std::shared_ptr<const Scene>& before,
                                                const std::shared_ptr<const Scene>& after);

// The tiles of `view` (a square grid from its top-left, `tile` pixels a side) that the
// rectangles touch, as a region of few rectangles: runs along each row of tiles, rows with the
// same runs joined.
QRegion tiledRegion(const std::vector<QRect>& rects, QRect view, int tile);

// The tiles of a premultiplied picture that hold a pixel that is not transparent.
QRegion paintedTiles(const QImage& image, int tile);

}  // namespace korvane
