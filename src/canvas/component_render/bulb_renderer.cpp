// The bulb family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintBulb(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
