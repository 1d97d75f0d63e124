// A number field with a unit select beside it: the label above a row of the number box, which
// takes the width left, and an AppSelect `unitWidth` wide. Only the number box shows invalid.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "screens/calculators/widgets/field_column.h"
#include "ui/widgets/app_select.h"

class QHBoxLayout;

namespace korvane {

class CalcInput;

// The calculator components' select: 40 high, text and menu items of size 16, items 40 high, never
// cutting a pick.
inline constexpr AppSelectOptions kCalcSelectOptions{40, 16, 16, 40, true};

// The value-free part: label, number box and the row that holds the select.
class ComboFieldBase : public FieldColumn {
  Q_OBJECT

 public:
  static constexpr double kSelectGap = 8;

  CalcInput* input() const { return input_; }
  QString text() const;
  void setText(const QString& text);
  void setInvalid(bool invalid);
  bool invalid() const;
  void setUnitWidth(double unitWidth);
  double unitWidth() const { return unitWidth_; }
  AppSelectBase* unitSelectBase() const { return select_; }

 protected:
  ComboFieldBase(const QString& label, const QString& text,
                 std::function<void(const QString&)> onChanged, double unitWidth, QWidget* parent);
  void setUnitSelect(AppSelectBase* select);
  bool event(QEvent* event) override;

 private:
  CalcInput* input_;
  QHBoxLayout* row_;
  AppSelectBase* select_ = nullptr;
  double unitWidth_;
};

// Generic over the unit's value (a code text or a number).
template <typename T>
class ComboField : public ComboFieldBase {
 public:
  using Item = typename AppSelect<T>::Item;

  ComboField(const QString& label, const QString& text,
             std::function<void(const QString&)> onChanged, T unit, std::vector<Item> units,
             std::function<void(const T&)> onUnitChanged, double unitWidth = 84,
             QWidget* parent = nullptr)
      : ComboFieldBase(label, text, std::move(onChanged), unitWidth, parent) {
    select_ = new AppSelect<T>(std::move(unit), std::move(units), std::move(onUnitChanged),
                               kCalcSelectOptions);
    select_->setObjectName("unit_select");
    setUnitSelect(select_);
  }

  AppSelect<T>* unitSelect() const { return select_; }
  const T& unit() const { return select_->value(); }
  void setUnit(T unit) { select_->setValue(std::move(unit)); }
  void setUnits(std::vector<Item> units) { select_->setItems(std::move(units)); }

 private:
  AppSelect<T>* select_;
};

}  // namespace korvane
