/*
 * Makes a set of widgets one Tab stop and moves the focus among them with the arrow, Home and End
 * keys. add() tags each member with its index and filters its events; a key press then runs
 * through takesKey(), target() and moveTo(). setCurrent() moves the Tab stop, whether the focus
 * came by key or otherwise, so that Tab returns to the member last reached.
 */
#include "ui/widgets/arrow_focus_group.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {

constexpr char kIndexProperty[] = "korvane_arrow_group_index";

}  // namespace

void placeInTabChainAfter(QWidget* anchor, QWidget* widget) {
  // Qt orders only widgets that take the focus.
  const Qt::FocusPolicy anchorPolicy = anchor->focusPolicy();
  const Qt::FocusPolicy widgetPolicy = widget->focusPolicy();
  anchor->setFocusPolicy(Qt::TabFocus);
  widget->setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(anchor, widget);
  // Restoring both leaves a widget that takes no focus with a place in the chain but no Tab stop.
  anchor->setFocusPolicy(anchorPolicy);
  widget->setFocusPolicy(widgetPolicy);
}

ArrowFocusGroup::ArrowFocusGroup(QObject* parent, Members members, int columns)
    : QObject(parent), members_(std::move(members)), columns_(std::max(1, columns)) {}

bool ArrowFocusGroup::takesKey(const QKeyEvent* key) {
  // Keypad arrows carry this modifier and still count; with Shift, Ctrl or Alt the key is left
  // alone.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

bool ArrowFocusGroup::isMember(const QWidget* widget) {
  return widget && widget->property(kIndexProperty).isValid();
}

void ArrowFocusGroup::add(QWidget* member, std::size_t index) {
  // Members may be added out of order; the gaps stay null until filled, and memberAt() returns
  // null for them.
  if (made_.size() <= index) made_.resize(index + 1);
  made_[index] = member;
  member->setProperty(kIndexProperty, QVariant::fromValue<qulonglong>(index));
  member->setFocusPolicy(index == current_ ? Qt::TabFocus : Qt::NoFocus);
  member->installEventFilter(this);
}

void ArrowFocusGroup::reset() {
  made_.clear();
  current_ = 0;
}

QWidget* ArrowFocusGroup::memberAt(std::size_t index) const {
  return index < made_.size() ? made_[index].data() : nullptr;
}

void ArrowFocusGroup::setCurrent(std::size_t index) {
  if (QWidget* old = memberAt(current_); old && index != current_) {
    old->setFocusPolicy(Qt::NoFocus);
  }
  current_ = index;
  if (QWidget* now = memberAt(index)) now->setFocusPolicy(Qt::TabFocus);
}

// In a grid of 3 columns and 8 members, Down from 4 reaches 7, but from 5 it would be 8, so it
// stays at 5. Left and Right run on across row ends.
std::size_t ArrowFocusGroup::target(int key, std::size_t from) const {
  const std::size_t count = members_.count ? members_.count() : made_.size();
  if (count == 0) return from;
  const std::size_t last = count - 1;
  const auto row = static_cast<std::size_t>(columns_);
  const bool grid = columns_ > 1;
  switch (key) {
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    case Qt::Key_Left:
      return from > 0 ? from - 1 : from;
    case Qt::Key_Right:
      return std::min(from + 1, last);
    case Qt::Key_Up:
      if (!grid) return from > 0 ? from - 1 : from;
      return from >= row ? from - row : from;
    case Qt::Key_Down:
      if (!grid) return std::min(from + 1, last);
      return from + row <= last ? from + row : from;
    default:
      return from;
  }
}

void ArrowFocusGroup::moveTo(std::size_t index) {
  QWidget* member = members_.reach ? members_.reach(index) : memberAt(index);
  // Without a member nothing changes, so the Tab stop stays where it was.
  if (!member) return;
  setCurrent(index);
  // A key moved it: the member shows its ring.
  member->setFocus(Qt::TabFocusReason);
}

bool ArrowFocusGroup::eventFilter(QObject* watched, QEvent* event) {
  auto* member = qobject_cast<QWidget*>(watched);
  if (!member) return false;
  const auto index = static_cast<std::size_t>(member->property(kIndexProperty).toULongLong());
  // Drops widgets forgotten by reset() or replaced at their index, whose filter is still
  // installed.
  if (memberAt(index) != member) return false;
  if (event->type() == QEvent::FocusIn) {
    setCurrent(index);
    if (members_.focused) members_.focused(member);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!takesKey(key)) return false;
  const std::size_t to = target(key->key(), index);
  if (to != index) {
    moveTo(to);
  } else if (KeyboardTap* tap = KeyboardTap::of(member)) {
    // Held where it was, the member still shows that the keys reached it.
    tap->keyReached();
  }
  // At either end the key stops here: the page beneath must not scroll instead.
  return true;
}

}  // namespace korvane
