#include "ui/widgets/hero_gradient_background.h"

#include <QPaintEvent>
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

void HeroGradientBackground::paintEvent(QPaintEvent* event) {
  const qreal dpr = devicePixelRatioF();
  if (glow_.size() != size() * dpr || glow_.devicePixelRatio() != dpr) {
    glow_ = QPixmap(size() * dpr);
    glow_.setDevicePixelRatio(dpr);
    glow_.fill(Qt::transparent);
    QPainter cache(&glow_);
    cache.setOpacity(opacity_);
    for (const auto& glow : kGlows) cache.fillRect(rect(), heroGlowGradient(glow, size()));
    ++renders_;
  }
  const QRect area = event->rect();
  QPainter(this).drawPixmap(area, glow_,
                            QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
}

void HeroGradientBackground::hideEvent(QHideEvent*) {
  glow_ = QPixmap();  // a page out of sight keeps no window-sized picture
}

}  // namespace korvane
