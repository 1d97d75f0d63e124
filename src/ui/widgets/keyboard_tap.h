// Gives a painted tap target the keyboard, as a desktop toolkit gives its buttons: Tab reaches
// it, Enter and Space run its action, and while the focus came from the keyboard a ring in the
// fields' focus colour is drawn round it. The pointer takes no focus from it and sees no ring, so
// the mouse looks stay as they were.
#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QPainter;
class QWidget;

namespace korvane {

// Where the focus ring runs round a tap target.
struct FocusRing {
  double radius = 8;  // logical pixels, the target's own corner radius
  QMarginsF inset;    // logical pixels between the widget's edge and the ring's outer edge
};

class KeyboardTap : public QObject {
 public:
  // The ring is drawn in the calculator fields' focus colour, a little stronger than their
  // outline so that it also shows round a card with a border of its own.
  static constexpr double kRingStroke = 2;
  static constexpr double kRingInnerStroke = 1.5;

  using Ring = FocusRing;

  // Keeps `target` reachable and activatable; `activate` runs on Enter and Space. A later call
  // replaces the action and the ring.
  static KeyboardTap* attach(QWidget* target, std::function<void()> activate, Ring ring = {});
  // A button's action is its click, so its clicked signal carries the key as a tap.
  static KeyboardTap* attach(QAbstractButton* button, Ring ring = {});
  // The helper attached to `target`, or null.
  static KeyboardTap* of(const QWidget* target);

  // Whether the ring is drawn now: the target has the focus and no pointer press came after
  // the key that brought it there.
  bool ringShown() const;

  // A key moved the focus onto the target that already held it (the only stop of a lap): the
  // ring shows as though the key had brought it there.
  void keyReached();

  // Draws the ring on `layer`, a child laid over the whole target, rather than on the target,
  // where the children that fill it (a scroll area's view) would paint over it.
  void drawRingOn(QWidget* layer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyboardTap(QWidget* target, std::function<void()> activate, Ring ring);
  void paintRing(QPainter& painter, const QWidget* on) const;

  QPointer<QWidget> target_;
  QPointer<QWidget> ringLayer_;
  std::function<void()> activate_;
  Ring ring_;
  bool fromKeyboard_ = false;
  // The window held the focus here when it last became active again.
  bool keptByWindow_ = false;
};

}  // namespace korvane
