/*
 * Draws a trip-curve sketch in fixed design coordinates, 460 by 240, and supplies the labels that
 * go over it. Picture and labels both take their horizontal positions from `breakerCurveX` and the
 * same trip band, so they stay aligned when the values change. `setValues` is the one way in: it
 * stores the values for the labels and swaps in a new painter for the picture.
 */
#include "screens/calculators/drawings/breaker_curve_viz.h"

#include <QPainter>

#include "calculators/pages/breaker_sizing_page.h"
#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

using render::dline;
using render::Paint;

void BreakerCurvePainter::paint(QPainter& p) const {
  using namespace tokens;
  // Later parts cover earlier ones: axes, band, thermal curve, dashed lines, and last the dot on
  // the vertical axis.
  const TripBand band = mcbTripBand(curve_.toStdString());
  const QColor blue = color(kBrandBlue);

  p.setPen(QPen(AppColors::slate2(), 1.5));
  p.drawLine(QPointF(54, 24), QPointF(54, 196));
  p.drawLine(QPointF(54, 196), QPointF(430, 196));

  // The band fills the full plot height, from 24 down to the horizontal axis at 196.
  const double lo = breakerCurveX(band.lo);
  p.fillRect(QRectF(QPointF(lo, 24), QPointF(breakerCurveX(band.hi), 196)),
             tokens::withOpacity(kSkyBlue, 0.12));

  QPolygonF thermal;
  for (const DesignPoint& pt : breakerThermalCurve(band.lo)) thermal << QPointF(pt.x, pt.y);
  p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(thermal);

  dline(p, {lo, 46}, {lo, 196}, Paint{.color = blue, .stroke = true, .width = 2}, {4, 3});
  const double marker = breakerCurveX(marker_);
  dline(p, {marker, 24}, {marker, 196},
        Paint{.color = color(kWarnAmber), .stroke = true, .width = 2}, {5, 4});

  p.setPen(Qt::NoPen);
  p.setBrush(blue);
  p.drawEllipse(QPointF(54, 193), 4, 4);
}

BreakerCurveViz::BreakerCurveViz(const QString& curve, int marker, int ratingA, QWidget* parent)
    : ScaledDrawing(BreakerCurvePainter::kDesign, parent) {
  setObjectName("breaker_curve_viz");
  setValues(curve, marker, ratingA);
}

void BreakerCurveViz::setValues(const QString& curve, int marker, int ratingA) {
  curve_ = curve;
  marker_ = marker;
  ratingA_ = ratingA;
  BreakerCurvePainter next(curve, marker);
  // Compared before the move, while the old painter still holds its values. The rating is not part
  // of the comparison because it appears only in a label: going from 16 to 20 leaves `changed`
  // false, yet `refresh` is still called.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> BreakerCurveViz::labels() const {
  using namespace tokens;
  const TripBand band = mcbTripBand(curve_.toStdString());
  // Averaged in drawn positions rather than in multiples, so the label sits in the middle of the
  // visible band however the axis is spaced.
  const double bandMid = (breakerCurveX(band.lo) + breakerCurveX(band.hi)) / 2;
  // A multiple of 0 or 1 is labelled "load"; 5 reads "inrush 5×".
  const QString marker = marker_ < 2 ? QString("load") : QString("inrush %1×").arg(marker_);
  return {
      boxLabel(curve_ + " band", {kFamilyInterface, 11, 700}, color(kBrandBlue), bandMid, 38, 90),
      boxLabel(marker, {kFamilyInterface, 10, 700}, color(kWarnAmber), breakerCurveX(marker_), 190,
               70),
      boxLabel(QString("In %1A").arg(ratingA_), {kFamilyNumbers, 10, 400}, color(kInk), 54, 186,
               70),
      cornerLabel("× In", {kFamilyInterface, 11, 400}, color(kInkSecondary), 400, 214),
      cornerLabel("10", {kFamilyInterface, 10, 400}, AppColors::slate2(), breakerCurveX(10) - 6,
                  212),
  };
}

}  // namespace korvane
