// A labelled option select: the label above an AppSelect of the calculator size that takes the
// width it is given. A pick, also of the present option, is reported; the page sets the value.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_column.h"
#include "ui/widgets/app_select.h"

namespace korvane {

class LabeledSelectBase : public FieldColumn {
  Q_OBJECT

 public:
  AppSelectBase* selectBase() const { return select_; }

 protected:
  LabeledSelectBase(const QString& label, QWidget* parent);
  void setSelect(AppSelectBase* select);

 private:
  AppSelectBase* select_ = nullptr;
};

template <typename T>
class LabeledSelect : public LabeledSelectBase {
 public:
  using Item = typename AppSelect<T>::Item;

  LabeledSelect(const QString& label, T value, std::vector<Item> items,
                std::function<void(const T&)> onChanged, QWidget* parent = nullptr)
      : LabeledSelectBase(label, parent) {
    select_ = new AppSelect<T>(std::move(value), std::move(items), std::move(onChanged),
                               kCalcSelectOptions);
    setSelect(select_);
  }

  AppSelect<T>* select() const { return select_; }
  const T& value() const { return select_->value(); }
  void setValue(T value) { select_->setValue(std::move(value)); }
  void setItems(std::vector<Item> items) { select_->setItems(std::move(items)); }

 private:
  AppSelect<T>* select_;
};

}  // namespace korvane
