// The calculator pages' input grid and its labelled number field.
//
// FieldGrid lays its children out by the width it gets: from 560 logical pixels every child
// takes one of `columns` equal cells, rows aligned at the top; below 560 a LabeledField or a
// HalfEligible takes half the width and anything else the full width, rows aligned at the
// bottom. 16 between children and between rows; a hidden child takes no cell. No child gets a
// cell below its minimum width: the wide layout drops columns and a half-width child takes the
// full width instead.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "screens/calculators/widgets/field_column.h"
#include "ui/widgets/wrap_layout.h"

class QGraphicsOpacityEffect;

namespace korvane {

class CalcInput;

class FieldGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWideFrom = 560;
  static constexpr double kGap = 16;

  explicit FieldGrid(int columns, QWidget* parent = nullptr);

  // Appends a child in reading order; the grid takes ownership.
  template <typename W>
  W* add(W* child) {
    addChild(child);
    return child;
  }
  void addChild(QWidget* child);

  int columns() const { return columns_; }
  void setColumns(int columns);
  // Whether a grid `logicalWidth` wide takes the wide layout.
  static bool isWide(double logicalWidth) { return !(logicalWidth < kWideFrom); }
  // The shown children's cells at a width, in device pixels.
  WrapPlacement cellsFor(int width) const;

 private:
  class Layout;
  Layout* layout_;
  int columns_;
};

// Marks a child that may share a row in the narrow layout; it shows the child unchanged.
class HalfEligible : public QWidget {
  Q_OBJECT

 public:
  explicit HalfEligible(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

// The label above the number box. Dimmed, the whole field is drawn at half opacity and still
// takes focus and typing (a value the present setting does not use).
class LabeledField : public FieldColumn {
  Q_OBJECT

 public:
  LabeledField(const QString& label, const QString& text,
               std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

  CalcInput* input() const { return input_; }
  QString text() const;
  void setText(const QString& text);
  void setInvalid(bool invalid);
  bool invalid() const;
  void setDimmed(bool dimmed);
  bool dimmed() const { return dimmed_; }

 private:
  CalcInput* input_;
  QGraphicsOpacityEffect* dim_ = nullptr;
  bool dimmed_ = false;
};

}  // namespace korvane
