// The two round buttons floating at the top left of the phone canvas: properties (opens the
// properties sheet) and rotate (turns the selected component a quarter turn).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "workspace/phone/fab_bar.h"

class QVariantAnimation;

namespace korvane {

class SimNotifier;

// 48 across, white with a grey rim and a blue sliders glyph; drawn at 93 % while pressed.
class FloatPropsBtn : public FabPressButton {
 public:
  static constexpr double kDiameter = 48;
  static constexpr double kPressedScale = 0.93;

  explicit FloatPropsBtn(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintFace(QPainter& p, double side) const override;
};

// 48 across with a rotate glyph. A press turns the drawing 90 degrees and shrinks it by 7 %
// over 100 ms; a release turns it back and rotates the component selected at that moment.
class FloatRotateBtn : public QWidget {
 public:
  static constexpr double kDiameter = 48;
  static constexpr int kPressMs = 100;

  FloatRotateBtn(const SimNotifier& scenes, std::function<void(const std::string& id)> onRotate,
                 QWidget* parent = nullptr);

  // The press animation's value, 0 .. 1.
  double pressValue() const { return v_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void runTo(double target);

  const SimNotifier& scenes_;
  std::function<void(const std::string&)> onRotate_;
  bool pressed_ = false;
  double v_ = 0;
  QPointer<QVariantAnimation> anim_;
};

// The white disc with its rim and a glyph in blue, shared by both floating buttons.
void paintFloatFace(QPainter& p, const QWidget* w, double side, const QString& glyph);

}  // namespace korvane
