// The connector family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintTerminal(QPainter& p, const CompInstance& c, std::string_view /*color*/) {
  placeholder(p, c);
}
void paintTermblock(QPainter& p, const CompInstance& c, int /*ways*/) { placeholder(p, c); }
void paintWirenut(QPainter& p, const CompInstance& c, std::string_view /*color*/) {
  placeholder(p, c);
}
void paintRosette(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintEmptyPanel(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
