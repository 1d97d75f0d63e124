// A row of equal-width choice buttons in the parameter lists (a switch's positions and the
// like): the active one highlighted, a tap on any runs the row's action with its index.
#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "workspace/props_panel/tap_target.h"

class QHBoxLayout;

namespace korvane {

class ChoiceButton : public TapTarget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 9;
  static constexpr double kPadY = 5;
  static constexpr double kRadius = 4;
  static constexpr QRgb kActive = 0xFF0EA5E9;
  static constexpr QRgb kIdleFill = 0xFFF8F9FA;
  static constexpr QRgb kIdleBorder = 0xFFE0E3E8;
  static constexpr QRgb kIdleText = 0xFF94A3B8;

  ChoiceButton(double textScale, QWidget* parent = nullptr);
  void set(QString label, bool active, std::function<void()> onTap);
  const QString& label() const { return label_; }
  bool active() const { return active_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QString label_;
  bool active_ = false;
  double textScale_;
};

class ChoiceButtons : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSideGap = 2;

  explicit ChoiceButtons(double textScale = 1, QWidget* parent = nullptr);
  // One button per label; `active` is the highlighted index (none when out of range).
  void set(const QStringList& labels, int active, std::function<void(int)> onChoose);
  const std::vector<ChoiceButton*>& buttons() const { return buttons_; }

 private:
  QHBoxLayout* row_;
  double textScale_;
  std::vector<ChoiceButton*> buttons_;
};

}  // namespace korvane
