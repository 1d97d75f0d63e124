#include "ui/overlay/overlay_tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/shell_theme.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kTipRadius = 6;
constexpr double kTipPadX = 8;
constexpr double kTipPadY = 5;
constexpr double kTipMaxTextWidth = 320;  // longer texts wrap
constexpr double kTipBelowPointer = 20;   // clear of the arrow cursor's tip
constexpr double kTipAbovePointer = 4;
constexpr double kTipBesideList = 6;
constexpr char kBesideList[] = "korvane_tip_beside_list";

// A rounded card in the theme's tooltip colours; its contents margins hold the shadow's reach
// and the padding, so the label's own text drawing lands inside the card.
class TooltipBubbleLabel : public QLabel {
 public:
  TooltipBubbleLabel() {
    setObjectName("overlay_tooltip");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ShellTheme::palette().color(QPalette::ToolTipText));
    setPalette(p);
  }

  // Sizes the card for `text` at the scale of the layer it lies in.
  void fit(const QString& text) {
    const double scale = UiScale::of(this);
    setFont(UiScale::font(this, tokens::kBodySmall));
    bleed_ = AppShellTheme::shadowSm().reach(scale);
    const QMargins bleed(qCeil(bleed_.left()), qCeil(bleed_.top()), qCeil(bleed_.right()),
                         qCeil(bleed_.bottom()));
    const QMargins pad = UiScale::margins(this, {kTipPadX, kTipPadY, kTipPadX, kTipPadY});
    setContentsMargins(bleed + pad);
    setText(text);
    const QFontMetrics fm(font());
    // One spare pixel: the label lays text out with its own engine and must not wrap again.
    const QRect lines = fm.boundingRect(QRect(0, 0, UiScale::px(this, kTipMaxTextWidth), 1 << 20),
                                        Qt::TextWordWrap, text);
    const QMargins m = contentsMargins();
    setFixedSize(lines.width() + 1 + m.left() + m.right(), lines.height() + m.top() + m.bottom());
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const double scale = UiScale::of(this);
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(
        qCeil(bleed_.left()), qCeil(bleed_.top()), qCeil(bleed_.right()), qCeil(bleed_.bottom())));
    const double radius = kTipRadius * scale;
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      paintBoxShadow(p, card, kTipRadius, AppShellTheme::shadowSm(), scale);
      const double border = scale;
      const double inset = border / 2;
      p.setPen(QPen(tokens::color(tokens::kLine), border));
      p.setBrush(ShellTheme::palette().color(QPalette::ToolTipBase));
      p.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), radius - inset,
                        radius - inset);
    }
    QLabel::paintEvent(e);
  }

 private:
  QMarginsF bleed_;
};

bool endsTooltip(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::ApplicationDeactivate:
      return true;
    default:
      return false;
  }
}

}  // namespace

OverlayTooltip::OverlayTooltip(QObject* parent) : QObject(parent) {
  setObjectName("overlay_tooltip_filter");
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

OverlayTooltip::~OverlayTooltip() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  hide();
}

void OverlayTooltip::ensureInstalled() {
  auto* app = QCoreApplication::instance();
  if (!app || app->findChild<OverlayTooltip*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new OverlayTooltip(app);
}

void OverlayTooltip::showBesideList(QWidget* item) { item->setProperty(kBesideList, true); }

QPoint OverlayTooltip::besideList(const QWidget* root, const QWidget* list, const QWidget* item,
                                  QSize bubble) {
  const QRect box(list->mapTo(root, QPoint(0, 0)), list->size());
  const int gap = UiScale::px(root, kTipBesideList);
  const int top = std::clamp(item->mapTo(root, QPoint(0, 0)).y(), 0,
                             std::max(0, root->height() - bubble.height()));
  // To the right of the list, else to its left, else above it, else below it.
  if (box.right() + 1 + gap + bubble.width() <= root->width()) {
    return {box.right() + 1 + gap, top};
  }
  if (box.left() - gap - bubble.width() >= 0) return {box.left() - gap - bubble.width(), top};
  if (box.top() - gap - bubble.height() >= 0)
    return {box.left(), box.top() - gap - bubble.height()};
  return {box.left(), box.bottom() + 1 + gap};
}

void OverlayTooltip::hide() {
  disconnect(targetGone_);
  target_ = nullptr;
  if (!bubble_) return;
  QLabel* old = bubble_;
  bubble_ = nullptr;
  old->hide();
  old->deleteLater();
}

bool OverlayTooltip::showFor(QWidget* widget, QPoint globalPos) {
  OverlayHost* host = OverlayHost::of(widget);
  if (!host) return false;
  hide();
  target_ = widget;
  // A widget that goes away takes its tooltip with it.
  targetGone_ = connect(widget, &QObject::destroyed, this, &OverlayTooltip::hide);
  auto* bubble = new TooltipBubbleLabel;
  bubble_ = bubble;
  QWidget* root = host->root();
  bubble->setParent(host->overlayLayer());
  bubble->fit(widget->toolTip());
  const QWidget* list = widget->property(kBesideList).toBool() ? widget->parentWidget() : nullptr;
  if (list) {
    bubble->move(besideList(root, list, widget, bubble->size()));
  } else {
    // Below the pointer, or above it where the window has no room below; the host keeps it
    // inside the window sideways.
    const QPoint at = root->mapFromGlobal(globalPos);
    const int h = bubble->height();
    int y = at.y() + UiScale::px(root, kTipBelowPointer);
    if (y + h > root->height()) y = at.y() - UiScale::px(root, kTipAbovePointer) - h;
    bubble->move(at.x(), y);
  }
  host->addOverlay(bubble);
  bubble->raise();
  return true;
}

bool OverlayTooltip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::ToolTip && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    // A widget without a text lets the event go on to its parent, as Qt does.
    if (widget->toolTip().isEmpty()) return false;
    if (!showFor(widget, static_cast<QHelpEvent*>(event)->globalPos())) return false;
    event->accept();
    return true;  // the native tooltip stays shut
  }
  if (!bubble_) return false;
  // A resized window lays its pages out again: the widget may no longer lie under the bubble.
  const bool targetGone = watched == target_ && (type == QEvent::Leave || type == QEvent::Hide ||
                                                 type == QEvent::Move || type == QEvent::Resize);
  const bool windowResized =
      type == QEvent::Resize && target_ && watched == static_cast<QObject*>(target_->window());
  if (endsTooltip(type) || targetGone || windowResized) hide();
  return false;
}

}  // namespace korvane
