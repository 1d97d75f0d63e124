/*
 * Builds a labelled row of a number input and a unit select. The base constructor makes only the
 * input; the ComboField template then creates the typed select and hands it over through
 * setUnitSelect. Text and the invalid state are forwarded to the input.
 */
#include "screens/calculators/widgets/combo_field.h"

#include <QHBoxLayout>

#include "screens/calculators/widgets/calc_input.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

ComboFieldBase::ComboFieldBase(const QString& label, const QString& text,
                               std::function<void(const QString&)> onChanged, double unitWidth,
                               QWidget* parent)
    : FieldColumn(label, parent), unitWidth_(unitWidth) {
  setObjectName("combo_field");
  input_ = new CalcInput(text, std::move(onChanged), this);
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->addWidget(input_, 1);
  addControl(row_);
  // Focus given to the whole field lands in the number input.
  setFocusProxy(input_);
}

void ComboFieldBase::setUnitSelect(AppSelectBase* select) {
  select_ = select;
  select->setParent(this);
  row_->addWidget(select);
  UiScale::bind(select, {.fixedWidth = unitWidth_});
  row_->setSpacing(UiScale::px(this, kSelectGap));
}

bool ComboFieldBase::event(QEvent* event) {
  // The spacing is a plain pixel value set on the layout, so it has to be computed again when the
  // scale changes.
  if (isScaleEvent(event)) row_->setSpacing(UiScale::px(this, kSelectGap));
  return FieldColumn::event(event);
}

QString ComboFieldBase::text() const { return input_->text(); }
void ComboFieldBase::setText(const QString& text) { input_->setText(text); }
void ComboFieldBase::setInvalid(bool invalid) { input_->setInvalid(invalid); }
bool ComboFieldBase::invalid() const { return input_->invalid(); }

void ComboFieldBase::setUnitWidth(double unitWidth) {
  unitWidth_ = unitWidth;
  // Before the select is attached the width is only stored, and setUnitSelect applies it later.
  if (select_) UiScale::bind(select_, {.fixedWidth = unitWidth_});
}

}  // namespace korvane
