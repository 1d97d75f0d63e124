// The lighting family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintLedTube(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintFluorescent(QPainter& p, const CompInstance& c, double /*t*/) { placeholder(p, c); }
void paintInductiveBallast(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintFlStarter(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
