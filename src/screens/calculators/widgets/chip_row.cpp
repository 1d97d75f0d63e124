/*
 * Shows span lists as outlined chips in a wrapping row. ChipRow keeps a pool of Chip labels that
 * grows but never shrinks: setChips refills them by position and hides the surplus, and chips()
 * returns the ones not hidden. A chip sets its font and margins from the UI scale at construction
 * and again on scale events.
 */
#include "screens/calculators/widgets/chip_row.h"

#include <QPainter>

#include "screens/calculators/calc_theme.h"
#include "ui/widgets/wrap_layout.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr double kChipTextPx = 13;
constexpr double kFillOpacity = 0.45;

}  // namespace

Chip::Chip(const SpanList& spans, QWidget* parent) : QLabel(parent) {
  setObjectName("calc_chip");
  setTextFormat(Qt::RichText);  // our own spans, escaped by spansToStyledText
  setStyleSheet(labelColorStyle(tokens::kInk));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setSpans(spans);
  applyScale();
}

void Chip::setSpans(const SpanList& spans) { setText(spansToStyledText(spans)); }

bool Chip::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QLabel::event(event);
}

void Chip::applyScale() {
  setFont(fonts::make(tokens::kFamilyNumbers, kChipTextPx, 400, UiScale::of(this)));
  setContentsMargins(UiScale::margins(this, kPadding));
}

void Chip::paintEvent(QPaintEvent* event) {
  const double s = UiScale::of(this);
  {
    // The block ends this painter before QLabel::paintEvent opens its own, since a widget can have
    // only one active painter at a time. The box comes first so that the text lies on top.
    QPainter p(this);
    paintOutlinedBox(p, rect(), kRadius * s, s, tokens::AppColors::tileBorder(),
                     tokens::withOpacity(tokens::kPaleBlue, kFillOpacity));
  }
  QLabel::paintEvent(event);
}

ChipRow::ChipRow(const std::vector<SpanList>& chips, QWidget* parent) : QWidget(parent) {
  setObjectName("chip_row");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Wrapping makes the height depend on the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  new WrapLayout(kGap, kGap, RowAlign::top, this);
  setChips(chips);
}

void ChipRow::setChips(const std::vector<SpanList>& chips) {
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (i == chips_.size()) {
      chips_.push_back(new Chip(chips[i], this));
      layout()->addWidget(chips_.back());
    } else {
      chips_[i]->setSpans(chips[i]);
    }
    // A chip hidden by an earlier, shorter list must reappear.
    chips_[i]->show();
  }
  for (std::size_t i = chips.size(); i < chips_.size(); ++i) chips_[i]->hide();
}

std::vector<Chip*> ChipRow::chips() const {
  std::vector<Chip*> out;
  for (Chip* chip : chips_) {
    // Tests the chip's own hidden flag, so chips still count while the row itself is not on
    // screen.
    if (!chip->isHidden()) out.push_back(chip);
  }
  return out;
}

}  // namespace korvane
