/*
 * Keeps two chevron cues at the ends of a scroll area in step with its scroll position and size.
 * All of it meets in follow(), which runs on scroll bar signals and on resize, layout and scale
 * events of the area or its content; it settles the margin, reports it through reserve_, then
 * places and shows the cues. A click on a cue goes through the owner's move() to the strip's own
 * callback, and the scrolling that results comes back to follow() as a changed bar value.
 */
#include "ui/widgets/strip_edge_cues.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

constexpr double kChevronHalf = 4;    // logical half height of the chevron
constexpr double kChevronStroke = 2;  // logical

// The strip cannot show all of its content: as QScrollArea sizes a resizable widget, by its
// smallest size.
bool stripOverflows(const QScrollArea* area) {
  const QWidget* content = area->widget();
  if (!content) return false;
  const int needed = std::max(content->minimumSizeHint().width(), content->minimumWidth());
  // Content that needs 320 overflows a strip of 300, but not one of exactly 320.
  return needed > area->width();
}

}  // namespace

StripEdgeCues::StripEdgeCues(QScrollArea* area, std::function<void(int)> reserve,
                             std::function<void(int)> move)
    : QObject(area),
      area_(area),
      reserve_(std::move(reserve)),
      move_(std::move(move)),
      leading_(new StripEdgeCue(area, -1, this)),
      trailing_(new StripEdgeCue(area, 1, this)) {
  leading_->setObjectName("strip_cue_start");
  trailing_->setObjectName("strip_cue_end");
  QScrollBar* bar = area->horizontalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this] { follow(); });
  connect(bar, &QScrollBar::valueChanged, this, [this] { follow(); });
  area->installEventFilter(this);
  // This may call reserve before the constructor returns, so the callback must already be usable.
  // When the content fits from the start it is not called, as margin_ is already 0.
  follow();
}

bool StripEdgeCues::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Resize || type == QEvent::LayoutRequest || type == UiScale::changedEvent()) {
    follow();
  }
  return QObject::eventFilter(watched, event);
}

void StripEdgeCues::follow() {
  if (area_->widget() != watchedContent_) {
    if (watchedContent_) watchedContent_->removeEventFilter(this);
    watchedContent_ = area_->widget();
    if (watchedContent_) watchedContent_->installEventFilter(this);
  }
  // Decided on the strip's whole width, so that the margins never undo their own reason.
  const int margin = stripOverflows(area_) ? UiScale::px(area_, kWidth) : 0;
  if (margin != margin_) {
    // Stored before the call: if the new margins bring an event or signal straight back into
    // follow(), it finds the margin unchanged and does not call reserve_ again.
    margin_ = margin;
    reserve_(margin);
  }
  const QScrollBar* bar = area_->horizontalScrollBar();
  leading_->setGeometry(0, 0, margin, area_->height());
  // At the strip's own end, however short of it what the strip shows ends: it stays under the
  // pointer from one press to the next.
  trailing_->setGeometry(area_->width() - margin, 0, margin, area_->height());
  // For a range of 0 to 100, only the trailing cue shows at 0, both at 50 and only the leading one
  // at 100.
  leading_->setVisible(margin > 0 && bar->value() > bar->minimum());
  trailing_->setVisible(margin > 0 && bar->value() < bar->maximum());
}

StripEdgeCue::StripEdgeCue(QScrollArea* area, int direction, const StripEdgeCues* owner)
    : QWidget(area), direction_(direction), owner_(owner) {
  setCursor(Qt::PointingHandCursor);
  // Hidden explicitly, so that showing the area does not bring the cue up before follow() decides
  // on it.
  hide();
}

void StripEdgeCue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double half = UiScale::pxF(this, kChevronHalf);
  const double cx = width() / 2.0;
  const double cy = height() / 2.0;
  // The sign of the direction turns the chevron: with a half height of 4, +1 gives a tip of 2, so
  // the point lies 2 right of centre and the arms start 2 left of it; -1 mirrors this.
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

void StripEdgeCue::mousePressEvent(QMouseEvent* event) {
  // A press of another button clears the flag too, so it calls off a left press still held.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void StripEdgeCue::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The press is used up wherever the release falls; let go outside the cue, it moves nothing.
  if (!std::exchange(pressed_, false) || !rect().contains(event->position().toPoint())) return;
  owner_->move(direction_);
}

}  // namespace korvane
