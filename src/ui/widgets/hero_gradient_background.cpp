#include "ui/widgets/hero_gradient_background.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <array>

#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr std::array<HeroGlow, 2> kGlows{{
    {{-0.4, -0.6}, 0.8, qRgba(0x0F, 0x92, 0xF7, 64), 0.6},  // sky blue at 0.25
    {{0.6, 0.6}, 0.7, qRgba(0x06, 0x3A, 0xD7, 46), 0.55},   // brand blue at 0.18
}};

// The glow is made at 1/kGlowScale of the device pixels across.
constexpr int kGlowScale = 4;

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
  // The glows are wide and soft: made at a quarter of the pixels across and brought up smoothly
  // where they are laid, they look the same, and no window-sized picture is made (a start's first
  // frame would carry the gradients and the mapping in of some 4 MB, 20 to 30 ms).
  const qreal dpr = devicePixelRatioF();
  const QSize small((qCeil(width() * dpr) + kGlowScale - 1) / kGlowScale,
                    (qCeil(height() * dpr) + kGlowScale - 1) / kGlowScale);
  if (glow_.size() != small || glowDpr_ != dpr) {
    glow_ = QImage(small, QImage::Format_ARGB32_Premultiplied);
    glow_.fill(Qt::transparent);
    QPainter cache(&glow_);
    cache.setOpacity(opacity_);
    cache.scale(dpr / kGlowScale, dpr / kGlowScale);
    for (const auto& glow : kGlows) cache.fillRect(rect(), heroGlowGradient(glow, size()));
    glowDpr_ = dpr;
    ++renders_;
  }
  const QRect area = event->rect();
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double k = dpr / kGlowScale;
  p.drawImage(QRectF(area), glow_,
              QRectF(area.x() * k, area.y() * k, area.width() * k, area.height() * k));
}

void HeroGradientBackground::hideEvent(QHideEvent*) {
  glow_ = QImage();  // a page out of sight keeps no picture
}

}  // namespace korvane
