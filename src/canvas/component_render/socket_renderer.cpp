// The socket family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintSocket(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintOutlet(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSocket3ph(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
