/*
 * Stacks an elided label over the control that a subclass hands in. The constructor builds both
 * the label and the column, so a control added afterwards lands below the label.
 */
#include "screens/calculators/widgets/field_column.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/elided_label.h"

namespace korvane {

FieldColumn::FieldColumn(const QString& label, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  label_ = new ElidedLabel(label, this);
  label_->setObjectName("field_label");
  label_->setStyleSheet(labelColorStyle(tokens::AppType::kLabelColor));
  UiScale::bind(label_, {.textStyle = tokens::AppType::label});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(label_);
  UiScale::bind(this, {.layoutSpacing = kLabelGap});
}

void FieldColumn::addControl(QWidget* control) { layout()->addWidget(control); }

void FieldColumn::addControl(QLayout* control) {
  // QLayout has no addLayout of its own; the cast holds because the constructor installs a
  // QVBoxLayout on this widget.
  static_cast<QVBoxLayout*>(layout())->addLayout(control);
}

void FieldColumn::setLabel(const QString& label) { label_->setText(label); }
QString FieldColumn::label() const { return label_->text(); }

}  // namespace korvane
