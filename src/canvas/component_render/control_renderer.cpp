// The control family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintContactor(QPainter& p, const CompInstance& c, std::string_view /*kind*/) {
  placeholder(p, c);
}
void paintAuxblock(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintRelay(QPainter& p, const CompInstance& c, bool /*dc*/) { placeholder(p, c); }
void paintVfd(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSolenoid(QPainter& p, const CompInstance& c, bool /*dc*/) { placeholder(p, c); }
void paintSsr(QPainter& p, const CompInstance& c, std::string_view /*kind*/) { placeholder(p, c); }
void paintAutoRelay(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
