// What the labelled calculator inputs share: their label in the label style above the control,
// in a column aligned left, 6 apart.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLayout;

namespace korvane {

class FieldColumn : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kLabelGap = 6;

  void setLabel(const QString& label);
  QString label() const;
  QLabel* labelWidget() const { return label_; }

 protected:
  FieldColumn(const QString& label, QWidget* parent);
  // Puts the control below the label.
  void addControl(QWidget* control);
  void addControl(QLayout* control);

 private:
  QLabel* label_;
};

}  // namespace korvane
