/*
 * Holds a metric and an AWG size select in one row and shows one of them at a time, as the unit
 * select decides. A pick first updates the select itself, then, for a unit, swaps the visible size
 * select, and last reaches the page's handler. Both size selects exist throughout, so each keeps
 * its own value while hidden.
 */
#include "screens/calculators/pages/csa_field.h"

#include <QHBoxLayout>
#include <algorithm>
#include <type_traits>

#include "calculators/calculations/earthing_conductor.h"
#include "calculators/pages/voltage_drop_page.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/combo_field.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

// A select of the field's size that shows a pick itself before it tells the page.
template <typename T>
AppSelect<T>* ownedSelect(AppSelect<T>** slot, T value,
                          std::vector<typename AppSelect<T>::Item> items,
                          std::type_identity_t<std::function<void(const T&)>> then,
                          QWidget* parent) {
  // The callback is built before the select exists, so it holds the address of the member that
  // will point to it. That member is read only on a pick, after the constructor has assigned it.
  return new AppSelect<T>(
      std::move(value), std::move(items),
      [slot, then = std::move(then)](const T& v) {
        (*slot)->setValue(v);
        // Handlers may be left empty. An empty std::function stays empty when converted to another
        // signature, so this test also covers the size handler, which takes a double by value.
        if (then) then(v);
      },
      kCalcSelectOptions, parent);
}

}  // namespace

CsaField::CsaField(const QString& unit, double mm2, const QString& awg, Handlers handlers,
                   QWidget* parent)
    : FieldColumn("Cross-section", parent) {
  setObjectName("csa");
  std::vector<AppSelect<double>::Item> sizes;
  for (double size : kStandardSizesMm2) sizes.push_back({size, calcText(iecSizeLabel(size))});
  std::vector<AppSelect<QString>::Item> awgs;
  for (const AwgSize& size : awgSizes()) {
    // The key is converted with its explicit length, so it need not end in a null character.
    const QString key = QString::fromUtf8(size.key.data(), qsizetype(size.key.size()));
    awgs.push_back({key, key});
  }

  sizes_ = ownedSelect(&sizes_, mm2, std::move(sizes), std::move(handlers.size), this);
  sizes_->setObjectName("csa_size");
  awg_ = ownedSelect(&awg_, awg, std::move(awgs), std::move(handlers.awg), this);
  awg_->setObjectName("csa_awg");
  unit_ = ownedSelect<QString>(
      &unit_, unit, {{"mm2", calcText("mm²")}, {"awg", "AWG"}},
      [this, onUnit = std::move(handlers.unit)](const QString& v) {
        showUnit(v);
        if (onUnit) onUnit(v);
      },
      this);
  unit_->setObjectName("csa_unit");
  UiScale::bind(unit_, {.fixedWidth = kUnitWidth});

  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->addWidget(sizes_, 1);
  row_->addWidget(awg_, 1);
  row_->addWidget(unit_);
  row_->setSpacing(UiScale::px(this, kSelectGap));
  addControl(row_);
  // Both size selects are in the row by now, so one must be hidden before the field is first
  // shown.
  showUnit(unit);
}

void CsaField::showUnit(const QString& unit) {
  // Any unit text other than "awg" shows the metric sizes.
  const bool awg = unit == "awg";
  sizes_->setVisible(!awg);
  awg_->setVisible(awg);
}

QSize CsaField::minimumSizeHint() const {
  const QSize column = FieldColumn::minimumSizeHint();
  // The hidden select counts too, so switching the unit does not change the minimum width. With
  // widest widths of 110 and 90 at a scale of one, the row needs 110 + 8 + 96 = 214.
  const int sizes = std::max(sizes_->widestWidth(), awg_->widestWidth());
  const int row = sizes + UiScale::px(this, kSelectGap) + UiScale::px(this, kUnitWidth);
  return {std::max(column.width(), row), column.height()};
}

bool CsaField::event(QEvent* event) {
  // The layout holds its spacing in pixels, so the gap is worked out again when the scale changes.
  // The event still goes on to the base class.
  if (isScaleEvent(event)) row_->setSpacing(UiScale::px(this, kSelectGap));
  return FieldColumn::event(event);
}

}  // namespace korvane
