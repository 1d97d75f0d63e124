/*
 * Draws a round cable as concentric discs and places the texts beside it. setValues keeps the raw
 * values for labels() and builds a new painter from the area and the material; comparing it with
 * the old one tells refresh() whether the picture itself changed. The circles and the caption's
 * height both come from xsecGeometry() for the same area, so they have to be changed together
 * there.
 */
#include "screens/calculators/drawings/cable_xsec_viz.h"

#include <QPainter>

#include "calculators/calc_format.h"
#include "calculators/pages/circuit_drawings.h"
#include "calculators/pages/wire_size_page.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

namespace {

constexpr QRgb kJacketFill = 0xFF1B2A4A;
constexpr QRgb kJacketOutline = 0xFF0F1B33;
constexpr QRgb kCopperFill = 0xFFC77B30;
constexpr QRgb kCopperOutline = 0xFF9C5C1E;
constexpr QRgb kAluminiumFill = 0xFFAEB4BA;
constexpr QRgb kAluminiumOutline = 0xFF878D94;
constexpr double kTextX = 250;
constexpr double kCaptionBox = 260;

}  // namespace

void XsecPainter::paint(QPainter& p) const {
  using tokens::color;
  p.setRenderHint(QPainter::Antialiasing);
  const XsecGeometry g = xsecGeometry(area_);
  const QPointF centre(XsecGeometry::kCentre.x, XsecGeometry::kCentre.y);
  const bool copper = material_ == "Cu";
  p.setPen(QPen(color(kJacketOutline), 2));
  p.setBrush(color(kJacketFill));
  // The jacket goes down before the conductor: both discs share one centre and the later one lies
  // on top.
  p.drawEllipse(centre, g.jacket, g.jacket);
  p.setPen(QPen(color(copper ? kCopperOutline : kAluminiumOutline), 2));
  p.setBrush(color(copper ? kCopperFill : kAluminiumFill));
  p.drawEllipse(centre, g.conductor, g.conductor);
  QColor sheen(Qt::white);
  sheen.setAlphaF(0.25);
  p.setPen(QPen(sheen, 1));
  p.setBrush(Qt::NoBrush);
  // The sheen is a quarter-opaque white line, 1 wide, along the middle of the 2-wide outline.
  // Without NoBrush the conductor's fill would be painted again over the outline's inner half.
  p.drawEllipse(centre, g.conductor, g.conductor);
}

CableXsecViz::CableXsecViz(const QString& sizeName, double areaMm2, const QString& material,
                           QWidget* parent)
    : ScaledDrawing(XsecPainter::kDesign, parent) {
  setObjectName("cable_xsec_viz");
  setValues(sizeName, areaMm2, material);
}

void CableXsecViz::setValues(const QString& sizeName, double areaMm2, const QString& material) {
  sizeName_ = sizeName;
  area_ = areaMm2;
  material_ = material;
  XsecPainter next(areaMm2, material);
  // Compare before the move below, which overwrites the old painter. The size name is no part of
  // the painter, so a new name alone gives false and refresh() still has to run for the labels.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> CableXsecViz::labels() const {
  using namespace tokens;
  const TextStyle small{kFamilyInterface, 13, 400};
  const QColor slate = color(kInkSecondary);
  const std::string material = conductorMaterialName(material_.toStdString());
  return {
      cornerLabel("CONDUCTOR", small, slate, kTextX, 64),
      cornerLabel(sizeName_, {kFamilyNumbers, 24, 700}, color(kInk), kTextX, 92),
      cornerLabel(calcText(material + " · " + fmtN(area_, 1) + " mm²"), small, slate, kTextX, 118),
      boxLabel("jacket + conductor (area to scale)", {kFamilyInterface, 11, 400},
               AppColors::slate2(), XsecGeometry::kCentre.x, xsecGeometry(area_).captionY,
               kCaptionBox, Qt::AlignHCenter),
  };
}

}  // namespace korvane
