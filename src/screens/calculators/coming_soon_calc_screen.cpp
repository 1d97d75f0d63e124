#include "screens/calculators/coming_soon_calc_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "screens/calculators/calc_theme.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kMaxWidth = 960;
constexpr QMarginsF kPageMargins{24, 40, 24, 40};
constexpr double kTitleGap = 20;
constexpr double kBoxRadius = 16;
constexpr QMarginsF kBoxPadding{24, 32, 24, 32};
constexpr QRgb kPaleFill = 0xFFF3F6FF;

// The pale rounded box behind the message.
class PaleBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const double scale = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::AppColors::borderSoft(), scale));
    p.setBrush(tokens::color(kPaleFill));
    const double half = scale / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kBoxRadius * scale,
                      kBoxRadius * scale);
  }
};

}  // namespace

ComingSoonCalcScreen::ComingSoonCalcScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("coming_soon_calc_screen");
  column_ = new QWidget(this);
  title_ = new QLabel(column_);
  title_->setObjectName("calc_title");
  title_->setTextFormat(Qt::PlainText);
  title_->setText(calcText(meta.title));
  title_->setStyleSheet(labelColorStyle(tokens::kInk));
  box_ = new PaleBox(column_);
  box_->setObjectName("coming_soon_box");
  message_ = new QLabel(box_);
  message_->setObjectName("coming_soon_text");
  message_->setTextFormat(Qt::PlainText);
  message_->setText(kMessage);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setStyleSheet(labelColorStyle(tokens::kInkSecondary));
  (new QVBoxLayout(box_))->addWidget(message_);

  auto* columnLayout = new QVBoxLayout(column_);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->addWidget(title_);
  columnLayout->addWidget(box_);
  applyScale();
}

bool ComingSoonCalcScreen::event(QEvent* e) {
  if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange) applyScale();
  return CalcScreen::event(e);
}

void ComingSoonCalcScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), tokens::color(tokens::kCalcPage));
}

void ComingSoonCalcScreen::resizeEvent(QResizeEvent*) { placeColumn(); }

// The column centred, at most 960 wide, as high as its wrapped text needs.
void ComingSoonCalcScreen::placeColumn() {
  const QMargins m = UiScale::margins(this, kPageMargins);
  const int w = std::max(0, std::min(UiScale::px(this, kMaxWidth), width() - m.left() - m.right()));
  column_->setGeometry((width() - w) / 2, m.top(), w, column_->heightForWidth(w));
}

void ComingSoonCalcScreen::applyScale() {
  const double scale = UiScale::of(this);
  column_->layout()->setSpacing(UiScale::px(this, kTitleGap));
  title_->setFont(fonts::make(tokens::kFamilyHeading, 24, 700, scale));
  box_->layout()->setContentsMargins(UiScale::margins(this, kBoxPadding));
  message_->setFont(fonts::make(tokens::kFamilyInterface, 15, 400, scale));
  placeColumn();
}

}  // namespace korvane
