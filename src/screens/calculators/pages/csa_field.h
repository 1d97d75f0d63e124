// The voltage drop page's cross-section input: its caption over a size select that takes the
// width left and, 8 apart, a unit select. The size select offers the IEC sizes in mm²
// or the AWG sizes by the unit; switching the unit keeps both choices and converts nothing.
// The field never gets too narrow for the size select to show its longest size.
#pragma once

#include <QString>
#include <functional>

#include "screens/calculators/widgets/field_column.h"
#include "ui/widgets/app_select.h"

class QHBoxLayout;

namespace korvane {

class CsaField : public FieldColumn {
  Q_OBJECT

 public:
  static constexpr double kSelectGap = 8;
  // The unit select is 84 wide elsewhere; at that width the kit's select leaves 30 for its
  // text and cuts "mm²" and "AWG" short.
  static constexpr double kUnitWidth = 96;

  // Tells the page every choice once the field shows it.
  struct Handlers {
    std::function<void(double)> size;
    std::function<void(const QString&)> awg;
    std::function<void(const QString&)> unit;
  };

  CsaField(const QString& unit, double mm2, const QString& awg, Handlers handlers,
           QWidget* parent = nullptr);

  AppSelect<double>* sizeSelect() const { return sizes_; }
  AppSelect<QString>* awgSelect() const { return awg_; }
  AppSelect<QString>* unitSelect() const { return unit_; }

  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void showUnit(const QString& unit);

  QHBoxLayout* row_;
  AppSelect<double>* sizes_;
  AppSelect<QString>* awg_;
  AppSelect<QString>* unit_;
};

}  // namespace korvane
