// The landing page's logo with a repeating pulse around it: every two seconds a sky-blue rounded
// square flashes up in the first 100 ms, then widens by 10 pixels while it fades out. The logo
// is drawn at 112 × 112 over the 80 × 80 box, spilling past its edges without taking room.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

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

  double size_;
  QString assetPath_;
  QString svgText_;
  std::unique_ptr<QSvgRenderer> renderer_;
  QPointer<QVariantAnimation> pulse_;
  class SpillEffect* effect_;
  int reads_ = 0;
};

}  // namespace korvane
