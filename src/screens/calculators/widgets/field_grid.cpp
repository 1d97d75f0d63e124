/*
 * Feeds a wrapping layout the width of each child. The grid holds the column count, its nested
 * layout reads that count back when widths are worked out, and cellsFor asks the same layout for
 * its placement. The labelled field and the half-width wrapper are the two types the narrow form
 * recognises by cast.
 */
#include "screens/calculators/widgets/field_grid.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <algorithm>

#include "screens/calculators/widgets/calc_input.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

// ---- FieldGrid ----

class FieldGrid::Layout : public WrapLayout {
 public:
  explicit Layout(FieldGrid* grid) : WrapLayout(kGap, kGap, RowAlign::top, grid), grid_(grid) {}

 protected:
  double itemWidth(QLayoutItem* item, double available) const override {
    const double gap = kGap * scale();
    // The available width is in device pixels and the breakpoint in logical ones: 1000 at scale 2
    // is 500 logical, hence narrow.
    if (isWide(available / scale())) {
      const int n = columnsFitting(available);
      return (available - (n - 1) * gap) / n;
    }
    QWidget* w = item->widget();
    const bool half = qobject_cast<LabeledField*>(w) || qobject_cast<HalfEligible*>(w);
    const double halfWidth = (available - gap) / 2;
    // At scale 1, 400 gives halves of (400 - 16) / 2 = 192; a child with a minimum of 200 takes
    // all 400.
    return half && halfWidth >= item->minimumSize().width() ? halfWidth : available;
  }
  RowAlign rowAlign(double available) const override {
    return isWide(available / scale()) ? RowAlign::top : RowAlign::bottom;
  }

 private:
  // The grid's columns, fewer where a cell would cut a child's value or unit select.
  int columnsFitting(double available) const {
    const double gap = kGap * scale();
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
      QLayoutItem* item = itemAt(i);
      // Hidden items count as empty, so they cannot cost the grid a column.
      if (!item->isEmpty()) widest = std::max(widest, item->minimumSize().width());
    }
    // Three columns in 600 at scale 1 give (600 - 32) / 3 = 189.3 each; if the widest minimum is
    // 250, the loop drops to two of 292. One column is the floor, also for a count of zero or
    // less.
    int n = std::max(1, grid_->columns());
    while (n > 1 && (available - (n - 1) * gap) / n < widest) --n;
    return n;
  }

  FieldGrid* grid_;
};

FieldGrid::FieldGrid(int columns, QWidget* parent)
    : QWidget(parent), layout_(new Layout(this)), columns_(columns) {
  setObjectName("field_grid");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FieldGrid::addChild(QWidget* child) { layout_->addWidget(child); }

void FieldGrid::setColumns(int columns) {
  if (columns_ == columns) return;
  columns_ = columns;
  // The layout reads the count from the grid, so it must be told that earlier results are stale.
  layout_->invalidate();
}

WrapPlacement FieldGrid::cellsFor(int width) const { return layout_->placement(width); }

// ---- HalfEligible ----

HalfEligible::HalfEligible(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  setObjectName("half_eligible");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(child);
}

// ---- LabeledField ----

LabeledField::LabeledField(const QString& label, const QString& text,
                           std::function<void(const QString&)> onChanged, QWidget* parent)
    : FieldColumn(label, parent) {
  setObjectName("labeled_field");
  input_ = new CalcInput(text, std::move(onChanged), this);
  addControl(input_);
  setFocusProxy(input_);
}

QString LabeledField::text() const { return input_->text(); }
void LabeledField::setText(const QString& text) { input_->setText(text); }
void LabeledField::setInvalid(bool invalid) { input_->setInvalid(invalid); }
bool LabeledField::invalid() const { return input_->invalid(); }

void LabeledField::setDimmed(bool dimmed) {
  if (dimmed_ == dimmed) return;
  dimmed_ = dimmed;
  if (dimmed) {
    dim_ = new QGraphicsOpacityEffect(this);
    dim_->setOpacity(0.5);
    setGraphicsEffect(dim_);  // takes ownership
  } else {
    setGraphicsEffect(nullptr);  // deletes the effect
    dim_ = nullptr;
  }
}

}  // namespace korvane
