// The conversion family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintTransformer(QPainter& p, const CompInstance& c, bool /*stepUp*/) { placeholder(p, c); }
void paintDcChopper(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
