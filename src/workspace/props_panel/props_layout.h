// The properties panel's layout pieces that its rows, titles and actions share: a labelled row,
// a section title over a rule, a divider and a fixed gap, all in logical pixels.
#pragma once

#include <QString>
#include <QWidget>

namespace korvane {

// One labelled row: the label in small grey capitals with the unit at the right end of its line
// (when not empty), 3 below it the control across the width, and 8 of space after the row.
class P3Row : public QWidget {
 public:
  static constexpr double kFontPx = 9;
  static constexpr double kLabelGap = 3;
  static constexpr double kAfter = 8;

  P3Row(const QString& label, const QString& unit, QWidget* control, double textScale = 1,
        QWidget* parent = nullptr);
  QWidget* control() const { return control_; }

 private:
  QWidget* control_;
};

P3Row* p3Row(const QString& label, const QString& unit, QWidget* control, double textScale = 1);

// A section title: the title upper-cased, 4 above a 1-pixel rule, 7 of space below.
QWidget* pgt(const QString& title, double textScale = 1);

// A 1-pixel rule in the middle of a band `height` logical pixels high.
QWidget* ruleBand(double height);
// An empty band `height` logical pixels high.
QWidget* gap(double height);

}  // namespace korvane
