// What the labelled calculator inputs share: their label in the label style above the control,
// in a column aligned left, 6 apart. A label the column cuts ends in an ellipsis.
#pragma once

#include <QString>
#include <QWidget>

class QLayout;

namespace korvane {

class ElidedLabel;

class FieldColumn : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kLabelGap = 6;

  void setLabel(const QString& label);
  QString label() const;
  ElidedLabel* labelWidget() const { return label_; }

 protected:
  FieldColumn(const QString& label, QWidget* parent);
  // Puts the control below the label.
  void addControl(QWidget* control);
  void addControl(QLayout* control);

 private:
  ElidedLabel* label_;
};

}  // namespace korvane
