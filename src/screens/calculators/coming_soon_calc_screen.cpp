/*
 * Builds a calculator page whose whole content is one centred, wrapping message in a pale outlined
 * box, which is handed to the calculator frame as its body.
 */
#include "screens/calculators/coming_soon_calc_screen.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kBoxRadius = 16;
// In the order left, top, right, bottom: 24 at the sides, 32 above and below.
constexpr QMarginsF kBoxPadding{24, 32, 24, 32};
constexpr QRgb kPaleFill = 0xFFF3F6FF;

// The pale rounded box behind the message.
class PaleBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Read at each paint, so radius and outline follow the scale: at 1.5 they are 24 and 1.5
    // device pixels.
    const double s = UiScale::of(this);
    QPainter p(this);
    paintOutlinedBox(p, rect(), kBoxRadius * s, s, tokens::AppColors::tileBorder(),
                     tokens::color(kPaleFill));
  }
};

}  // namespace

ComingSoonCalcScreen::ComingSoonCalcScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("coming_soon_calc_screen");
  // Starts without a parent because it is passed to the frame at the end, once its label, layout
  // and padding are ready.
  auto* box = new PaleBox;
  box->setObjectName("coming_soon_box");
  message_ = new QLabel(kMessage, box);
  message_->setObjectName("coming_soon_text");
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setStyleSheet(labelColorStyle(tokens::AppType::kSubColor));
  UiScale::bind(message_, {.textStyle = tokens::AppType::sub});
  (new QVBoxLayout(box))->addWidget(message_);
  UiScale::bind(box, {.layoutMargins = kBoxPadding});
  scaffold_ = CalcScaffold::frame(this, box);
}

}  // namespace korvane
