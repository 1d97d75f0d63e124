// Helpers for renderer tests: catalogue components with chosen properties, their bodies painted
// large enough that probed pixels lie wholly inside a shape, and the rosette and panel boxes
// the simulator lays out.
#pragma once

#include <QImage>
#include <QRgb>
#include <string_view>

#include "engine/models/component.h"

namespace korvane::testing {

// Pixels per world unit of paintBody.
inline constexpr int kProbeZoom = 4;

// A catalogue component of `typeId` with `props` set over its own and the state word `state`
// (the catalogue's when empty).
CompInstance component(std::string_view typeId, const Json& props = Json::object(),
                       std::string_view state = {});

// The body alone on a transparent image, at kProbeZoom pixels per world unit, at clock t.
QImage paintBody(const CompInstance& c, double t = 0);

// The pixel under the world point (x, y) of an image from paintBody.
QRgb probe(const QImage& image, double x, double y);

// A rosette laid out for n outputs: 24n + 36 wide, 42 high, its terminals for n.
CompInstance rosette(int n, const Json& props = Json::object());

// An empty panel in the box its size word names ("small", "medium", "large", "xlarge").
CompInstance panel(std::string_view size);

}  // namespace korvane::testing
