// The timer family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void timerDelay(QPainter& p, const CompInstance& c, std::string_view /*kind*/) {
  placeholder(p, c);
}
void timerCyclic(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void timerImpulse(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void timerTimeSwitch(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
