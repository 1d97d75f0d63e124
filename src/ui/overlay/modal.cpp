#include "ui/overlay/modal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

#include "core/log.h"
#include "ui/kit/animation.h"
#include "ui/kit/last_press.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {
constexpr anim::CubicBezier kScaleCurve{0.34, 1.56, 0.64, 1.0};
constexpr double kStartScale = 0.9;
constexpr char kSafeChoiceProperty[] = "korvane_modal_safe_choice";

// A field the dialog's user types in: it takes the focus first, as before any button.
bool isModalTextEntry(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// The card as it looks, on a transparent ground so rounded corners stay round while it scales.
QPixmap snapshotOf(QWidget* card) {
  card->ensurePolished();
  const qreal dpr = card->devicePixelRatioF();
  QPixmap pixmap(card->size() * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  card->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
  return pixmap;
}
}  // namespace

void detail::ModalWaiter::complete() {
  if (done_) return;
  done_ = true;
  if (!handle_) return;  // not awaited yet: the await finds it done
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (auto h = std::exchange(handle_, {})) h.resume();
      },
      Qt::QueuedConnection);
}

// The dimming barrier: takes every pointer event outside the card, closes the dialog on a tap
// when allowed, and draws the card's snapshot while the transition runs.
class ModalBarrier : public QWidget {
 public:
  explicit ModalBarrier(ModalRoute* route) : QWidget(route), route_(route) {
    setObjectName("modal_barrier");
    setAccessibleName("Dismiss");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (route_->dimsPage()) {
      p.fillRect(rect(), tokens::withOpacity(tokens::kModalBarrier, route_->progress_));
    }
    if (route_->snapshot_.isNull() || route_->covered_) return;
    const QRectF card = route_->cardRect_;
    const double scale = route_->cardScale();
    p.setOpacity(std::clamp(route_->progress_, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.width() / 2, -card.height() / 2);
    p.drawPixmap(QRectF(QPointF(0, 0), card.size()), route_->snapshot_,
                 QRectF(route_->snapshot_.rect()));
  }
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = true;
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (pressed_ && rect().contains(e->position().toPoint())) route_->barrierTapped();
    pressed_ = false;
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }

 private:
  ModalRoute* route_;
  bool pressed_ = false;
};

ModalRoute* ModalRoute::push(QWidget* context, ModalOptions options) {
  OverlayHost* host = OverlayHost::of(context);
  if (!host) {
    logLine("modal", "no overlay host above the context; the dialog is not shown");
    return nullptr;
  }
  return new ModalRoute(host, options);
}

ModalRoute::ModalRoute(OverlayHost* host, ModalOptions options)
    : QWidget(host->root()), host_(host), options_(options) {
  setObjectName("modal_route");
  // Not by click: a press on a button of the card must leave the focus in the card's field.
  setFocusPolicy(Qt::TabFocus);
  barrier_ = new ModalBarrier(this);
  // Asked from a control the keyboard had reached (its ring showing), or by a key in a field
  // (Enter), the dialog shows the ring on its first button too; asked by the pointer, it shows
  // none until a key moves the focus.
  QWidget* focus = QApplication::focusWidget();
  const KeyboardTap* askedFrom = KeyboardTap::of(focus);
  keyboardUsed_ = (askedFrom && askedFrom->ringShown()) || LastPress::wasKeyAt(focus);
  previousFocus_ = OverlayHost::settledFocus();
  if (!keyboardUsed_ && previousFocus_ == focus) askedFrom_ = LastPress::tappedTarget();
  connect(qApp, &QApplication::focusChanged, this, &ModalRoute::holdLostFocus);
  for (ModalRoute* open : host->modals()) {
    if (!open->isClosing()) below_ = open;
  }
  // Seen through a second barrier, the dialog beneath stood as a grey ghost around this one.
  if (below_) below_->setCovered(true);
  host->addLayer(this);
  connect(host, &OverlayHost::keyboardHeightChanged, this, &ModalRoute::followKeyboard);
  inset_ = host->keyboardHeight() * kKeyboardShare;
  show();
  setFocus(Qt::OtherFocusReason);
}

void ModalRoute::markSafeChoice(QWidget* control) {
  if (control) control->setProperty(kSafeChoiceProperty, true);
}

bool ModalRoute::isSafeChoice(const QWidget* control) {
  return control && control->property(kSafeChoiceProperty).toBool();
}

ModalRoute::~ModalRoute() {
  // The card's widgets die after this body has run: their focus must not come back here.
  disconnect(qApp, nullptr, this, nullptr);
  if (below_ && !closing_) below_->setCovered(false);
  // The card dies with this route; its destruction must not call back into a half-gone route.
  if (card_) {
    disconnect(card_, nullptr, this, nullptr);
    card_->removeEventFilter(this);
  }
  complete();
}

void ModalRoute::complete() {
  if (waiter_) waiter_->complete();
}

void ModalRoute::setWaiter(detail::ModalWaiter* waiter) {
  waiter_ = waiter;
  if (closing_) complete();
}

double ModalRoute::cardScale() const {
  return kStartScale + (1.0 - kStartScale) * kScaleCurve.valueAt(progress_);
}

void ModalRoute::setCard(QWidget* card) {
  if (!card) {
    pop();
    return;
  }
  card_ = card;
  card->setParent(this);
  // Built apart: its inner widgets take the window's zoom too, though only the card was moved.
  UiScale::refresh(card);
  card->installEventFilter(this);
  adoptControls();
  connect(card, &QObject::destroyed, this, [this] {
    snapshot_ = QPixmap();
    pop();
  });
  layoutCard();
  if (closing_) return;
  card->hide();
  runTransition(1.0);
}

void ModalRoute::setProgress(double p) {
  progress_ = p;
  barrier_->update();
}

void ModalRoute::runTransition(double to) {
  if (transition_) transition_->stop();
  const double from = progress_;
  const int ms = static_cast<int>(kTransitionMs * std::abs(to - from));
  if (card_ && anim::scaledDuration(ms) > 0) {
    snapshot_ = snapshotOf(card_);
    card_->hide();
  }
  const bool entering = to > from;
  transition_ = anim::animate(
      this, from, to, ms, QEasingCurve(QEasingCurve::Linear), [this](double v) { setProgress(v); },
      [this, entering] {
        snapshot_ = QPixmap();
        barrier_->update();
        if (entering) {
          finishEntrance();
        } else {
          hide();
          deleteLater();
        }
      });
}

void ModalRoute::finishEntrance() {
  entered_ = true;
  if (!card_ || closing_ || covered_) return;
  card_->show();
  focusFirst(keyboardUsed_);
}

void ModalRoute::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  if (card_ && entered_ && !closing_) card_->setVisible(!covered);
  barrier_->update();
}

bool ModalRoute::dimsPage() const { return !below_ || below_->isClosing(); }

void ModalRoute::adoptControls() {
  if (!card_) return;
  for (QAbstractButton* button : card_->findChildren<QAbstractButton*>()) {
    // A field's own buttons (a line edit's clear action) stay the field's.
    if (isModalTextEntry(button->parentWidget())) continue;
    if (!KeyboardTap::of(button)) KeyboardTap::attach(button);
  }
}

bool ModalRoute::isTabStop(const QWidget* w) const {
  // A scroll area is no stop of its own: it scrolls to the control that the focus reaches.
  return card_ && card_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
         w->isVisibleTo(this) && !qobject_cast<const QAbstractScrollArea*>(w);
}

void ModalRoute::focusFirst(bool byKeyboard) {
  if (!card_) return;
  adoptControls();
  QWidget* field = nullptr;
  QWidget* safe = nullptr;
  QWidget* first = nullptr;
  for (QWidget* w = card_->nextInFocusChain(); w && w != card_; w = w->nextInFocusChain()) {
    if (!isTabStop(w)) continue;
    if (!first) first = w;
    if (!field && isModalTextEntry(w)) field = w;
    if (!safe && isSafeChoice(w)) safe = w;
  }
  if (field) {
    focusWithin(field, Qt::TabFocusReason);
  } else if (QWidget* start = safe ? safe : first) {
    // Opened by the pointer, the focus waits there without the ring, as a click leaves it.
    focusWithin(start, byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
  } else {
    setFocus(Qt::OtherFocusReason);
  }
}

void ModalRoute::focusWithin(QWidget* w, Qt::FocusReason reason) {
  w->setFocus(reason);
  for (QWidget* p = w->parentWidget(); p && p != this; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(w);
  }
}

void ModalRoute::holdLostFocus(QWidget* old, QWidget* now) {
  // A press on the card takes the focus from its field. The dialog keeps it, or Tab would go
  // round the window's controls beneath the barrier. Leaving the window is no such loss.
  if (now || !old || closing_ || covered_ || !isAncestorOf(old)) return;
  if (!isActiveWindow()) return;
  setFocus(Qt::OtherFocusReason);
  // A control that went away with the focus (its row rebuilt) hands it on to the dialog's first
  // stop; a press on the card leaves it with the dialog itself.
  QMetaObject::invokeMethod(
      this,
      [this, lost = QPointer<QWidget>(old)] {
        if (!lost && hasFocus() && card_ && !closing_ && !covered_) focusFirst(keyboardUsed_);
      },
      Qt::QueuedConnection);
}

void ModalRoute::pop() {
  if (closing_) return;
  closing_ = true;
  // The dialog beneath comes back first: the focus returns into it.
  if (below_) below_->setCovered(false);
  emit closing();
  complete();
  QWidget* answeredAt = QApplication::focusWidget();
  const KeyboardTap* answeredTap = KeyboardTap::of(answeredAt);
  const bool byKeyboard = answeredTap && answeredTap->ringShown();
  if (askedFrom_ && askedFrom_->isVisible() && askedFrom_->isEnabled()) {
    // Closed by a key (Esc, or Space on an answer), the focus goes back with its ring.
    const bool byKey = LastPress::wasKeyAt(answeredAt);
    askedFrom_->setFocus(byKey ? Qt::TabFocusReason : Qt::MouseFocusReason);
  } else if (previousFocus_ && previousFocus_->isVisible()) {
    // Back with the look it had: its ring shows again only if the keyboard had brought it there.
    previousFocus_->setFocus(Qt::PopupFocusReason);
  } else if (below_ && !below_->isClosing()) {
    // The control that asked went while the question was open (its row was rebuilt).
    below_->focusFirst(byKeyboard);
  }
  if (card_) {
    runTransition(0.0);
  } else {
    hide();
    deleteLater();
  }
}

void ModalRoute::barrierTapped() {
  if (options_.barrierDismissible) pop();
}

void ModalRoute::followKeyboard(double keyboardHeight) {
  if (insetAnimation_) insetAnimation_->stop();
  insetAnimation_ = anim::animate(this, inset_, keyboardHeight * kKeyboardShare, kInsetMs,
                                  anim::kEaseOut.toEasingCurve(), [this](double v) {
                                    inset_ = v;
                                    layoutCard();
                                  });
}

void ModalRoute::layoutCard() {
  barrier_->setGeometry(rect());
  if (!card_) return;
  const double s = UiScale::of(this);
  const double availableWidth = std::max(0.0, width() - 2 * kSideMargin * s);
  const double availableHeight = std::max(0.0, height() - inset_);
  // The card's preferred size within its own limits, then within the free space.
  const QSize hint = preferredSize(card_);
  double w = hint.isValid() ? std::min<double>(hint.width(), availableWidth) : availableWidth;
  double h =
      card_->hasHeightForWidth() ? card_->heightForWidth(static_cast<int>(w)) : hint.height();
  h = std::min(std::max(h, 0.0), availableHeight);
  cardRect_ = QRectF((width() - w) / 2, (availableHeight - h) / 2, w, h);
  card_->setGeometry(cardRect_.toRect());
  barrier_->update();
}

bool ModalRoute::event(QEvent* event) {
  // Shortcuts of the page beneath stay silent while the dialog is up.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void ModalRoute::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutCard();
}

void ModalRoute::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (options_.barrierDismissible) pop();
    event->accept();
    return;
  }
  event->accept();  // nothing reaches the page beneath
}

bool ModalRoute::focusNextPrevChild(bool next) {
  if (!card_) return true;
  adoptControls();
  QWidget* current = QApplication::focusWidget();
  // Opened by the pointer, the dialog put its focus on its first stop without the ring. The
  // first Tab shows it there rather than passing on: Tab then Enter answers as Enter alone.
  const bool firstKey = !std::exchange(keyboardUsed_, true);
  KeyboardTap* waiting = next && firstKey && current && card_->isAncestorOf(current)
                             ? KeyboardTap::of(current)
                             : nullptr;
  if (waiting && !waiting->ringShown()) {
    waiting->keyReached();
    return true;
  }
  if (!current || !isAncestorOf(current)) current = card_;
  QWidget* w = current;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w && isTabStop(w)) {
      focusWithin(w, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      // Back round to the stop that has the focus: no focus event tells it a key came.
      if (KeyboardTap* tap = w == current ? KeyboardTap::of(w) : nullptr) tap->keyReached();
      return true;
    }
  } while (w && w != current);
  return true;
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && event->type() == QEvent::LayoutRequest) layoutCard();
  return QWidget::eventFilter(watched, event);
}

}  // namespace korvane
