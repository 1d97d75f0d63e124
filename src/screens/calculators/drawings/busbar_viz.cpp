/*
 * Draws a stack of busbars with their size, material and caption, taking positions, colours and
 * most texts from one `barLayout` result so that they agree with each other. `setValues` replaces
 * the painter as a whole and reports whether the picture changed.
 */
#include "screens/calculators/drawings/busbar_viz.h"

#include <QPainter>

#include "screens/calculators/calc_theme.h"
#include "ui/theme/fonts.h"

namespace korvane {

void BarPainter::paint(QPainter& p) const {
  using namespace tokens;
  const BarLayout l = barLayout(bar_, count_, material_.toStdString());
  p.setPen(QPen(color(l.colors.outline), 1.5));
  p.setBrush(color(l.colors.fill));
  // Each bar differs only in its top edge; a count of 0 draws no bars but still writes the texts.
  for (int i = 0; i < count_; ++i) {
    p.drawRoundedRect(QRectF(BarLayout::kLeft, l.barTop(i), l.drawnWidth, l.drawnThickness), 2, 2);
  }

  // Each text in one line, its top-left at the point.
  const auto text = [&p](const std::string& utf8, const TextStyle& style, const QColor& c, double x,
                         double y) {
    // The rectangle has no size and serves only as an anchor, so `TextDontClip` is essential:
    // without it the text would be clipped away.
    p.setFont(fonts::make(style));
    p.setPen(c);
    p.drawText(QRectF(x, y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, calcText(utf8));
  };
  text(l.sizeText, {kFamilyNumbers, 18, 700}, color(kInk), l.textX, BarLayout::kTop);
  text(l.materialText, {kFamilyInterface, 12, 400}, color(kInkSecondary), l.textX, 72);
  text("width × thickness (mm), to scale", {kFamilyInterface, 11, 400}, AppColors::slate2(),
       BarLayout::kLeft, l.captionY);
}

BusbarViz::BusbarViz(Bar bar, int count, const QString& material, QWidget* parent)
    : ScaledDrawing(BarPainter::kDesign, parent) {
  setObjectName("busbar_viz");
  setValues(bar, count, material);
}

void BusbarViz::setValues(Bar bar, int count, const QString& material) {
  BarPainter next(bar, count, material);
  // Must be worked out before `next` is moved into `painter_`, or there would be no old values to
  // compare with.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

}  // namespace korvane
