#include "ui/overlay/overlay_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"

namespace korvane {

namespace {

constexpr double kToastMargin = 16;

// Covers the root while a popup is open: a tap outside the popup closes it and goes no further.
class PopupCatcher : public QWidget {
 public:
  PopupCatcher(QWidget* root, OverlayHost* host) : QWidget(root), host_(host) {
    setObjectName("popup_catcher");
  }
  QPointer<QWidget> popup;
  std::function<void(std::function<void()>)> exit;
  bool closing = false;  // playing the popup's exit: no longer catching anything

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (popup) host_->closePopup(popup);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && popup) host_->closePopup(popup);
    e->accept();
  }

 private:
  OverlayHost* host_;
};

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
  addLayer(catcher);
  connect(popup, &QObject::destroyed, catcher, &QObject::deleteLater);

  const QSize size = preferredSize(popup);
  const QRect a(anchor->mapTo(root_, QPoint(0, 0)), anchor->size());
  const int gap = UiScale::px(root_, options.gap);
  int y = a.bottom() + 1 + gap;
  if (y + size.height() > root_->height() && a.top() - gap - size.height() >= 0) {
    y = a.top() - gap - size.height();
  }
  const int x = std::clamp(a.left(), 0, std::max(0, root_->width() - size.width()));
  popup->setGeometry(QRect(QPoint(x, y), size));
  catcher->show();
  popup->show();
  catcher->setFocus(Qt::PopupFocusReason);
}

void OverlayHost::closePopup(QWidget* popup) {
  if (!popup) return;
  auto* catcher = dynamic_cast<PopupCatcher*>(popup->parent());
  if (!catcher || catcher->closing) return;
  catcher->closing = true;
  emit popupClosed(popup);
  QPointer<QWidget> guard(catcher);
  auto remove = [guard] {
    if (!guard) return;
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
  if (watched == root_) {
    switch (event->type()) {
      case QEvent::Resize:
        for (const auto& layer : layers_) layoutLayer(layer);
        if (overlayLayer_) overlayLayer_->setGeometry(root_->rect());
        placeToast();
        break;
      case QEvent::ChildAdded:
        // A page added after the host must not cover its layers.
        if (!restacking_) restack();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace korvane
