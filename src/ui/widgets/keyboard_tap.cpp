#include "ui/widgets/keyboard_tap.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/kit/last_press.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr char kTapName[] = "korvane_keyboard_tap";

bool isActivationKey(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier) return false;
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

}  // namespace

void KeyboardTap::keyReached() {
  if (!target_ || !target_->hasFocus() || std::exchange(fromKeyboard_, true)) return;
  target_->update();
}

KeyboardTap::KeyboardTap(QWidget* target, std::function<void()> activate, Ring ring)
    : QObject(target), target_(target), activate_(std::move(activate)), ring_(ring) {
  setObjectName(kTapName);
  // Tab only: a click keeps the focus where it was, as before.
  target->setFocusPolicy(Qt::TabFocus);
  target->installEventFilter(this);
}

KeyboardTap* KeyboardTap::attach(QWidget* target, std::function<void()> activate, Ring ring) {
  if (KeyboardTap* tap = of(target)) {
    tap->activate_ = std::move(activate);
    tap->ring_ = ring;
    target->setFocusPolicy(Qt::TabFocus);
    return tap;
  }
  return new KeyboardTap(target, std::move(activate), ring);
}

KeyboardTap* KeyboardTap::attach(QAbstractButton* button, Ring ring) {
  return attach(
      button, [button] { button->click(); }, ring);
}

KeyboardTap* KeyboardTap::of(const QWidget* target) {
  return target ? target->findChild<KeyboardTap*>(kTapName, Qt::FindDirectChildrenOnly) : nullptr;
}

bool KeyboardTap::ringShown() const { return target_ && fromKeyboard_ && target_->hasFocus(); }

void KeyboardTap::drawRingOn(QWidget* layer) {
  ringLayer_ = layer;
  layer->installEventFilter(this);
}

bool KeyboardTap::eventFilter(QObject* watched, QEvent* event) {
  if (ringLayer_ && watched == ringLayer_ && event->type() == QEvent::Paint && ringShown()) {
    static_cast<QObject*>(ringLayer_.data())->event(event);
    QPainter painter(ringLayer_);
    paintRing(painter, ringLayer_);
    return true;
  }
  if (watched != target_) return false;
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Coming back to the window keeps the look the focus had when it left.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        fromKeyboard_ = reason != Qt::MouseFocusReason;
      }
      // The window hands its first stop the focus as it comes up, before any key: the target
      // gives it back, so that the first Tab lands here with the ring instead of passing on.
      // A focus the window kept while it was away is the user's and stays.
      const bool kept = std::exchange(keptByWindow_, false);
      if (reason == Qt::ActiveWindowFocusReason && !fromKeyboard_ && !kept) {
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (target_ && target_->hasFocus() && !fromKeyboard_) target_->clearFocus();
            },
            Qt::QueuedConnection);
      }
      target_->update();
      break;
    }
    case QEvent::FocusOut:
      target_->update();
      break;
    case QEvent::WindowActivate:
      // Sent before the window gives out its focus: whether it remembers this target as the
      // control that held it tells a focus coming back from one handed out afresh.
      keptByWindow_ = target_->window()->focusWidget() == target_;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // The pointer took over: the target keeps its mouse looks.
      LastPress::noteTapped(target_);
      if (std::exchange(fromKeyboard_, false)) target_->update();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!isActivationKey(key)) break;
      // Back to the keyboard after a click on the focused target: the ring shows again.
      if (!std::exchange(fromKeyboard_, true)) target_->update();
      // A control that takes no pointer input now (busy, shown only) takes no key either.
      const bool inert = target_->testAttribute(Qt::WA_TransparentForMouseEvents);
      if (!key->isAutoRepeat() && !inert && activate_) {
        // The action may close the page that holds the target.
        const auto activate = activate_;
        activate();
      }
      return true;
    }
    case QEvent::KeyRelease:
      // A button would click again on the release of Space.
      return isActivationKey(static_cast<QKeyEvent*>(event));
    case QEvent::Paint: {
      if (!ringShown() || ringLayer_) break;
      // The target paints itself first; the ring goes over it.
      static_cast<QObject*>(target_.data())->event(event);
      QPainter painter(target_);
      paintRing(painter, target_);
      return true;
    }
    default:
      break;
  }
  return false;
}

void KeyboardTap::paintRing(QPainter& painter, const QWidget* on) const {
  const double stroke = UiScale::pxF(on, kRingStroke);
  const QMarginsF inset(UiScale::pxF(on, ring_.inset.left()), UiScale::pxF(on, ring_.inset.top()),
                        UiScale::pxF(on, ring_.inset.right()),
                        UiScale::pxF(on, ring_.inset.bottom()));
  const QRectF box = QRectF(on->rect())
                         .marginsRemoved(inset)
                         .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  const double radius = std::max(0.0, UiScale::pxF(on, ring_.radius) - stroke / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(tokens::color(tokens::kSkyBlue), stroke));
  painter.drawRoundedRect(box, radius, radius);
  // A white line inside it keeps the ring apart from a card that is blue itself.
  const double inner = UiScale::pxF(on, kRingInnerStroke);
  const double step = (stroke + inner) / 2;
  painter.setPen(QPen(Qt::white, inner));
  const double innerRadius = std::max(0.0, radius - step);
  painter.drawRoundedRect(box.adjusted(step, step, -step, -step), innerRadius, innerRadius);
}

}  // namespace korvane
