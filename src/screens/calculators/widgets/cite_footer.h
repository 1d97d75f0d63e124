// The method panel's references: the spans (citeLead() first, then the page's standards) under
// a soft rule, in the interface font 13, secondary grey, line height 1.6.
#pragma once

#include <QWidget>

#include "calculators/calc_spans.h"

namespace korvane {

class SpanLabel;

class CiteFooter : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTopGap = 10;  // between the rule and the text

  explicit CiteFooter(const SpanList& spans, QWidget* parent = nullptr);
  void setSpans(const SpanList& spans);
  SpanLabel* text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SpanLabel* text_;
};

}  // namespace korvane
