// The in-window overlay layer over a root widget: modal dialogs, anchored popups, toasts and
// pointer-transparent overlays. Everything it shows is a child of the root, so the interface
// zoom applies to it and tests find it; nothing opens a native pop-up window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "core/timer_source.h"

namespace korvane {

class ModalRoute;

// The size a widget asks for within its own minimum and maximum (a plain widget without a
// layout has no size hint, only the limits it was given).
QSize preferredSize(const QWidget* widget);

struct PopupOptions {
  double gap = 4;  // logical pixels between the anchor and the popup
  // When set, closing the popup (an outside tap, Esc, closePopup) runs this instead of removing
  // it at once: the popup plays its exit and calls `remove` when done. Meanwhile it counts as
  // closed and taps pass through to the page beneath.
  std::function<void(std::function<void()> remove)> exit;
};

class OverlayHost : public QObject {
  Q_OBJECT

 public:
  // Attaches to `root` (which owns the host) and follows its size.
  explicit OverlayHost(QWidget* root);
  ~OverlayHost() override;

  // The host of the nearest ancestor of `widget` (itself included) that has one.
  static OverlayHost* of(const QWidget* widget);

  QWidget* root() const { return root_; }

  // Modals, oldest first; a modal counts as open until it starts closing.
  bool modalOpen() const;
  std::vector<ModalRoute*> modals() const;

  // Shows `popup` (the host takes it) under `anchor`, or above it where there is no room below.
  // It is kept wholly inside the root, 8 logical pixels from its edges where it fits, also when
  // its owner moves or resizes it later: shifted back from the edge it crosses, or flipped to
  // the anchor's other side where that has the room. A tap outside it closes it and reaches
  // nothing else; so does Esc.
  void showPopup(QWidget* popup, const QWidget* anchor, PopupOptions options = {});
  void closePopup(QWidget* popup);
  QWidget* popup() const;  // the topmost open popup (not one playing its exit), or nullptr
  // Where the focus is to go back to after something opened now closes: the focus widget, or,
  // while that lies in a popup playing its exit, what held the focus before the popup opened.
  static QWidget* settledFocus();

  // Shows `toast` (the host takes it) at the bottom, 16 logical pixels from the edges, for
  // `duration`; a new toast replaces the shown one at once. The toast's contents margins are
  // room for what it draws around its card (a shadow): the contents rect keeps the 16 pixels.
  void showToast(QWidget* toast, std::chrono::milliseconds duration = std::chrono::seconds(4));
  void hideToast();
  QWidget* toast() const { return toast_; }

  // The source of the toasts' display timers (the system's unless set; tests set a fake). It
  // must outlive the host.
  void setTimerSource(TimerSource& timers) { timers_ = &timers; }

  // A layer over everything that lets the pointer through (tooltips, bubbles, drag images);
  // widgets added to it are placed in root coordinates by their owner and shifted, as popups
  // are, to lie wholly inside the root.
  void addOverlay(QWidget* overlay);
  QWidget* overlayLayer();

  // The on-screen keyboard's height in root pixels. Production follows QInputMethod; tests set
  // it directly.
  double keyboardHeight() const { return keyboardHeight_; }
  void setKeyboardHeight(double height);

  // Used by ModalRoute: layer bookkeeping.
  void addLayer(QWidget* layer);

 signals:
  void keyboardHeightChanged(double height);
  void popupClosed(QWidget* popup);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restack();
  void layoutLayer(QWidget* layer);
  void placeToast();
  void readKeyboard();
  void keepInside(QWidget* widget);

  QWidget* root_;
  std::vector<QPointer<QWidget>> layers_;  // modal routes and popup catchers, opening order
  QPointer<QWidget> toast_;
  TimerSource* timers_ = &TimerSource::system();
  TimerHandle toastTimer_;
  QPointer<QWidget> overlayLayer_;
  double keyboardHeight_ = 0;
  bool restacking_ = false;
  bool placing_ = false;
};

}  // namespace korvane
