// One row of a select's menu: the whole row taps; the selected row carries a blue bar and a
// blue semi-bold label on a pale blue fill, and the others highlight under the pointer. A row
// too narrow for its label shows the whole label as its tooltip.
#pragma once

#include <QString>
#include <functional>

#include "ui/widgets/menu_row_look.h"
#include "workspace/props_panel/tap_target.h"

namespace korvane {

class DropItem : public TapTarget {
  Q_OBJECT

 public:
  static constexpr double kPadX = 10;
  static constexpr double kPadY = 8;
  static constexpr double kBarWidth = kMenuRowBarWidth;
  static constexpr double kBarHeight = kMenuRowBarHeight;
  static constexpr double kBarGap = kMenuRowBarGap;
  static constexpr double kFontPx = 11;

  DropItem(QString label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  bool selected() const { return selected_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  void refreshTip();

  QString label_;
  bool selected_;
};

}  // namespace korvane
