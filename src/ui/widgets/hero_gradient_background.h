// The soft two-spot glow behind the landing page, the dashboard, the account pages and the
// contact form, with the page in front filling the area. The glow is drawn once per size and
// kept while the page shows, so a small animation in front repaints only its few pixels of it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRadialGradient>
#include <QSizeF>
#include <QWidget>
#include <span>

namespace korvane {

// One glow: a radial gradient from its colour to transparent, filling the area.
struct HeroGlow {
  QPointF centre;  // alignment units: (−1, −1) top left, (1, 1) bottom right
  double radius;   // a fraction of the area's shorter side
  QRgb color;      // with its alpha
  double endStop;  // where it has faded out
};

std::span<const HeroGlow> heroGlows();

// The gradient of `glow` over an area of `size`.
QRadialGradient heroGlowGradient(const HeroGlow& glow, QSizeF size);

class HeroGradientBackground : public QWidget {
 public:
  static constexpr double kDefaultOpacity = 0.6;

  // Takes `child` (may be nullptr), which fills the area in front of the glow.
  explicit HeroGradientBackground(QWidget* child, double opacity = kDefaultOpacity,
                                  QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  double glowOpacity() const { return opacity_; }
  // How many times the glow was drawn (once per size while shown).
  int glowRenders() const { return renders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* child_;
  double opacity_;
  // The glow at a quarter of the device pixels across, brought up smoothly where it is laid.
  QImage glow_;
  qreal glowDpr_ = 0;
  int renders_ = 0;
};

}  // namespace korvane
