// Answering a dialog by keyboard alone, as a person without a mouse would: where its focus
// starts, one lap of Tab and Shift+Tab round it, an answer given with Enter or Space, Esc, and
// where the focus goes once it has closed.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace korvane::testing {

struct ModalByKeyboard {
  const char* name;
  // Opens the dialog over the window of `opener`; completes with its answer as text.
  std::function<QCoro::Task<QString>(QWidget* opener)> open;
  QString first;      // the control the focus starts on
  QString answerKey;  // the control answered with
  int key;            // Qt::Key_Return or Qt::Key_Space
  QString answer;     // what that answer gives
  QString dismissed;  // what Esc gives
  // Opened by the pointer: the control the first Tab rings (the start itself unless the focus
  // starts in a field), and what Enter there gives.
  QString firstTab;
  QString firstTabAnswer;
};

// Opens the dialog three times from a button on `window`'s page: by keyboard, answered with
// `key`; by keyboard, left with Esc; by the pointer, where the focus starts on `first` with no
// ring until the first Tab rings `firstTab`, and Enter answers there.
void checkModalByKeyboard(QWidget* window, const ModalByKeyboard& modal);

// Opened by the pointer: `opener` (a button with a keyboard tap) is clicked, and the dialog that
// `open` then shows from it starts on `start` (when named) with no ring; one Tab rings
// `firstTab`, and Enter is pressed there. The caller sees what it did.
void openByPointerTabAndEnter(QWidget* opener, const std::function<void(QWidget* opener)>& open,
                              const QString& firstTab, const QString& start = {});

}  // namespace korvane::testing
