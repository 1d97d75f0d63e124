// Modal dialogs: `showKModal` presents a view over a dimming barrier in the window's overlay
// host and gives a task of the value the dialog closes with. A barrier tap, Esc, or the
// destruction of the view or the host completes the task with none, so no awaiting coroutine
// hangs. Tab stays inside the dialog and the page beneath gets no input meanwhile. Every button
// of a dialog answers the keyboard (Tab with the focus ring, Enter and Space), however its view
// was built; the focus starts in the dialog's field, else on its safe choice (opened by the
// pointer, without the ring until the first Tab shows it there), and goes back where it was when
// the dialog closes.
#pragma once

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <coroutine>
#include <memory>
#include <optional>

namespace korvane {

class OverlayHost;

struct ModalOptions {
  bool barrierDismissible = true;  // a barrier tap or Esc closes the dialog with none
};

namespace detail {

// Lives in the awaiting coroutine's frame; resumes it from the event loop once the dialog has
// closed (never from inside a destructor). When the frame goes first, the queued resume dies
// with this object.
class ModalWaiter : public QObject {
 public:
  void complete();
  bool done() const { return done_; }
  void setHandle(std::coroutine_handle<> h) { handle_ = h; }

 private:
  std::coroutine_handle<> handle_;
  bool done_ = false;
};

struct ModalAwait {
  ModalWaiter* waiter;
  bool await_ready() const noexcept { return waiter->done(); }
  void await_suspend(std::coroutine_handle<> h) noexcept { waiter->setHandle(h); }
  void await_resume() const noexcept {}
};

}  // namespace detail

// One presented dialog: the barrier over the whole root and the view ("card") centred on it.
class ModalRoute : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTransitionMs = 180;
  static constexpr int kInsetMs = 200;
  static constexpr double kSideMargin = 20;       // logical pixels left and right of the card
  static constexpr double kKeyboardShare = 0.45;  // of the keyboard's height, kept free below

  // Presents an empty route in the host of `context`'s window; nullptr when there is none.
  static ModalRoute* push(QWidget* context, ModalOptions options);
  // Marks the answer of a dialog that changes nothing (its Cancel): with no field to type in,
  // the focus starts there when the dialog opens.
  static void markSafeChoice(QWidget* control);
  static bool isSafeChoice(const QWidget* control);
  ~ModalRoute() override;

  // Takes the view and runs the entrance.
  void setCard(QWidget* card);
  QWidget* card() const { return card_; }

  // Closes the dialog: the task completes, the exit runs and the route deletes itself.
  void pop();
  bool isClosing() const { return closing_; }
  bool barrierDismissible() const { return options_.barrierDismissible; }
  // A dialog whose work must not be cut off turns dismissal (barrier tap, Esc) off while the
  // work runs, and on again afterwards.
  void setBarrierDismissible(bool dismissible) { options_.barrierDismissible = dismissible; }
  void setWaiter(detail::ModalWaiter* waiter);

  // The transition: progress 0 (away) to 1 (shown); opacity follows it linearly and the scale
  // runs 0.9 → 1.0 along an overshooting curve.
  double progress() const { return progress_; }
  double cardOpacity() const { return progress_; }
  double cardScale() const;
  QVariantAnimation* transition() const { return transition_; }

  // Where the card stands (route coordinates), and the bottom inset kept for the keyboard.
  QRectF cardRect() const { return cardRect_; }
  // A dialog opened over this one (a question it asks) covers it: its card is hidden and only
  // this route's barrier dims the page, until the one above closes.
  bool isCovered() const { return covered_; }
  double bottomInset() const { return inset_; }

 signals:
  void closing();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ModalBarrier;
  ModalRoute(OverlayHost* host, ModalOptions options);
  void layoutCard();
  void setProgress(double p);
  void runTransition(double to);
  void finishEntrance();
  // Gives the card's buttons the keyboard; those added later get it at the next Tab.
  void adoptControls();
  bool isTabStop(const QWidget* w) const;
  void focusFirst(bool byKeyboard);
  void focusWithin(QWidget* w, Qt::FocusReason reason);
  void holdLostFocus(QWidget* old, QWidget* now);
  void barrierTapped();
  void followKeyboard(double keyboardHeight);
  void complete();
  void setCovered(bool covered);
  // The barrier dims the page only where no open dialog beneath already does.
  bool dimsPage() const;

  QPointer<OverlayHost> host_;
  ModalOptions options_;
  QWidget* barrier_ = nullptr;
  QPointer<QWidget> card_;
  QPointer<detail::ModalWaiter> waiter_;
  QPointer<QVariantAnimation> transition_;
  QPointer<QVariantAnimation> insetAnimation_;
  QPointer<QWidget> previousFocus_;
  // The control the pointer asked from, which takes no focus from a click: it gets it on close.
  QPointer<QWidget> askedFrom_;
  QPointer<ModalRoute> below_;  // the open dialog this one covers, if any
  QPixmap snapshot_;            // the card while the transition runs
  QRectF cardRect_;
  double progress_ = 0;
  double inset_ = 0;
  bool closing_ = false;
  bool covered_ = false;
  bool entered_ = false;  // the entrance has finished
  // The dialog was asked from a control showing its keyboard ring, or Tab has moved its focus.
  bool keyboardUsed_ = false;
};

// What a dialog's view receives: it closes the dialog with a value, or dismisses it.
template <typename T>
class ModalContext {
 public:
  ModalContext(ModalRoute* route, std::shared_ptr<std::optional<T>> result)
      : route_(route), result_(std::move(result)) {}

  // Closes with `value`; the first close wins.
  void close(T value) const {
    if (!route_ || route_->isClosing()) return;
    *result_ = std::move(value);
    route_->pop();
  }
  void dismiss() const {
    if (route_) route_->pop();
  }
  bool isOpen() const { return route_ && !route_->isClosing(); }
  // The dialog's own context: a parent for nested dialogs, popups and toasts.
  QWidget* widget() const { return route_; }
  ModalRoute* route() const { return route_; }

 private:
  QPointer<ModalRoute> route_;
  std::shared_ptr<std::optional<T>> result_;
};

// Presents the view that `builder` (QWidget*(ModalContext<T>)) makes as a modal dialog over the
// window of `context`. The dialog is up when this returns; the task completes once it closes.
template <typename T, typename Builder>
QCoro::Task<std::optional<T>> showKModal(QWidget* context, Builder builder,
                                         ModalOptions options = {}) {
  auto result = std::make_shared<std::optional<T>>();
  detail::ModalWaiter waiter;
  ModalRoute* route = ModalRoute::push(context, options);
  if (!route) co_return std::nullopt;
  route->setWaiter(&waiter);
  route->setCard(builder(ModalContext<T>(route, result)));
  co_await detail::ModalAwait{&waiter};
  co_return std::move(*result);
}

}  // namespace korvane
