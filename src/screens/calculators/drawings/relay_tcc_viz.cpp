/*
 * Paints a grid, the relay's curve and, when there is one, the operating point, all in design
 * units. The text is part of the picture here and labels() is empty, so shouldRepaint alone
 * decides whether setValues leads to an update. Positions come from relayTccX, relayTccY,
 * relayTccCurve and relayTccPoint, which must share one mapping for the curve and the point to sit
 * right on the grid.
 */
#include "screens/calculators/drawings/relay_tcc_viz.h"

#include <QPainter>

#include "calculators/calc_format.h"
#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/design_shapes.h"

namespace korvane {

using render::dline;
using render::Paint;

namespace {

constexpr QRgb kGrid = 0xFF1E2B40;
constexpr QRgb kCurve = 0xFF3894F7;
constexpr QRgb kPointLabel = 0xFFFCD34D;
// The plot's edges in design units, where the grid lines and guides end. The relayTcc functions do
// not receive them, so changing an edge here moves line ends and not the scale.
constexpr double kLeft = 52, kRight = 452, kTop = 20, kBottom = 250;

bool sameIec(const std::optional<CurveIec>& a, const std::optional<CurveIec>& b) {
  // With one or both missing, the two are the same only if both are missing; the values are read
  // only after this line has ruled that out.
  if (!a || !b) return !a == !b;
  return a->k == b->k && a->alpha == b->alpha && a->name == b->name;
}
bool sameIeee(const std::optional<CurveIeee>& a, const std::optional<CurveIeee>& b) {
  if (!a || !b) return !a == !b;
  return a->a == b->a && a->b == b->b && a->p == b->p && a->name == b->name;
}

}  // namespace

bool TccPainter::shouldRepaint(const TccPainter& previous) const {
  const RelayDrawing& p = previous.d_;
  return d_.standard != p.standard || !sameIec(d_.iec, p.iec) || !sameIeee(d_.ieee, p.ieee) ||
         !(d_.multiplier == p.multiplier) || !(d_.psm == p.psm) || !(d_.seconds == p.seconds);
}

void TccPainter::paint(QPainter& p) const {
  using namespace tokens;
  const TextStyle gridText{kFamilyNumbers, 10, 400};
  const QColor gridLabel = color(kSlate500);

  p.setPen(QPen(color(kGrid), 1));
  for (const auto& [psm, text] :
       {std::pair{1.0, "1"}, {2.0, "2"}, {5.0, "5"}, {10.0, "10"}, {20.0, "20"}}) {
    const double x = relayTccX(psm);
    // Set afresh for each line, since the text painted in the previous round uses the same painter
    // and may leave another pen.
    p.setPen(QPen(color(kGrid), 1));
    p.drawLine(QPointF(x, kTop), QPointF(x, kBottom));
    paintDesignText(p, text, gridText, gridLabel, x, 265);
  }
  for (const auto& [t, text] :
       {std::pair{0.01, "0.01"}, {0.1, "0.1"}, {1.0, "1"}, {10.0, "10"}, {100.0, "100"}}) {
    const double y = relayTccY(t);
    p.setPen(QPen(color(kGrid), 1));
    p.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
    paintDesignText(p, text, gridText, gridLabel, 46, y + 3, TextAnchor::right);
  }

  QPolygonF curve;
  for (const DesignPoint& pt : relayTccCurve(d_)) curve << QPointF(pt.x, pt.y);
  p.setPen(QPen(color(kCurve), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(curve);

  // Without an operating point the guides, dot and label are all left out. The guides go first so
  // that the dot covers their crossing.
  if (const std::optional<DesignPoint> at = relayTccPoint(d_)) {
    const Paint dash{.color = color(kWarnAmber), .stroke = true, .width = 1.5};
    dline(p, {at->x, kTop}, {at->x, kBottom}, dash, {4, 3});
    dline(p, {kLeft, at->y}, {kRight, at->y}, dash, {4, 3});
    p.setPen(Qt::NoPen);
    p.setBrush(color(kStatusAmber));
    p.drawEllipse(QPointF(at->x, at->y), 5, 5);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(at->x, at->y), 5, 5);
    paintDesignText(p, calcText(fmtN(d_.seconds, 2) + "s @ PSM " + fmtN(d_.psm, 1)),
                    {kFamilyNumbers, 11, 400}, color(kPointLabel), at->x + 8, at->y - 8,
                    TextAnchor::left);
  }
  paintDesignText(p, calcText("PSM (I / Iₛ)"), {kFamilyInterface, 11, 400}, color(kSlate400), 252,
                  280);
}

RelayTccViz::RelayTccViz(const RelayDrawing& drawing, QWidget* parent)
    : ScaledDrawing(TccPainter::kDesign, parent) {
  setObjectName("relay_tcc_viz");
  setValues(drawing);
}

void RelayTccViz::setValues(const RelayDrawing& drawing) {
  TccPainter next(drawing);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

}  // namespace korvane
