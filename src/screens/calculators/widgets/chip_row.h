// Equation chips above the results: small pale-blue boxes of one line of styled spans in the
// numeric font 13, flowing in a wrapping row 10 apart and 10 between rows.
#pragma once

#include <QLabel>
#include <QWidget>
#include <vector>

#include "calculators/calc_spans.h"

namespace korvane {

class Chip : public QLabel {
  Q_OBJECT

 public:
  static constexpr double kRadius = 8;
  static constexpr QMarginsF kPadding{10, 6, 10, 6};

  explicit Chip(const SpanList& spans, QWidget* parent = nullptr);
  void setSpans(const SpanList& spans);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();
};

class ChipRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 10;

  explicit ChipRow(const std::vector<SpanList>& chips = {}, QWidget* parent = nullptr);

  // Updates the chips in place: existing ones take the new spans, extra ones are hidden.
  void setChips(const std::vector<SpanList>& chips);
  // The chips on show, in order.
  std::vector<Chip*> chips() const;

 private:
  std::vector<Chip*> chips_;
};

}  // namespace korvane
