// The sensor family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintProx(QPainter& p, const CompInstance& c, std::string_view /*kind*/) { placeholder(p, c); }
void paintPhotoelectric(QPainter& p, const CompInstance& c, std::string_view /*kind*/) {
  placeholder(p, c);
}
void paintLevelsensor(QPainter& p, const CompInstance& c, bool /*normallyClosed*/) {
  placeholder(p, c);
}
void paintFloatswitch(QPainter& p, const CompInstance& c, bool /*normallyClosed*/) {
  placeholder(p, c);
}
void paintFloatlessRelay(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintPressureSw(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintRotaryPaddle(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintTempController(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSafetyCurtain(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
