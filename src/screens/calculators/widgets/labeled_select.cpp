/*
 * Holds the part of a labelled select that needs no value type: adopting the select below the
 * label.
 */
#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {

LabeledSelectBase::LabeledSelectBase(const QString& label, QWidget* parent)
    : FieldColumn(label, parent) {
  setObjectName("labeled_select");
}

void LabeledSelectBase::setSelect(AppSelectBase* select) {
  select_ = select;
  select->setParent(this);
  addControl(select);
}

}  // namespace korvane
