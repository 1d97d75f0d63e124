// The load family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintConveyor(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintFancoil(QPainter& p, const CompInstance& c, double /*t*/) { placeholder(p, c); }
void paintTubularHeater(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintRoomHeater(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintAcUnit(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
