// The placeholder page of a calculator whose page has not landed: its title over a pale box
// that says it is coming.
#pragma once

#include "screens/calculators/calc_registry.h"

class QLabel;

namespace korvane {

class ComingSoonCalcScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr char kMessage[] =
      "Coming soon \u2014 this calculator will be available in a future update.";

  explicit ComingSoonCalcScreen(const CalcMeta& meta, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyScale();
  void placeColumn();

  QWidget* column_;
  QLabel* title_;
  QWidget* box_;
  QLabel* message_;
};

}  // namespace korvane
