/*
 * Draws a line from source to load above a cable symbol, with a dashed limit line and figures
 * around it. paint and labels() each call runGeometry with the same drop and limit, which keeps
 * the texts next to the lines they describe. setValues stores the values twice, in the widget for
 * the labels and in the painter for the picture, before refresh reads them. The pass flag is taken
 * as given and sets only colours; it is not worked out from the drop and the limit here.
 */
#include "screens/calculators/drawings/voltage_run_viz.h"

#include <QFontMetricsF>
#include <QPainter>

#include "calculators/calc_format.h"
#include "calculators/pages/voltage_drop_page.h"
#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

namespace {

constexpr double kAxisX = 64;
constexpr double kAxisTop = 50;
constexpr double kAxisBottom = 148;
constexpr double kAxisRight = 508;
// The cable runs from 64 to 496, so the load box starting at 490 overlaps its end; cable, load and
// source share the centre line y = 169.
constexpr QRectF kCable{64, 162, 432, 14};
constexpr QRectF kLoad{490, 158, 22, 22};
constexpr QPointF kSource{64, 169};
constexpr double kDot = 4.5;

QColor stateColor(bool pass) {
  return tokens::color(pass ? tokens::kBrandBlue : tokens::kErrorRed);
}

QPointF at(DesignPoint p) { return {p.x, p.y}; }

}  // namespace

void RunPainter::paint(QPainter& p) const {
  using namespace tokens;
  p.setRenderHint(QPainter::Antialiasing);
  const RunGeometry g = runGeometry(dropPct_, limitPct_);
  p.setPen(QPen(AppColors::slate2(), 1.5));
  p.drawLine(QPointF(kAxisX, kAxisTop), QPointF(kAxisX, kAxisBottom));
  p.drawLine(QPointF(kAxisX, kAxisBottom), QPointF(kAxisRight, kAxisBottom));

  p.setPen(QPen(color(kSkyBlue), 1.5));
  p.setBrush(color(kPaleBlue));
  p.drawRoundedRect(kCable, 6, 6);
  // The source and load come after the cable so that their fills cover its two ends.
  p.setPen(QPen(color(kBrandBlue), 2));
  p.setBrush(Qt::white);
  p.drawEllipse(kSource, 9, 9);
  p.drawRoundedRect(kLoad, 4, 4);

  render::dline(p, QPointF(kAxisX, g.yLim), QPointF(RunGeometry::kEndX, g.yLim),
                render::Paint{color(kWarnAmber), true, 1.5}, {5, 4});

  // The voltage line comes last and lies over the dashed limit where the two cross.
  const QColor line = stateColor(pass_);
  p.setPen(QPen(line, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(at(RunGeometry::kStart), at(g.end));
  p.setPen(Qt::NoPen);
  p.setBrush(line);
  p.drawEllipse(at(RunGeometry::kStart), kDot, kDot);
  p.drawEllipse(at(g.end), kDot, kDot);
}

VoltageRunViz::VoltageRunViz(double sourceV, double loadV, double dropPct, double limitPct,
                             bool pass, QWidget* parent)
    : ScaledDrawing(RunPainter::kDesign, parent) {
  setObjectName("voltage_run_viz");
  setValues(sourceV, loadV, dropPct, limitPct, pass);
}

void VoltageRunViz::setValues(double sourceV, double loadV, double dropPct, double limitPct,
                              bool pass) {
  sourceV_ = sourceV;
  loadV_ = loadV;
  dropPct_ = dropPct;
  limitPct_ = limitPct;
  pass_ = pass;
  RunPainter next(sourceV, loadV, dropPct, limitPct, pass);
  // A NaN among the values is unequal to itself, so it causes a repaint on each call.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> VoltageRunViz::labels() const {
  using namespace tokens;
  const RunGeometry g = runGeometry(dropPct_, limitPct_);
  const QColor slate = color(kInkSecondary);
  const QColor state = stateColor(pass_);
  const TextStyle end{kFamilyInterface, 12, 400};
  const QString loadText = calcText(fmtP(loadV_) + "V");
  const TextStyle figure{kFamilyNumbers, 12, 700};
  // The box is 70 units wide and runs past the design's edge whatever the text, so the check below
  // measures the text itself, in pixels. At a scale of 2 it starts at 1022 of 1080 pixels and may
  // be 58 wide.
  DrawingLabel load = boxLabel(loadText, figure, state, 511, g.end.y + 4, 70, Qt::AlignLeft);
  // Right of the load end only 29 units remain: a longer text moves above the end, against the
  // right edge, rather than being cut off there.
  if (load.box.left() + QFontMetricsF(load.font).horizontalAdvance(loadText) > width()) {
    load = boxLabel(loadText, figure, state, RunPainter::kDesign.width(), g.end.y - 8, 70,
                    Qt::AlignRight);
  }
  // The limit text sits 5 units above its line, the source voltage ends 8 units left of the axis,
  // and the drop figure moves down one unit for every two of g.d.
  return {
      boxLabel("source", end, slate, kAxisX, 198, 80, Qt::AlignHCenter),
      boxLabel("load", end, slate, RunGeometry::kEndX, 198, 80, Qt::AlignHCenter),
      boxLabel(calcText("limit " + numText(limitPct_) + "%"), {kFamilyInterface, 11, 600},
               color(kWarnAmber), 494, g.yLim - 5, 90, Qt::AlignRight),
      boxLabel(calcText(fmtP(sourceV_) + "V"), figure, color(kInk), 56, 62, 60, Qt::AlignRight),
      load,
      boxLabel(calcText("−" + fmtP(dropPct_, 2) + "%"), {kFamilyNumbers, 13, 700}, state, 280,
               g.d / 2 + 58 - 6, 80, Qt::AlignHCenter),
  };
}

}  // namespace korvane
