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
    // The ring hugs the drawn track, which sits right of and below the widget's centre.
    KeyboardTap::attach(
        this, [this] { onChanged_(!value_); },
        {.radius = kTrackHeight * kDrawScale / 2 + 3, .inset = QMarginsF(12, 15, 0, 0)});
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
  // Shifted, then scaled about the switch's centre.
  const QPointF c(width() / 2.0, height() / 2.0);
  p.translate(kShift * s, kShift * s);
  p.translate(c);
  p.scale(kDrawScale, kDrawScale);
  p.translate(-c);

  const QRectF track(c.x() - kTrackWidth * s / 2, c.y() - kTrackHeight * s / 2, kTrackWidth * s,
                     kTrackHeight * s);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor());
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);

  // The thumb grows from the off size to the on size as it travels.
  const double d = (kThumbOff + (kThumbOn - kThumbOff) * position_) * s;
  const double inset = track.height() / 2;
  const double cx = track.left() + inset + (track.width() - 2 * inset) * position_;
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(cx, c.y()), d / 2, d / 2);
}

}  // namespace korvane
