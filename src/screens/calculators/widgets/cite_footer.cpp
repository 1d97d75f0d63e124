/*
 * Shows reference spans in a SpanLabel below a thin rule that the widget paints itself.
 */
#include "screens/calculators/widgets/cite_footer.h"

#include <QPainter>
#include <QVBoxLayout>

#include "screens/calculators/widgets/calc_text.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {
constexpr tokens::TextStyle kStyle{tokens::kFamilyInterface, 13, 400};
constexpr double kLineHeight = 1.6;
}  // namespace

CiteFooter::CiteFooter(const SpanList& spans, QWidget* parent) : QWidget(parent) {
  setObjectName("cite_footer");
  text_ =
      new SpanLabel(spans, kStyle, tokens::AppColors::slate2(), kLineHeight, Qt::AlignLeft, this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(text_);
  UiScale::bind(this, {.layoutMargins = QMarginsF(0, kTopGap, 0, 0)});
}

void CiteFooter::setSpans(const SpanList& spans) { text_->setSpans(spans); }

void CiteFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The rule is one logical pixel thick at the current scale and lies within the top margin of
  // kTopGap, which keeps the text clear of it.
  p.fillRect(QRectF(0, 0, width(), UiScale::pxF(this, 1)), tokens::AppColors::borderSoft());
}

}  // namespace korvane
