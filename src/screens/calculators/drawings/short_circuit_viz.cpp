/*
 * Paints a fixed one-line diagram along y = 70 and lays two changing labels over it. The picture
 * takes no values, so setValues tells refresh that it is unchanged and leaves the decision to the
 * labels. A new current that formats to the same text therefore causes no repaint.
 */
#include "screens/calculators/drawings/short_circuit_viz.h"

#include <QPainter>
#include <QPainterPath>

#include "calculators/calc_format.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/design_shapes.h"

namespace korvane {

namespace {

constexpr double kStroke = 2.5;

}  // namespace

void SldPainter::paint(QPainter& p) const {
  using namespace tokens;
  const QColor blue = color(kBrandBlue);
  const QPen wire(AppColors::slate2(), kStroke);

  // Grid source with its wave.
  p.setPen(QPen(blue, kStroke));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(40, 70), 20, 20);
  QPainterPath wave(QPointF(30, 70));
  // Each half-wave rises or dips 4 units, half of the 8 by which its control point lies off the
  // line.
  wave.quadTo(QPointF(35, 62), QPointF(40, 70));
  wave.quadTo(QPointF(45, 78), QPointF(50, 70));
  p.setPen(QPen(blue, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);

  p.setPen(wire);
  p.drawLine(QPointF(60, 70), QPointF(110, 70));
  // Transformer.
  p.setPen(QPen(blue, kStroke));
  // The circles span 111 to 145 and 133 to 167 and overlap by 12 units; the empty brush still set
  // from the wave keeps both outlines visible.
  p.drawEllipse(QPointF(128, 70), 17, 17);
  p.drawEllipse(QPointF(150, 70), 17, 17);
  p.setPen(wire);
  p.drawLine(QPointF(167, 70), QPointF(250, 70));
  // Cable impedance.
  p.setPen(QPen(color(kSkyBlue), 1.5));
  p.setBrush(color(kPaleBlue));
  p.drawRoundedRect(QRectF(QPointF(250, 63), QPointF(370, 77)), 6, 6);
  p.setPen(wire);
  p.drawLine(QPointF(370, 70), QPointF(430, 70));

  // Fault.
  paintBolt(p, {430, 70}, {{14, -10}, {-6, 10}, {10, 0}, {-16, 14}, {5, -14}}, color(kErrorRed));

  const TextStyle caption{kFamilyInterface, 11, 400};
  const QColor slate = color(kInkSecondary);
  paintDesignText(p, "grid", caption, slate, 40, 108);
  paintDesignText(p, "TX", caption, slate, 139, 110);
  paintDesignText(p, "cable Z", caption, slate, 310, 110);
}

ShortCircuitViz::ShortCircuitViz(double ka, const QString& label, QWidget* parent)
    : ScaledDrawing(SldPainter::kDesign, parent) {
  setObjectName("short_circuit_viz");
  setValues(ka, label);
}

void ShortCircuitViz::setValues(double ka, const QString& label) {
  ka_ = ka;
  label_ = label;
  refresh(false);
}

std::vector<DrawingLabel> ShortCircuitViz::labels() const {
  using namespace tokens;
  // Both boxes are 120 units wide around 455, so they run from 395 to 515 and stay inside the
  // 520-unit design.
  return {
      boxLabel(calcText(fmtN(ka_, 1) + " kA"), {kFamilyNumbers, 16, 700}, color(kErrorRed), 455, 54,
               kTextBoxWidth),
      boxLabel(label_, {kFamilyInterface, 10, 400}, AppColors::slate2(), 455, 104, kTextBoxWidth)};
}

}  // namespace korvane
