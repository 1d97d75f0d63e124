#include "ui/widgets/app_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

AppSwitch::AppSwitch(bool value, std::function<void(bool)> onChanged, QColor offTrack,
                     QWidget* parent)
    : QWidget(parent),
      value_(value),
      onChanged_(std::move(onChanged)),
      offTrack_(offTrack),
      position_(value ? 1 : 0) {
  setObjectName("app_switch");
  if (onChanged_) {
    setCursor(Qt::PointingHandCursor);
    // The ring hugs the drawn track, 3 outside it; the track ends at the widget's right edge.
    const double ringX = (kWidth - kTrackWidth * kDrawScale) / 2 + kShift - 3;
    const double ringY = (kHeight - kTrackHeight * kDrawScale) / 2 - 3;
    KeyboardTap::attach(
        this, [this] { onChanged_(!value_); },
        {.radius = kTrackHeight * kDrawScale / 2 + 3, .inset = QMarginsF(ringX, ringY, 0, ringY)});
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  applyScale();
}

void AppSwitch::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  if (animation_) animation_->stop();
  animation_ = anim::animate(this, position_, value ? 1.0 : 0.0, kToggleMs,
                             anim::kEaseOut.toEasingCurve(), [this](double v) {
                               position_ = v;
                               update();
                             });
}

QColor AppSwitch::trackColor() const {
  return mixColors(offTrack_, tokens::color(tokens::kBrandBlue), position_);
}

QSize AppSwitch::sizeHint() const { return UiScale::size(this, {kWidth, kHeight}); }

void AppSwitch::applyScale() {
  setFixedSize(sizeHint());
  update();
}

bool AppSwitch::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QWidget::event(event);
}

void AppSwitch::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !onChanged_) return QWidget::mousePressEvent(event);
  pressed_ = true;
}

void AppSwitch::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (rect().contains(event->position().toPoint())) onChanged_(!value_);
}

void AppSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  // Shifted right to end at the widget's edge (as the selects beside it do), then scaled about
  // the widget's centre; not shifted down: a row centres its label on the widget.
  const QPointF c(width() / 2.0, height() / 2.0);
  p.translate(kShift * s, 0);
  p.translate(c);
  p.scale(kDrawScale, kDrawScale);
  p.translate(-c);

  // Off, a pale track and a white thumb would all but vanish on a white card: an outline
  // carries the off state and fades as the switch turns on.
  const double outline = kOffOutline * s;
  QColor outlineColor = tokens::color(tokens::kSlate400);
  outlineColor.setAlphaF(1 - position_);
  const QRectF track(c.x() - kTrackWidth * s / 2, c.y() - kTrackHeight * s / 2, kTrackWidth * s,
                     kTrackHeight * s);
  p.setPen(outlineColor.alpha() ? QPen(outlineColor, outline) : QPen(Qt::NoPen));
  p.setBrush(trackColor());
  const QRectF drawnTrack = track.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
  p.drawRoundedRect(drawnTrack, drawnTrack.height() / 2, drawnTrack.height() / 2);

  // The thumb grows from the off size to the on size as it travels.
  const double d = (kThumbOff + (kThumbOn - kThumbOff) * position_) * s;
  const double inset = track.height() / 2;
  const double cx = track.left() + inset + (track.width() - 2 * inset) * position_;
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(cx, c.y()), d / 2, d / 2);
}

}  // namespace korvane
