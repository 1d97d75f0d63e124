/*
 * Draws a rounded button whose fill fades with the pointer, and builds on it a button that passes
 * a held press on to the simulation controller. Pbtn::set installs label, look and action, from
 * the constructor as on later redraws, and painting reads that state together with the hover fade.
 * PbtnHold carries no tap action: its press and release look up the controller through the parent
 * chain on each call, so it must sit inside a properties panel to have an effect.
 */
#include "workspace/props_panel/pbtn.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/props_panel/props_panel.h"

namespace korvane {

namespace {

struct Look {
  QRgb text, border, fill, hoverFill;
};

// The normal look is returned after the switch, so a value outside the enumerators gets it too.
Look lookOf(BtnV v) {
  switch (v) {
    case BtnV::pri:
      return {0xFFFFFFFF, tokens::kAccent, tokens::kAccent, 0xFF0F3CB3};
    case BtnV::dng:
      return {tokens::kDanger, 0xFFFCA5A5, tokens::kDangerFill, 0xFFFEE2E2};
    case BtnV::normal:
      break;
  }
  return {tokens::kBodyText, tokens::kRule, tokens::kFieldFill, tokens::kRule};
}

}  // namespace

Pbtn::Pbtn(QString label, std::function<void()> action, BtnV v, double textScale,
           TimerSource& timers, QWidget* parent)
    : TapTarget({}, parent),
      label_(std::move(label)),
      v_(v),
      textScale_(textScale),
      hover_(timers, kHoverMs, anim::CubicBezier(0, 0, 1, 1), [this](double) { update(); }) {
  setObjectName("pbtn");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  set(label_, std::move(action), v_);
}

void Pbtn::set(QString label, std::function<void()> action, BtnV v) {
  const bool resized = label != label_;
  label_ = std::move(label);
  // The action is tested here because the next line moves it away; afterwards it could read as
  // empty.
  setCursor(action ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setOnTap(std::move(action));
  v_ = v;
  setProperty("label", label_);
  if (resized) updateGeometry();
  update();
}

QFont Pbtn::labelFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx * textScale_, 500, UiScale::of(this));
}

// The width leaves room for the padding alone, since a long label is elided when painted. The
// height is the text line plus the gap and both paddings: at scale 1 a 14-pixel line gives 14 + 4
// + 12 = 30.
QSize Pbtn::minimumSizeHint() const {
  const double line = QFontMetricsF(labelFont()).height();
  return {UiScale::px(this, 2 * kPadY),
          int(std::ceil(line + UiScale::pxF(this, kGapAbove + 2 * kPadY)))};
}

QSize Pbtn::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  return {int(std::ceil(text)) + UiScale::px(this, 4 * kPadY), minimumSizeHint().height()};
}

QRectF Pbtn::face() const {
  return QRectF(rect()).adjusted(0, UiScale::pxF(this, kGapAbove), 0, 0);
}

void Pbtn::hoverChanged() { hover_.runTo(hovered() ? 1 : 0); }

void Pbtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Look look = lookOf(v_);
  const double line = UiScale::pxF(this, 1);
  // The outline is centred on its path, so the box shrinks by half a line on each side to keep the
  // stroke inside the widget; the radius shrinks by the same amount.
  const QRectF box = face().adjusted(line / 2, line / 2, -line / 2, -line / 2);
  const double r = UiScale::pxF(this, kRadius) - line / 2;
  p.setPen(QPen(tokens::color(look.border), line));
  p.setBrush(mixColors(tokens::color(look.fill), tokens::color(look.hoverFill), hover_.value()));
  p.drawRoundedRect(box, r, r);
  const QFont font = labelFont();
  p.setFont(font);
  p.setPen(tokens::color(look.text));
  const double pad = UiScale::pxF(this, kPadY);
  const QRectF text = face().adjusted(pad, 0, -pad, 0);
  p.drawText(text, Qt::AlignCenter,
             QFontMetricsF(font).elidedText(label_, Qt::ElideRight, text.width()));
}

// ---- press and hold ----

PbtnHold::PbtnHold(std::string componentId, double textScale, TimerSource& timers, QWidget* parent)
    : Pbtn(kLabel, {}, BtnV::pri, textScale, timers, parent), componentId_(std::move(componentId)) {
  setObjectName("pbtn_hold");
  // The base was given an empty action and so chose the arrow cursor; this button still reacts to
  // a press.
  setCursor(Qt::PointingHandCursor);
}

PbtnHold::~PbtnHold() {
  // A button taken away while held must not leave its device pressed.
  if (pressed()) release();
}

// The search starts at the parent and the nearest panel wins; null when there is none, which
// callers must check.
static SimController* controllerAbove(QWidget* w) {
  for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
    if (auto* panel = dynamic_cast<PropsPanel*>(up)) return &panel->controller();
  }
  return nullptr;
}

void PbtnHold::pressDown() {
  if (SimController* ctrl = controllerAbove(this)) ctrl->momentaryPress(componentId_);
}

// Where the pointer is lifted makes no difference: the device is let go inside the button or out.
void PbtnHold::pressUp(bool) { release(); }

void PbtnHold::release() {
  if (SimController* ctrl = controllerAbove(this)) ctrl->momentaryRelease(componentId_);
}

bool PbtnHold::event(QEvent* event) {
  // The pointer leaving while held, the window losing the pointer and the button going away
  // cancel the press.
  switch (event->type()) {
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
      // Without a press in progress these events send no release to the controller.
      if (pressed()) {
        cancelPress();
        release();
      }
      break;
    default:
      break;
  }
  return Pbtn::event(event);
}

}  // namespace korvane
