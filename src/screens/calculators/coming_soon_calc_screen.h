// The page of a calculator whose own page has not landed: the calculator frame with its header,
// and a pale box that says it is coming.
#pragma once

#include "screens/calculators/calc_registry.h"

class QLabel;

namespace korvane {

class CalcScaffold;

class ComingSoonCalcScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr char kMessage[] =
      "Coming soon \u2014 this calculator will be available in a future update.";

  explicit ComingSoonCalcScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcScaffold* scaffold() const { return scaffold_; }
  QLabel* message() const { return message_; }

 private:
  CalcScaffold* scaffold_;
  QLabel* message_;
};

}  // namespace korvane
