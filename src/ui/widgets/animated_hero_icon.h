// The landing page's logo with a repeating pulse around it: every two seconds a sky-blue rounded
// square flashes up in the first 100 ms, then widens by 10 pixels while it fades out. The logo
// is drawn at 112 × 112 over the 80 × 80 box, spilling past its edges without taking room, once
// per scale and then copied. Each frame repaints only the pulse's square: the flash at the
// display's rate, then the fade in steps, a frame only when the step changes. While the pulse
// lies wholly under the logo's opaque disc no frame comes. The pulse holds still while it cannot
// be seen.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/timer_source.h"
#include "ui/kit/paced_loop.h"
#include "ui/widgets/shell_logo.h"

class QSvgRenderer;

namespace korvane {

// The pulse's shadow at animation value v (0 … 1): its alpha and its spread in logical pixels.
struct PulseLook {
  double alpha;
  double spread;
};
PulseLook pulseLook(double v);

class AnimatedHeroIcon : public QWidget {
 public:
  static constexpr int kPulseMs = 2000;
  static constexpr int kFlashMs = 100;
  static constexpr double kLogoSize = 112;
  static constexpr double kCornerRadius = 26;
  static constexpr int kFadeSteps = 24;  // 0.4 pixels wider each

  // The look's step at `ms` into the cycle (each millisecond of the flash its own), and the
  // animation value it shows.
  static int pulseStep(int ms);
  static double stepValue(int step);

  explicit AnimatedHeroIcon(double size = 80, TimerSource& timers = TimerSource::system(),
                            QString assetPath = kAppIconAsset, QWidget* parent = nullptr);
  ~AnimatedHeroIcon() override;

  // The repeating 0 → 1 cycle; it runs from creation to destruction (held at 0 while the
  // animation duration factor is 0).
  PacedLoop* pulse() const { return pulse_; }
  double pulseValue() const;
  double shownValue() const { return stepValue(pulseStep(pulse_->phaseMs())); }
  // The step a frame shows at `ms`: one for every phase whose pulse the logo hides.
  int shownStep(int ms) const;
  static constexpr int kHidden = -1;

  bool logoLoaded() const { return renderer_ != nullptr; }
  // How many times the asset was read (at most once while a logo is held).
  int assetReads() const { return reads_; }
  // How many times the logo was rendered from the asset's drawing (once per scale).
  int logoRenders() const { return logoRenders_; }
  // The pulse is running now (it holds while the icon cannot be seen).
  bool pulsing() const;
  // Where the frames repaint, in the parent's coordinates: at most the widest pulse.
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
  QRect pulseArea(double spread) const;
  const QPixmap& logoPixmap(double scale, qreal dpr) const;
  QPointF logoOrigin(double scale, qreal dpr) const;

  double size_;
  QString assetPath_;
  QString svgText_;
  std::unique_ptr<QSvgRenderer> renderer_;
  class SpillEffect* effect_;
  PacedLoop* pulse_;
  double lastSpread_ = 0;  // the spread of the last frame asked for
  int reads_ = 0;
  mutable QPixmap logo_;
  mutable int logoRenders_ = 0;
  mutable double logoOpaque_ = 0;  // how far from its centre the kept logo is opaque, logical px
};

}  // namespace korvane
