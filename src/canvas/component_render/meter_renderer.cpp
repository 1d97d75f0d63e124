// The meter family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintPlcScreen(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintAmmeter(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintVoltmeter(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintEmeter(QPainter& p, const CompInstance& c, int /*phases*/) { placeholder(p, c); }
void paintCt(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
