// The headline box of a calculator's main result: a toned gradient box holding the label in
// capitals over the value, both on one line and shrinking to fit, and an optional right-hand
// column of side notes.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "calculators/calc_page.h"

class QVBoxLayout;

namespace korvane {

class FitText;

class ResultHeadline : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 16;
  static constexpr QMarginsF kPadding{20, 16, 20, 16};
  static constexpr double kSideGap = 14;
  static constexpr double kDefaultValueSize = 30;

  // `tone` none is the neutral blue box, error the red one.
  ResultHeadline(const QString& label, const QString& value, std::optional<double> valueSize,
                 CalcTone tone, std::vector<QWidget*> side = {}, QWidget* parent = nullptr);

  CalcTone tone() const { return tone_; }
  FitText* label() const { return label_; }
  FitText* value() const { return value_; }
  QWidget* side() const { return side_; }
  QColor valueColor() const;
  QColor borderColor() const;
  // The gradient's colours at the top left and the bottom right.
  std::pair<QColor, QColor> gradient() const;

  // The widest the side column may be inside a box `innerWidth` logical pixels wide.
  static double sideMaxWidth(double innerWidth);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitSide();

  CalcTone tone_;
  FitText* label_;
  FitText* value_;
  QWidget* side_ = nullptr;
};

}  // namespace korvane
