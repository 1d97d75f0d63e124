// Colours of terminal codes and wire colour names, shared by the canvas, the renderers and the
// workspace.
#pragma once

#include <QRgb>
#include <string_view>

namespace korvane {

// "r", "g", "b", "y", "bk", "br", "o", "gr", "w"; any other code draws as "gr".
QRgb terminalDotColor(std::string_view code);

// "default", "brown", "blue", "green", "red", "yellow", "black"; any other name draws as
// "default".
QRgb wireStrokeColor(std::string_view name);

}  // namespace korvane
