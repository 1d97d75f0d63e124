// The indicator family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintPb(QPainter& p, const CompInstance& c, std::string_view /*color*/) { placeholder(p, c); }
void paintPbLed(QPainter& p, const CompInstance& c, std::string_view /*color*/) {
  placeholder(p, c);
}
void paintPilot(QPainter& p, const CompInstance& c, std::string_view /*color*/) {
  placeholder(p, c);
}
void paintBuzzer(QPainter& p, const CompInstance& c, double /*t*/) { placeholder(p, c); }
void paintTowerLight(QPainter& p, const CompInstance& c, bool /*ac*/) { placeholder(p, c); }
void paintStarterMotor(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
