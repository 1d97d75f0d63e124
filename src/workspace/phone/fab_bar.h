// The phone layout's action bar over the canvas: run or stop, undo, delete and add, each a
// round button that shrinks a little while pressed and acts when released.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/notifier.h"

class QPainter;
class QVariantAnimation;

namespace korvane {

class SimController;

// A round button of `diameter` that is drawn at 92 % (unless told otherwise) while pressed (over 80
// ms) and calls its tap callback when released over itself.
class FabPressButton : public QWidget {
 public:
  static constexpr double kPressedScale = 0.92;
  static constexpr int kPressMs = 80;

  FabPressButton(const QString& key, double diameter, std::function<void()> onTap, QWidget* parent,
                 double pressedScale = kPressedScale);

  bool isPressed() const { return pressed_; }
  double drawnScale() const { return scale_; }

 protected:
  // Paints the face in a square of `side` device pixels at the origin.
  virtual void paintFace(QPainter& p, double side) const = 0;

  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setPressed(bool pressed);

  std::function<void()> onTap_;
  double pressedScale_;
  bool pressed_ = false;
  double scale_ = 1;
  QPointer<QVariantAnimation> pressAnim_;
};

// 40 across: a green play mark on pale green, or while running a red stop mark on pale red.
class FabRunBtn : public FabPressButton {
 public:
  static constexpr double kDiameter = 40;
  static constexpr double kIconPx = 20;

  FabRunBtn(bool running, std::function<void()> onTap, QWidget* parent = nullptr);

  bool running() const { return running_; }
  void setRunning(bool running);

 protected:
  void paintFace(QPainter& p, double side) const override;

 private:
  bool running_;
};

// 40 across: a glyph of 18 in its colour (grey unless given) on its background (light grey
// unless given).
class FabBtn : public FabPressButton {
 public:
  static constexpr double kDiameter = 40;
  static constexpr double kIconPx = 18;
  static constexpr QRgb kDefaultBackground = 0xFFF8F9FA;
  static constexpr QRgb kDefaultIcon = 0xFF64748B;

  FabBtn(const QString& key, const QString& glyph, std::function<void()> onTap,
         QRgb background = kDefaultBackground, QRgb icon = kDefaultIcon, QWidget* parent = nullptr);

 protected:
  void paintFace(QPainter& p, double side) const override;

 private:
  QString glyph_;
  QRgb background_;
  QRgb icon_;
};

// 44 across: a white "+" on a diagonal blue gradient, with a blue glow below.
class FabAddBtn : public FabPressButton {
 public:
  static constexpr double kDiameter = 44;
  static constexpr double kPlusPx = 22;

  explicit FabAddBtn(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintFace(QPainter& p, double side) const override;
};

// A grey line 1 wide and 24 high between groups of the action bar.
class FabSep : public QWidget {
 public:
  explicit FabSep(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The white pill holding run/stop, a separator, undo, delete, a separator and add, 8 apart.
class FabBar : public QWidget {
 public:
  static constexpr double kMaxWidth = 232;
  static constexpr double kGap = 8;

  // `onAdd` is the page's: it opens or closes the library sheet.
  FabBar(SimController& controller, std::function<void()> onAdd, QWidget* parent = nullptr);

  FabRunBtn* runButton() const { return run_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void follow();

  SimController& controller_;
  FabRunBtn* run_;
  Subscription sceneSub_;
};

}  // namespace korvane
