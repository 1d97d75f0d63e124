/*
 * Draws the two round buttons that float over the canvas and share one face: a white disc with a
 * grey rim, a faint shadow and a blue glyph. The properties button takes its press handling from
 * FabPressButton. The rotate button has its own, because it also turns while pressed; a single
 * animated value drives both its turn and its shrink.
 */
#include "workspace/phone/float_buttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "state/sim_notifier.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr QRgb kRim = 0xFFE0E3E8;
constexpr QRgb kInk = 0xFF1348D0;
constexpr double kGlyphPx = 22;

}  // namespace

void paintFloatFace(QPainter& p, const QWidget* w, double side, const QString& glyph) {
  const double rim = UiScale::pxF(w, 1);
  // A soft shadow: a faint disc a little below.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 20));
  // With a side of 44 and a rim of 1, this disc spans 2 to 44 downwards while the white one spans
  // 1 to 42, so the shadow shows as a thin crescent at the lower edge.
  p.drawEllipse(QRectF(rim, 2 * rim, side - 2 * rim, side - 2 * rim));
  p.setPen(QPen(QColor::fromRgba(kRim), rim));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(rim, rim, side - 3 * rim, side - 3 * rim));
  // A single character from U+E000 up, where the private use area begins, is drawn with the icon
  // font; other text uses the interface font. The rotate arrow, U+21BB, lies below that and so
  // takes the second branch.
  const bool fromFont = glyph.size() == 1 && glyph[0].unicode() >= 0xE000;
  p.setFont(fromFont
                ? UiScale::font(w, icons::font(kGlyphPx), kGlyphPx)
                : UiScale::font(w, tokens::TextStyle{tokens::kFamilyInterface, kGlyphPx, 600}));
  p.setPen(QColor::fromRgba(kInk));
  p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, glyph);
}

FloatPropsBtn::FloatPropsBtn(std::function<void()> onTap, QWidget* parent)
    : FabPressButton("float_props", kDiameter, std::move(onTap), parent, kPressedScale) {}

void FloatPropsBtn::paintFace(QPainter& p, double side) const {
  paintFloatFace(p, this, side, icons::textNamed("tune"));
}

FloatRotateBtn::FloatRotateBtn(const SimNotifier& scenes,
                               std::function<void(const std::string&)> onRotate, QWidget* parent)
    : QWidget(parent), scenes_(scenes), onRotate_(std::move(onRotate)) {
  setObjectName("float_rotate");
  setCursor(Qt::PointingHandCursor);
  UiScale::bind(this, {.fixedSize = QSizeF(kDiameter, kDiameter)});
}

// Starts from the current v_, so a quick release turns back from the angle reached instead of
// jumping to the full quarter turn.
void FloatRotateBtn::runTo(double target) {
  if (anim_) anim_->stop();
  anim_ = anim::animate(this, v_, target, kPressMs, QEasingCurve(QEasingCurve::Linear),
                        [this](double v) {
                          v_ = v;
                          update();
                        });
}

void FloatRotateBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  // v_ runs from 0 at rest to 1 when pressed. Halfway, at 0.5, the face is turned by 45 degrees
  // and drawn at 0.965; at 1 it is turned by 90 degrees and drawn at 0.93.
  p.rotate(90 * v_);
  const double s = 1 - 0.07 * v_;
  p.scale(s, s);
  p.translate(-side / 2, -side / 2);
  paintFloatFace(p, this, side, QStringLiteral("\u21BB"));
}

void FloatRotateBtn::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  runTo(1);
}

void FloatRotateBtn::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Leaving the button cancels the tap.
  if (pressed_ && !rect().contains(event->position().toPoint())) {
    pressed_ = false;
    runTo(0);
  }
}

void FloatRotateBtn::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // No position test is needed here: a move off the button has already cleared pressed_, and the
  // face has begun to turn back.
  if (!pressed_) return;
  pressed_ = false;
  runTo(0);
  // The selection of this moment, not of the press.
  const auto& selected = scenes_.scene().selectedId;
  // With nothing selected the button still animates but rotates nothing.
  if (selected && onRotate_) onRotate_(*selected);
}

}  // namespace korvane
