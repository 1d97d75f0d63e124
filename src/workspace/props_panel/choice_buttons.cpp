/*
 * Builds and updates a row of buttons of which at most one is highlighted. ChoiceButtons::set
 * brings the number of buttons in line with the labels, then hands each button its text, its
 * state, a tap bound to its index and its look. The button stores these and reads them back when
 * it measures and paints itself, so calling set again is how the row changes.
 */
#include "workspace/props_panel/choice_buttons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

ChoiceButton::ChoiceButton(double textScale, QWidget* parent)
    : TapTarget({}, parent), textScale_(textScale) {
  setObjectName("choice_button");
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ChoiceButton::set(QString label, bool active, std::function<void()> onTap, ChoiceStyle style,
                       std::optional<ChoiceLook> look) {
  // Worked out before style_ is overwritten. Only the fields that feed the size hints count; a new
  // radius or look needs no more than the repaint below. The families are compared as pointers, so
  // equal text at another address merely costs an extra layout pass.
  const bool reshaped =
      style.family != style_.family || style.px != style_.px || style.padY != style_.padY;
  style_ = std::move(style);
  look_ = look;
  if (reshaped) updateGeometry();
  if (label != label_) {
    label_ = std::move(label);
    setProperty("label", label_);
    updateGeometry();
  }
  active_ = active;
  setOnTap(std::move(onTap));
  update();
}

QFont ChoiceButton::labelFont() const {
  return fonts::make(QString::fromUtf8(style_.family), style_.px * textScale_, 400,
                     UiScale::of(this));
}

// The width is 0 so that a long label cannot hold the row open; paintEvent cuts the text with an
// ellipsis instead.
QSize ChoiceButton::minimumSizeHint() const {
  const double line = QFontMetricsF(labelFont()).height();
  return {0, int(std::ceil(line + UiScale::pxF(this, 2 * style_.padY)))};
}

QSize ChoiceButton::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  return {int(std::ceil(text)), minimumSizeHint().height()};
}

void ChoiceButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double line = UiScale::pxF(this, 1);
  // The pen straddles its path, so the box moves in by half a line to keep the whole border inside
  // the widget, and the radius shrinks by the same half.
  const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
  const double r = UiScale::pxF(this, style_.radius) - line / 2;
  const ChoiceLook on = look_.value_or(ChoiceLook{kActive, kActive, 0xFFFFFFFF});
  p.setPen(QPen(tokens::color(active_ ? on.border : kIdleBorder), line));
  p.setBrush(tokens::color(active_ ? on.fill : kIdleFill));
  p.drawRoundedRect(box, r, r);
  const QFont font = labelFont();
  p.setFont(font);
  p.setPen(tokens::color(active_ ? on.text : kIdleText));
  p.drawText(QRectF(rect()), Qt::AlignCenter,
             QFontMetricsF(font).elidedText(label_, Qt::ElideRight, width()));
}

ChoiceButtons::ChoiceButtons(double textScale, QWidget* parent)
    : QWidget(parent), textScale_(textScale) {
  setObjectName("choice_buttons");
  row_ = new QHBoxLayout(this);
  setSpacing(ChoiceStyle{}.sideGap);
}

// Each button keeps its space on either side, which the row's outer edges take too.
void ChoiceButtons::setSpacing(double sideGap) {
  // sideGap_ starts at -1, so the constructor's call gets past this test and binds the first
  // margins.
  if (sideGap == sideGap_) return;
  sideGap_ = sideGap;
  UiScale::bind(this,
                {.layoutMargins = QMarginsF(sideGap, 0, sideGap, 0), .layoutSpacing = 2 * sideGap});
}

void ChoiceButtons::set(const QStringList& labels, int active, std::function<void(int)> onChoose,
                        const ChoiceStyle& style) {
  setSpacing(style.sideGap);
  while (buttons_.size() > std::size_t(labels.size())) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (buttons_.size() < std::size_t(labels.size())) {
    auto* button = new ChoiceButton(textScale_, this);
    row_->addWidget(button, 1);
    buttons_.push_back(button);
  }
  for (int i = 0; i < labels.size(); ++i) {
    std::function<void()> tap;
    // Without onChoose the tap stays empty, which also clears a tap left from an earlier set.
    if (onChoose) tap = [onChoose, i] { onChoose(i); };
    std::optional<ChoiceLook> look;
    if (std::size_t(i) < style.looks.size()) look = style.looks[i];
    buttons_[i]->set(labels[i], i == active, std::move(tap), style, look);
  }
}

}  // namespace korvane
