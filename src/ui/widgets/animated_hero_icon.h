// The landing page's logo with a repeating pulse around it: every two seconds a sky-blue rounded
// square flashes up in the first 100 ms, then widens by 10 pixels while it fades out. The logo
// is drawn at 112 × 112 over the 80 × 80 box, spilling past its edges without taking room. The
// logo is rendered once per scale and kept; each frame repaints only the pulse's square, and the
// pulse holds still while it cannot be seen.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <map>
#include <memory>

#include "ui/widgets/shell_logo.h"

class QSvgRenderer;

namespace korvane {

class LoopWhileSeen;

// The pulse's shadow at animation value v (0 … 1): its alpha and its spread in logical pixels.
struct PulseLook {
  double alpha;
  double spread;
};
PulseLook pulseLook(double v);

class AnimatedHeroIcon : public QWidget {
 public:
  static constexpr int kPulseMs = 2000;
  static constexpr double kLogoSize = 112;
  static constexpr double kCornerRadius = 26;

  explicit AnimatedHeroIcon(double size = 80, QString assetPath = kAppIconAsset,
                            QWidget* parent = nullptr);
  ~AnimatedHeroIcon() override;

  // The repeating 0 → 1 controller; it runs from creation to destruction (held at 0 while the
  // animation duration factor is 0, so tests and screenshots set its time themselves).
  QVariantAnimation* pulse() const { return pulse_; }
  double pulseValue() const;

  bool logoLoaded() const { return renderer_ != nullptr; }
  // How many times the asset was read (at most once while a logo is held).
  int assetReads() const { return reads_; }
  // How many times the logo was rendered from the asset's drawing (once per scale).
  int logoRenders() const { return logoRenders_; }
  // The pulse is running now (it holds while the icon cannot be seen).
  bool pulsing() const;
  // Where the frames repaint, in the parent's coordinates: the widest pulse.
  QRect pulseArea() const;

  // Draws the pulse and the logo around the box at the widget's origin (the effect that lets
  // them spill past the widget calls it).
  void paintIcon(QPainter& painter) const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void loadLogo();
  void applyScale();
  void pulseTicked();
  const QPixmap& logoPixmap(double scale, qreal dpr) const;
  const QImage& pulseSprite(int quarters, double scale, qreal dpr) const;

  double size_;
  QString assetPath_;
  QString svgText_;
  std::unique_ptr<QSvgRenderer> renderer_;
  QPointer<QVariantAnimation> pulse_;
  class SpillEffect* effect_;
  LoopWhileSeen* seen_;
  int reads_ = 0;
  mutable QPixmap logo_;
  mutable int logoRenders_ = 0;
  // The pulse's square at full strength, by its spread in quarters of a device pixel, drawn once
  // each and then only copied at the frame's opacity.
  mutable std::map<int, QImage> sprites_;
  mutable double spritesScale_ = 0;
  mutable qreal spritesDpr_ = 0;
};

}  // namespace korvane
