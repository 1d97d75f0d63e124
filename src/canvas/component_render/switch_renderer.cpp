// The switch family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintSwitch1w(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSwitch2w(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSwitch4w2g(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSwitchInter(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintKeycard(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintThermostat(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintCamswitch3ph(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintCamswitch1ph(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintFootswitch(QPainter& p, const CompInstance& c, bool /*normallyClosed*/) {
  placeholder(p, c);
}
void paintLimitswitch(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintMicroswitch(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintEstop(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSelector(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintControlStation(QPainter& p, const CompInstance& c, double /*t*/) { placeholder(p, c); }
void paintDisconnect(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
