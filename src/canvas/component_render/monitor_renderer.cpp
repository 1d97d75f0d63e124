// The monitor family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintPhaseFailure(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintOvuv(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintAts3p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintAts1p(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
