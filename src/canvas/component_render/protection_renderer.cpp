// The protection family's pictures.
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/renderers.h"

namespace korvane {

// Drawn as the placeholder until the family's pictures land.
void paintMcb1p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintMcb2p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintMcb3p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintMcb4p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintFuseNp(QPainter& p, const CompInstance& c, int /*poles*/) { placeholder(p, c); }
void paintRcd2p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintRcd3p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintRcd4p(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintOlr(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintMccb(QPainter& p, const CompInstance& c, int /*poles*/) { placeholder(p, c); }
void paintMpcb(QPainter& p, const CompInstance& c) { placeholder(p, c); }
void paintSpd(QPainter& p, const CompInstance& c) { placeholder(p, c); }

}  // namespace korvane
