// The power family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintPwr3ph(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintPwr1ph(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintGenerator(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintBattery(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintPsu(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
