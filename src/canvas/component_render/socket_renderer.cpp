// The socket family's pictures. A socket shows no live state: the picture is fixed, and the
// circuit painter's terminal dots and borders tell whether it is live.
#include <QRgb>
#include <algorithm>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

namespace {

using render::rrect;

constexpr QRgb kPlateFill = 0xFFF8FAFC;
constexpr QRgb kPlateOutline = 0xFFE2E8F0;
constexpr QRgb kFaceFill = 0xFFE2E8F0;
constexpr QRgb kFaceOutline = 0xFFCBD5E1;
constexpr QRgb kRecessFill = 0xFFCBD5E1;
constexpr QRgb kRecessOutline = 0xFF94A3B8;
constexpr QRgb kHole = 0xFF475569;

void plate(QPainter& p, const CompInstance& c) {
  rrect(p, kPlateFill, 0, 0, c.w, c.h, 3, kPlateOutline, 1.2);
}

void face(QPainter& p, double x, double y, double w, double h, double r, double sw) {
  rrect(p, kFaceFill, x, y, w, h, r, kFaceOutline, sw);
}

void roundRecess(QPainter& p, double cx, double cy, double r) {
  render::ellipse(p, cx, cy, r, r, kRecessFill, kRecessOutline, 0.8);
}

// A hole or slot cut into the recess.
void hole(QPainter& p, double cx, double cy, double rx, double ry) {
  render::ellipse(p, cx, cy, rx, ry, kHole);
}

}  // namespace

void paintSocket(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  plate(p, c);
  face(p, 0.08 * w, 0.08 * h, 0.84 * w, 0.84 * h, 6, 0.8);
  roundRecess(p, 0.5 * w, 0.5 * h, 0.3 * w);
  hole(p, 0.38 * w, 0.42 * h, 0.06 * w, 0.1 * w);
  hole(p, 0.62 * w, 0.42 * h, 0.06 * w, 0.1 * w);
  rrect(p, kHole, 0.44 * w, 0.56 * h, 0.12 * w, 0.08 * h, 1);
}

void paintOutlet(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  plate(p, c);
  face(p, 0.06 * w, 0.06 * h, 0.88 * w, 0.88 * h, 4, 1);
  rrect(p, kRecessFill, 0.25 * w, 0.2 * h, 0.5 * w, 0.6 * h, 3);
  rrect(p, kHole, 0.34 * w, 0.3 * h, 0.14 * w, 0.2 * h, 1);
  rrect(p, kHole, 0.52 * w, 0.3 * h, 0.14 * w, 0.2 * h, 1);
  rrect(p, kHole, 0.4 * w, 0.55 * h, 0.2 * w, 0.14 * h, 1);
}

void paintSocket3ph(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  plate(p, c);
  face(p, 0.08 * w, 0.1 * h, 0.84 * w, 0.72 * h, 6, 0.8);
  // Sized from the smaller side, so a stretched box keeps a round recess inside it.
  roundRecess(p, 0.5 * w, 0.45 * h, 0.32 * std::min(w, h));
  const double rx = 0.04 * w;
  const double ry = 0.08 * h;
  hole(p, 0.32 * w, 0.38 * h, rx, ry);
  hole(p, 0.5 * w, 0.28 * h, rx, ry);
  hole(p, 0.68 * w, 0.38 * h, rx, ry);
  hole(p, 0.5 * w, 0.58 * h, rx, ry);
  rrect(p, 0xFF16A34A, 0.46 * w, 0.66 * h, 0.08 * w, 0.06 * h, 1);
  drawSvgText(p, "3~ 380V", 0.5 * w, 0.92 * h, 8, 0xFF64748B, TxtAnchor::middle, 700, true);
}

}  // namespace korvane
