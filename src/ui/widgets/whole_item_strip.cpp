#include "ui/widgets/whole_item_strip.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

// How far a touchpad's sideways swipe goes for one item, as a notch of a mouse wheel does.
constexpr double kSwipePerItem = 24;
constexpr int kNotch = 120;
constexpr double kChevronHalf = 4;    // logical half height of the chevron
constexpr double kChevronStroke = 2;  // logical

// A chevron pointing to the end it stands at; a click on it pages the strip that way.
class StripCue : public QWidget {
 public:
  StripCue(QWidget* parent, int direction, std::function<void()> onClick)
      : QWidget(parent), direction_(direction), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = UiScale::pxF(this, kChevronHalf);
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    const double tip = half * direction_ / 2;
    QPainterPath chevron;
    chevron.moveTo(cx - tip, cy - half);
    chevron.lineTo(cx + tip, cy);
    chevron.lineTo(cx - tip, cy + half);
    QPen pen(QColor::fromRgba(tokens::kMutedTextStrong), UiScale::pxF(this, kChevronStroke));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(chevron);
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (!std::exchange(pressed_, false) || !rect().contains(event->position().toPoint())) return;
    onClick_();
  }

 private:
  int direction_;
  std::function<void()> onClick_;
  bool pressed_ = false;
};

}  // namespace

WholeItemStrip::WholeItemStrip(const char* key, QWidget* parent) : QScrollArea(parent) {
  setObjectName(key);
  setFrameShape(QFrame::NoFrame);
  // Its buttons take the keyboard; a click on one leaves the focus where it was.
  setFocusPolicy(Qt::NoFocus);
  // The toolbar is too low for a bar.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // Its height is the bar's: a scroll area's own minimum makes room for bars it never shows.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  startCue_ = new StripCue(this, -1, [this] { page(-1); });
  startCue_->setObjectName("strip_cue_start");
  endCue_ = new StripCue(this, 1, [this] { page(1); });
  endCue_->setObjectName("strip_cue_end");
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { settle(); });
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { followCues(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { followCues(); });
}

QSize WholeItemStrip::sizeHint() const {
  return {widget() ? widget()->sizeHint().width() : 0, QScrollArea::sizeHint().height()};
}

void WholeItemStrip::followCues() {
  if (widget() != watchedContent_) {
    if (watchedContent_) watchedContent_->removeEventFilter(this);
    watchedContent_ = widget();
    if (watchedContent_) watchedContent_->installEventFilter(this);
  }
  // Decided on the strip's whole width, as QScrollArea sizes a resizable widget (by its
  // smallest size), so that the margins never undo their own reason.
  const QWidget* content = widget();
  const bool overflows =
      content && std::max(content->minimumSizeHint().width(), content->minimumWidth()) > width();
  const int margin = overflows ? UiScale::px(this, kCueWidth) : 0;
  if (margin != cueMargin_) {
    cueMargin_ = margin;
    settle();
  }
  const QScrollBar* bar = horizontalScrollBar();
  startCue_->setGeometry(0, 0, margin, height());
  // At the strip's own end, however short of it what the strip shows ends: it stays under the
  // pointer from one press to the next.
  endCue_->setGeometry(width() - margin, 0, margin, height());
  startCue_->setVisible(margin > 0 && bar->value() > bar->minimum());
  endCue_->setVisible(margin > 0 && bar->value() < bar->maximum());
}

void WholeItemStrip::keepWhole(const std::vector<QWidget*>& items) {
  for (QWidget* item : items) {
    items_.emplace_back(item);
    item->installEventFilter(this);
  }
  followCues();
  settle();
}

WholeItemStrip::Span WholeItemStrip::spanOf(const QWidget* item) const {
  const int left = item->mapTo(widget(), QPoint(0, 0)).x();
  return {left, left + item->width()};
}

WholeItemStrip::Stops WholeItemStrip::stops() const {
  Stops s;
  s.content = widget()->width();
  s.view = width() - 2 * cueMargin_;
  for (const QPointer<QWidget>& item : items_) {
    if (item && item->isVisibleTo(widget())) s.items.push_back(spanOf(item));
  }
  std::sort(s.items.begin(), s.items.end(),
            [](const Span& a, const Span& b) { return a.left < b.left; });
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const Span& item = s.items[i];
    int rest = 0;
    if (i > 0) {
      // In the gap before the item, at its middle unless the item would then not fit.
      const int gapStart = s.items[i - 1].right;
      rest = std::clamp((gapStart + item.left) / 2,
                        std::min(std::max(gapStart, item.right - s.view), item.left), item.left);
    }
    s.rests.push_back(rest);
    // From here on everything fits: a rest further on would only show less.
    if (s.content - rest <= s.view) break;
  }
  if (s.rests.empty()) s.rests.push_back(0);
  return s;
}

int WholeItemStrip::Stops::shownEnd(int value) const {
  const int end = std::min(content, value + view);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Span& item = items[i];
    if (item.left >= end || item.right <= end) continue;
    const int before = i == 0 ? 0 : (items[i - 1].right + item.left) / 2;
    // An item wider than the whole view shows from its start, cut at the end.
    return before > value ? before : end;
  }
  return end;
}

int WholeItemStrip::Stops::next(int value, int direction) const {
  if (direction > 0) {
    for (const int rest : rests) {
      if (rest > value) return rest;
    }
  } else {
    for (auto rest = rests.rbegin(); rest != rests.rend(); ++rest) {
      if (*rest < value) return *rest;
    }
  }
  return value;
}

void WholeItemStrip::page(int direction) {
  restBeforeFocus_.reset();
  if (cueMargin_ == 0 || !widget()) return;
  const Stops s = stops();
  const int value = horizontalScrollBar()->value();
  int target = value;
  if (direction > 0) {
    // The first item not shown whole leads the next page; the last page ends at the end.
    const int end = s.shownEnd(value);
    target = s.rests.back();
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      if (s.items[i].right > end) {
        if (i < s.rests.size()) target = s.rests[i];
        break;
      }
    }
  } else {
    // The page that ends where the first item shown whole begins.
    int first = value;
    for (const Span& item : s.items) {
      if (item.left >= value) {
        first = item.left;
        break;
      }
    }
    target = value;
    for (const int rest : s.rests) {
      if (first - rest <= s.view) {
        target = rest;
        break;
      }
    }
  }
  // An item as wide as the view still moves the strip by one.
  if ((target - value) * direction <= 0) target = s.next(value, direction);
  moveTo(target);
}

void WholeItemStrip::bringIntoView(QWidget* item) {
  if (cueMargin_ == 0 || !widget() || !widget()->isAncestorOf(item)) return;
  const Stops s = stops();
  const int value = horizontalScrollBar()->value();
  const Span span = spanOf(item);
  if (span.left >= value && span.right <= s.shownEnd(value)) return;
  int target = s.rests.back();
  if (span.left < value) {
    // It leads: the last rest at or before its start.
    for (auto rest = s.rests.rbegin(); rest != s.rests.rend(); ++rest) {
      if (*rest <= span.left) {
        target = *rest;
        break;
      }
    }
  } else {
    // It ends the view: the first rest from which it shows whole.
    for (const int rest : s.rests) {
      if (rest > value && span.right <= s.shownEnd(rest)) {
        target = rest;
        break;
      }
    }
  }
  moveTo(target);
}

void WholeItemStrip::moveTo(int value) {
  if (!widget()) return;
  moving_ = true;
  const Stops s = stops();
  const int trim = cueMargin_ == 0 ? 0 : value + s.view - s.shownEnd(value);
  const QMargins margins(cueMargin_, 0, cueMargin_ + std::max(trim, 0), 0);
  if (viewportMargins() != margins) {
    setViewportMargins(margins);
    // The scroll area takes its new range on its next layout request: now, before the value.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
  }
  horizontalScrollBar()->setValue(value);
  moving_ = false;
}

void WholeItemStrip::settle() {
  if (moving_ || !widget()) return;
  if (cueMargin_ == 0) {
    moveTo(0);
    return;
  }
  const Stops s = stops();
  // Moved by anything else, the strip goes back to the rest at or before where it stands, so
  // the item it cut at its start shows whole; moved to its end, it shows its last page.
  const QScrollBar* bar = horizontalScrollBar();
  const int value = bar->value();
  const bool atEnd = value > 0 && value >= bar->maximum();
  int target = s.rests.front();
  for (const int rest : s.rests) {
    if (rest <= value || atEnd) target = rest;
  }
  moveTo(target);
}

// A turn over the strip's end margins (its cues, the room it leaves short of a cut item) moves
// it as one over its items does: the scroll area itself takes wheels only from its view.
bool WholeItemStrip::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return event->isAccepted();
  }
  if (type == QEvent::LayoutRequest || type == UiScale::changedEvent()) followCues();
  return QScrollArea::event(event);
}

bool WholeItemStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedContent_) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) followCues();
    return QScrollArea::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      settle();
      break;
    case QEvent::FocusIn:
      if (!restBeforeFocus_) restBeforeFocus_ = horizontalScrollBar()->value();
      bringIntoView(static_cast<QWidget*>(watched));
      break;
    case QEvent::FocusOut:
      // The keyboard's visit leaves the strip as it found it; a window that only goes to the
      // background keeps the focus, and the strip where it is.
      if (QWidget* now = QApplication::focusWidget();
          restBeforeFocus_ && now && widget() && !widget()->isAncestorOf(now)) {
        horizontalScrollBar()->setValue(*std::exchange(restBeforeFocus_, std::nullopt));
      }
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

void WholeItemStrip::resizeEvent(QResizeEvent* event) {
  followCues();
  QScrollArea::resizeEvent(event);
  settle();
}

// Without a bar to drag, any wheel moves it sideways, an item a notch: an ordinary mouse only
// turns vertically. A strip with nothing more to show that way passes the turn on.
void WholeItemStrip::wheelEvent(QWheelEvent* event) {
  const auto major = [](QPoint d) { return std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y(); };
  const int turn = !event->pixelDelta().isNull() ? major(event->pixelDelta()) * kNotch /
                                                       std::max(1, UiScale::px(this, kSwipePerItem))
                                                 : major(event->angleDelta());
  // Turning up or left moves towards the start.
  const int direction = turn > 0 ? -1 : 1;
  const int value = horizontalScrollBar()->value();
  restBeforeFocus_.reset();
  if (turn == 0 || cueMargin_ == 0 || stops().next(value, direction) == value) {
    wheelTurn_ = 0;
    event->ignore();
    return;
  }
  if ((wheelTurn_ > 0) != (turn > 0)) wheelTurn_ = 0;
  wheelTurn_ += turn;
  while (std::abs(wheelTurn_) >= kNotch) {
    wheelTurn_ -= turn > 0 ? kNotch : -kNotch;
    moveTo(stops().next(horizontalScrollBar()->value(), direction));
  }
  event->accept();
}

bool WholeItemStrip::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace korvane
