#include "ui/overlay/overlay_host.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {

constexpr double kToastMargin = 16;
constexpr double kEdgeMargin = 8;  // popups and overlays keep this far from the window's edges

// A scroll area holding a list is no stop of its own: its rows are.
QWidget* popupTabStop(QWidget* popup) {
  for (QWidget* w : popup->findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(popup) &&
        !qobject_cast<QAbstractScrollArea*>(w)) {
      return w;
    }
  }
  return nullptr;
}

// Covers the root while a popup is open: a tap outside the popup closes it and goes no further.
class PopupCatcher : public QWidget {
 public:
  PopupCatcher(QWidget* root, OverlayHost* host) : QWidget(root), host_(host) {
    setObjectName("popup_catcher");
  }
  QPointer<QWidget> popup;
  QPointer<const QWidget> anchor;
  int gap = 0;  // root pixels between the anchor and the popup
  std::function<void(std::function<void()>)> exit;
  bool closing = false;           // playing the popup's exit: no longer catching anything
  QPointer<QWidget> returnFocus;  // what held the focus when the popup opened
  // Where the focus goes once the popup closes, and how: set on closing.
  QPointer<QWidget> back;
  Qt::FocusReason backReason = Qt::PopupFocusReason;

  // A focus left inside goes back where it belongs, or nowhere: handed on by Qt as the popup
  // hides, it would reach the next control of the window, whose page scrolls there.
  void settleFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return;
    if (back && back->isVisible() && !isAncestorOf(back)) {
      back->setFocus(backReason);
    } else {
      focus->clearFocus();
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (popup) host_->closePopup(popup);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && popup) host_->closePopup(popup);
    // A key a list takes, with the focus still on the catcher, goes to the popup's Tab stop,
    // which it moves at once.
    if (popup && !closing && ArrowFocusGroup::takesKey(e)) {
      if (QWidget* stop = popupTabStop(popup)) {
        stop->setFocus(Qt::TabFocusReason);
        QKeyEvent again(e->type(), e->key(), e->modifiers());
        QCoreApplication::sendEvent(stop, &again);
      }
    }
    e->accept();
  }
  // Tab leaves the popup, whether a control of it or the catcher holds the focus: it closes
  // without a choice and the focus goes on from the control that opened it, as Tab would from
  // there; Shift+Tab goes back to that control. Never to the page beneath the catcher. A closing
  // popup hands on no focus: Qt asks here too when it hides the focused row.
  bool focusNextPrevChild(bool next) override {
    if (closing) {
      settleFocus();
      return true;
    }
    QPointer<QWidget> opener = const_cast<QWidget*>(anchor.data());
    if (popup) host_->closePopup(popup);
    if (!opener || !opener->isVisible()) return true;
    opener->setFocus(next ? Qt::PopupFocusReason : Qt::BacktabFocusReason);
    if (next) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(opener, &tab);
    }
    return true;
  }

 private:
  OverlayHost* host_;
};

// `pos` moved so that `len` lies within `margin` of both ends of `total`; where it is too long for
// that, within `total` alone; where even that is too small, at 0.
int fitWithin(int pos, int len, int margin, int total) {
  if (len > total - 2 * margin) margin = 0;
  return std::max(0, std::clamp(pos, margin, std::max(margin, total - margin - len)));
}

}  // namespace

QSize preferredSize(const QWidget* widget) {
  return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

OverlayHost::OverlayHost(QWidget* root) : QObject(root), root_(root) {
  setObjectName("overlay_host");
  root->installEventFilter(this);
  if (auto* im = QGuiApplication::inputMethod()) {
    connect(im, &QInputMethod::keyboardRectangleChanged, this, &OverlayHost::readKeyboard);
  }
}

OverlayHost::~OverlayHost() = default;

OverlayHost* OverlayHost::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) {
      return host;
    }
  }
  return nullptr;
}

bool OverlayHost::modalOpen() const {
  const auto all = modals();
  return std::any_of(all.begin(), all.end(), [](ModalRoute* r) { return !r->isClosing(); });
}

std::vector<ModalRoute*> OverlayHost::modals() const {
  std::vector<ModalRoute*> out;
  for (const auto& layer : layers_) {
    if (auto* route = qobject_cast<ModalRoute*>(layer.data())) out.push_back(route);
  }
  return out;
}

void OverlayHost::addLayer(QWidget* layer) {
  std::erase_if(layers_, [](const QPointer<QWidget>& p) { return !p; });
  layers_.emplace_back(layer);
  layoutLayer(layer);
  restack();
}

void OverlayHost::layoutLayer(QWidget* layer) {
  if (layer) layer->setGeometry(root_->rect());
}

void OverlayHost::restack() {
  restacking_ = true;
  for (const auto& layer : layers_) {
    if (layer) layer->raise();
  }
  if (toast_) toast_->raise();
  if (overlayLayer_) overlayLayer_->raise();
  restacking_ = false;
}

void OverlayHost::showPopup(QWidget* popup, const QWidget* anchor, PopupOptions options) {
  auto* catcher = new PopupCatcher(root_, this);
  catcher->popup = popup;
  catcher->exit = std::move(options.exit);
  popup->setParent(catcher);
  // Built apart: its inner widgets take the window's scale before it is measured.
  UiScale::refresh(popup);
  addLayer(catcher);
  connect(popup, &QObject::destroyed, catcher, &QObject::deleteLater);

  catcher->anchor = anchor;
  catcher->gap = UiScale::px(root_, options.gap);
  const QRect a(anchor->mapTo(root_, QPoint(0, 0)), anchor->size());
  popup->setGeometry(QRect(QPoint(a.left(), a.bottom() + 1 + catcher->gap), preferredSize(popup)));
  // Wherever its owner moves it or however it grows later, it stays inside the window.
  popup->installEventFilter(this);
  keepInside(popup);
  catcher->returnFocus = QApplication::focusWidget();
  const KeyboardTap* opener = KeyboardTap::of(anchor);
  const bool byKey = opener && opener->ringShown();
  catcher->show();
  popup->show();
  catcher->setFocus(Qt::PopupFocusReason);
  // A list takes the first key, however it was opened: the focus starts on its Tab stop (the
  // current item), with the ring only where a key opened it.
  if (QWidget* stop = popupTabStop(popup); stop && ArrowFocusGroup::isMember(stop)) {
    stop->setFocus(byKey ? Qt::TabFocusReason : Qt::PopupFocusReason);
  }
}

QWidget* OverlayHost::settledFocus() {
  QWidget* focus = QApplication::focusWidget();
  for (QWidget* w = focus; w; w = w->parentWidget()) {
    if (auto* catcher = dynamic_cast<PopupCatcher*>(w)) {
      return catcher->closing ? catcher->returnFocus.data() : focus;
    }
  }
  return focus;
}

void OverlayHost::keepInside(QWidget* widget) {
  if (!widget || placing_) return;
  // Popups lie in catchers and overlays in the overlay layer, both covering the root.
  const QRect r = widget->geometry();
  const int margin = UiScale::px(root_, kEdgeMargin);
  const int bottom = root_->height() - margin;
  int y = r.top();
  const auto* catcher = dynamic_cast<const PopupCatcher*>(widget->parentWidget());
  if (const QWidget* anchor = catcher ? catcher->anchor.data() : nullptr) {
    // Flipped to the anchor's other side when it crosses an edge and that side has the room.
    const QRect a(anchor->mapTo(root_, QPoint(0, 0)), anchor->size());
    const int above = a.top() - catcher->gap - r.height();
    const int below = a.bottom() + 1 + catcher->gap;
    if (r.bottom() >= bottom && r.top() >= a.top() && above >= margin) {
      y = above;
    } else if (r.top() < margin && r.top() < a.top() && below + r.height() <= bottom) {
      y = below;
    }
  }
  const QPoint to(fitWithin(r.left(), r.width(), margin, root_->width()),
                  fitWithin(y, r.height(), margin, root_->height()));
  if (to == r.topLeft()) return;
  placing_ = true;
  widget->move(to);
  placing_ = false;
}

void OverlayHost::closePopup(QWidget* popup) {
  if (!popup) return;
  auto* catcher = dynamic_cast<PopupCatcher*>(popup->parent());
  if (!catcher || catcher->closing) return;
  catcher->closing = true;
  emit popupClosed(popup);
  QPointer<QWidget> guard(catcher);
  // Left from a row the keys had reached, even in a list the pointer opened, the keyboard goes
  // on from the control that opened it, with its ring; otherwise the focus goes back to where it
  // was. At once: a popup playing its exit takes no more keys.
  catcher->back = catcher->returnFocus;
  QWidget* focus = QApplication::focusWidget();
  const KeyboardTap* row = KeyboardTap::of(focus);
  auto* opener = const_cast<QWidget*>(catcher->anchor.data());
  if (row && row->ringShown() && popup->isAncestorOf(focus) && opener &&
      (opener->focusPolicy() & Qt::TabFocus)) {
    catcher->back = opener;
    catcher->backReason = Qt::TabFocusReason;
  }
  catcher->settleFocus();
  auto remove = [guard] {
    if (!guard) return;
    static_cast<PopupCatcher*>(guard.data())->settleFocus();
    guard->hide();
    guard->deleteLater();
  };
  if (!catcher->exit) return remove();
  catcher->setAttribute(Qt::WA_TransparentForMouseEvents);
  std::exchange(catcher->exit, {})(remove);
}

QWidget* OverlayHost::popup() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (auto* catcher = dynamic_cast<PopupCatcher*>(it->data())) {
      if (!catcher->isHidden() && !catcher->closing) return catcher->popup;
    }
  }
  return nullptr;
}

void OverlayHost::showToast(QWidget* toast, std::chrono::milliseconds duration) {
  hideToast();
  toast_ = toast;
  toast->setParent(root_);
  placeToast();
  restack();
  toast->show();
  toastTimer_ = timers_->singleShot(int(duration.count()), [this] { hideToast(); });
}

void OverlayHost::hideToast() {
  toastTimer_.cancel();
  if (!toast_) return;
  QWidget* old = toast_;
  toast_ = nullptr;
  old->hide();
  old->deleteLater();
}

void OverlayHost::placeToast() {
  if (!toast_) return;
  const int margin = UiScale::px(root_, kToastMargin);
  const QMargins bleed = toast_->contentsMargins();
  const int width = std::max(0, root_->width() - 2 * margin) + bleed.left() + bleed.right();
  const int height =
      toast_->hasHeightForWidth() ? toast_->heightForWidth(width) : preferredSize(toast_).height();
  toast_->setGeometry(margin - bleed.left(), root_->height() - margin - height + bleed.bottom(),
                      width, height);
}

QWidget* OverlayHost::overlayLayer() {
  if (!overlayLayer_) {
    overlayLayer_ = new QWidget(root_);
    overlayLayer_->setObjectName("overlay_layer");
    overlayLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlayLayer_->setGeometry(root_->rect());
    overlayLayer_->show();
    restack();
  }
  return overlayLayer_;
}

void OverlayHost::addOverlay(QWidget* overlay) {
  overlay->setParent(overlayLayer());
  overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
  overlay->installEventFilter(this);
  keepInside(overlay);
  overlay->show();
}

void OverlayHost::setKeyboardHeight(double height) {
  if (height == keyboardHeight_) return;
  keyboardHeight_ = height;
  emit keyboardHeightChanged(height);
}

void OverlayHost::readKeyboard() {
  const auto* im = QGuiApplication::inputMethod();
  setKeyboardHeight(im && im->isVisible() ? im->keyboardRectangle().height() : 0.0);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != root_) {
    // A popup or an overlay moved or resized by its owner.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      keepInside(qobject_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::Resize:
      for (const auto& layer : layers_) {
        layoutLayer(layer);
        if (auto* catcher = dynamic_cast<PopupCatcher*>(layer.data())) keepInside(catcher->popup);
      }
      if (overlayLayer_) {
        overlayLayer_->setGeometry(root_->rect());
        for (QWidget* overlay :
             overlayLayer_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
          keepInside(overlay);
        }
      }
      placeToast();
      break;
    case QEvent::ChildAdded:
      // A page added after the host must not cover its layers.
      if (!restacking_) restack();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace korvane
