/*
 * Paints a closed current path clockwise from the source: out along the top, down through the
 * fault, back along the bottom, with a result box beneath. Positions are fixed in design units;
 * the values only affect the two conductor captions and the box's text and colour. setValues swaps
 * in a new painter and reports whether it differs from the last one.
 */
#include "screens/calculators/drawings/ground_fault_loop_viz.h"

#include <QPainter>
#include <QPainterPath>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/design_shapes.h"

namespace korvane {

namespace {

constexpr double kStroke = 2.5;

}  // namespace

// Neutral leaves the switch and shares the final return, so a tone outside the named ones also
// comes out blue.
QColor gfLoopColor(GfLoopColor tone) {
  using namespace tokens;
  switch (tone) {
    case GfLoopColor::ok:
      return color(kOkGreen);
    case GfLoopColor::bad:
      return color(kErrorRed);
    case GfLoopColor::neutral:
      break;
  }
  return color(kBrandBlue);
}

void GfLoopPainter::paint(QPainter& p) const {
  using namespace tokens;
  const QColor blue = color(kBrandBlue);
  const QColor red = color(kErrorRed);
  const QColor green = color(kOkGreen);
  const QColor slate = color(kInkSecondary);
  const TextStyle label{kFamilyInterface, 11, 400};
  const TextStyle small{kFamilyInterface, 10, 400};

  // Source.
  p.setPen(QPen(blue, kStroke));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(46, 58), 20, 20);
  // paintDesignText leaves its own font and pen on the painter, which is why each part below sets
  // its pen again before drawing lines.
  paintDesignText(p, "~", {kFamilyNumbers, 13, 400}, blue, 46, 63);
  paintDesignText(p, "source", small, slate, 46, 94);

  // Outgoing conductor.
  p.setPen(QPen(blue, kStroke));
  p.drawLine(QPointF(68, 48), QPointF(420, 48));
  paintDesignText(p, lineLabel_, label, slate, 244, 40);

  // Fault.
  p.setPen(QPen(red, kStroke));
  p.setBrush(Qt::NoBrush);
  // The branch starts where the outgoing conductor ends, at (420, 48), and stops at (434, 76), the
  // bolt's first point. Moving one means moving the others.
  p.drawPolyline(QPolygonF({{420, 48}, {420, 76}, {434, 76}}));
  // The steps lead through (444, 69), (440, 76), (447, 76), (435, 86) and (439, 76); closing the
  // path returns to the start.
  paintBolt(p, {434, 76}, {{10, -7}, {-4, 7}, {7, 0}, {-12, 10}, {4, -10}}, red);
  paintDesignText(p, "fault", small, red, 446, 70, TextAnchor::left);

  // Return conductor, back up to the bottom of the source.
  p.setPen(QPen(green, kStroke));
  p.drawLine(QPointF(420, 108), QPointF(68, 108));
  p.drawLine(QPointF(68, 108), QPointF(46, 78));
  paintDesignText(p, returnLabel_, label, slate, 244, 124);

  // Result box.
  p.setPen(QPen(color(kLine), 1));
  p.setBrush(Qt::white);
  // The box is given by two corners, 200 wide and 30 high, so its middle is x 250, where the text
  // below is centred.
  p.drawRoundedRect(QRectF(QPointF(150, 140), QPointF(350, 170)), 8, 8);
  paintDesignText(p, calcText(groundFaultBoxText(zs_, iFault_)), {kFamilyNumbers, 14, 700},
                  gfLoopColor(tone_), 250, 160);
}

GroundFaultLoopViz::GroundFaultLoopViz(double zs, double iFault, GfLoopColor tone,
                                       const QString& lineLabel, const QString& returnLabel,
                                       QWidget* parent)
    : ScaledDrawing(GfLoopPainter::kDesign, parent) {
  setObjectName("ground_fault_loop_viz");
  setValues(zs, iFault, tone, lineLabel, returnLabel);
}

bool GroundFaultLoopViz::setValues(double zs, double iFault, GfLoopColor tone,
                                   const QString& lineLabel, const QString& returnLabel) {
  GfLoopPainter next(zs, iFault, tone, lineLabel, returnLabel);
  // Must be asked before the move. A NaN impedance or current makes this true on each call, so the
  // caller is told of a change even for repeated input.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
  return changed;
}

}  // namespace korvane
