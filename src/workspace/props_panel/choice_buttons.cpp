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

void ChoiceButton::set(QString label, bool active, std::function<void()> onTap) {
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
  return fonts::make(tokens::kFamilyInterface, kFontPx * textScale_, 400, UiScale::of(this));
}

QSize ChoiceButton::minimumSizeHint() const {
  const double line = QFontMetricsF(labelFont()).height();
  return {0, int(std::ceil(line + UiScale::pxF(this, 2 * kPadY)))};
}

QSize ChoiceButton::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  return {int(std::ceil(text)), minimumSizeHint().height()};
}

void ChoiceButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double line = UiScale::pxF(this, 1);
  const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
  const double r = UiScale::pxF(this, kRadius) - line / 2;
  p.setPen(QPen(tokens::color(active_ ? kActive : kIdleBorder), line));
  p.setBrush(tokens::color(active_ ? kActive : kIdleFill));
  p.drawRoundedRect(box, r, r);
  const QFont font = labelFont();
  p.setFont(font);
  p.setPen(tokens::color(active_ ? 0xFFFFFFFF : kIdleText));
  p.drawText(QRectF(rect()), Qt::AlignCenter,
             QFontMetricsF(font).elidedText(label_, Qt::ElideRight, width()));
}

ChoiceButtons::ChoiceButtons(double textScale, QWidget* parent)
    : QWidget(parent), textScale_(textScale) {
  setObjectName("choice_buttons");
  row_ = new QHBoxLayout(this);
  // Each button keeps 2 of space on either side, which the row's outer edges take too.
  UiScale::bind(
      this, {.layoutMargins = QMarginsF(kSideGap, 0, kSideGap, 0), .layoutSpacing = 2 * kSideGap});
}

void ChoiceButtons::set(const QStringList& labels, int active, std::function<void(int)> onChoose) {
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
    if (onChoose) tap = [onChoose, i] { onChoose(i); };
    buttons_[i]->set(labels[i], i == active, std::move(tap));
  }
}

}  // namespace korvane
