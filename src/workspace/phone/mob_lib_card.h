// A card of the phone library sheet: the type's thumbnail above its name; a tap picks it.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "workspace/library_drawer.h"

// Declares a library card that refers to its catalogue entry, holds a thumbnail painter for it and
// keeps the state of one press from touch to release.
class QVariantAnimation;

namespace korvane {

class MobLibCard : public QWidget {
 public:
  static constexpr double kHeight = 88;
  static constexpr double kRadius = 10;
  static constexpr double kBorder = 1.5;
  static constexpr double kNameBand = 22;
  static constexpr QSizeF kThumbWithin{48, 44};
  static constexpr int kPressMs = 100;

  // The entry is kept by reference and must outlive the card; an empty `onTap` is allowed.
  MobLibCard(const CompDef& entry, std::function<void()> onTap, QWidget* parent = nullptr);

  const CompDef& entry() const { return entry_; }
  bool isPressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setPressed(bool pressed);

  const CompDef& entry_;
  LibThumbPainter thumb_;
  std::function<void()> onTap_;
  bool pressed_ = false;
  // Where the press began, in the card's own coordinates; travel is measured from here.
  QPoint pressPos_;
  double pressT_ = 0;  // 0 plain .. 1 pressed
  // Turns null by itself when the animation object is deleted, so it can be tested before
  // stopping.
  QPointer<QVariantAnimation> anim_;
};

}  // namespace korvane
