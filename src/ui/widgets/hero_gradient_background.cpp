#include "ui/widgets/hero_gradient_background.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr std::array<HeroGlow, 2> kGlows{{
    {{-0.4, -0.6}, 0.8, qRgba(0x0F, 0x92, 0xF7, 64), 0.6},  // sky blue at 0.25
    {{0.6, 0.6}, 0.7, qRgba(0x06, 0x3A, 0xD7, 46), 0.55},   // brand blue at 0.18
}};

}  // namespace

std::span<const HeroGlow> heroGlows() { return kGlows; }

QRadialGradient heroGlowGradient(const HeroGlow& glow, QSizeF size) {
  const QRectF area(QPointF(0, 0), size);
  const double radius = glow.radius * std::min(size.width(), size.height());
  QRadialGradient g(alignmentPoint(area, glow.centre), std::max(radius, 1e-6));
  QColor from = QColor::fromRgba(glow.color);
  QColor to = from;
  to.setAlpha(0);  // the same hue, faded: no grey fringe
  g.setColorAt(0, from);
  g.setColorAt(glow.endStop, to);
  g.setColorAt(1, to);
  return g;
}

HeroGradientBackground::HeroGradientBackground(QWidget* child, double opacity, QWidget* parent)
    : QWidget(parent), child_(child), opacity_(opacity) {
  setObjectName("hero_gradient_background");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child_) layout->addWidget(child_);
}

void HeroGradientBackground::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(opacity_);
  for (const auto& glow : kGlows) p.fillRect(rect(), heroGlowGradient(glow, size()));
}

}  // namespace korvane
