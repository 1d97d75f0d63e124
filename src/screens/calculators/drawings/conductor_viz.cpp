/*
 * Draws a conductor as a core disc on a larger sheath disc, with three texts to the right. The
 * area and material go two ways: into a painter, which gets its radius and colours from
 * conductorCore(), and into fields from which labels() builds its texts through conductorTexts().
 * setValues updates both, so picture and texts describe the same conductor.
 */
#include "screens/calculators/drawings/conductor_viz.h"

#include <QPainter>

#include "calculators/pages/circuit_drawings.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

namespace {

constexpr QRgb kSheathFill = 0xFF1B3A2A;
constexpr QRgb kSheathOutline = 0xFF0F2A1C;

}  // namespace

void ConductorPainter::paint(QPainter& p) const {
  const ConductorCore core = conductorCore(mm2_, material_.toStdString());
  const QPointF centre(ConductorCore::kCentre.x, ConductorCore::kCentre.y);
  // The insulation is a fixed addition to the core's radius, so the sheath ring is equally thick
  // at any area.
  const double sheath = core.radius + ConductorCore::kInsulation;
  p.setPen(QPen(tokens::color(kSheathOutline), 2));
  p.setBrush(tokens::color(kSheathFill));
  p.drawEllipse(centre, sheath, sheath);
  p.setPen(QPen(tokens::color(core.colors.outline), 2));
  p.setBrush(tokens::color(core.colors.fill));
  p.drawEllipse(centre, core.radius, core.radius);
}

ConductorViz::ConductorViz(double mm2, const QString& material, QWidget* parent)
    : ScaledDrawing(ConductorPainter::kDesign, parent) {
  setObjectName("conductor_viz");
  setValues(mm2, material);
}

void ConductorViz::setValues(double mm2, const QString& material) {
  mm2_ = mm2;
  material_ = material;
  ConductorPainter next(mm2, material);
  // The old painter is still needed here; the move on the next line replaces it.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> ConductorViz::labels() const {
  using namespace tokens;
  const ConductorTexts t = conductorTexts(mm2_, material_.toStdString());
  const TextStyle small{kFamilyInterface, 13, 400};
  const QColor grey = color(kInkSecondary);
  return {cornerLabel(calcText(t.title), small, grey, 240, 64),
          cornerLabel(calcText(t.size), {kFamilyNumbers, 24, 700}, color(kInk), 240, 92),
          cornerLabel(calcText(t.material), small, grey, 240, 118)};
}

}  // namespace korvane
