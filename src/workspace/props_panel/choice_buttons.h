// A row of equal-width choice buttons in the parameter lists (a switch's positions and the
// like): the active one highlighted, a tap on any runs the row's action with its index.
#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ui/theme/tokens.h"
#include "workspace/props_panel/tap_target.h"

class QHBoxLayout;

namespace korvane {

// How an active button is filled, framed and lettered.
struct ChoiceLook {
  QRgb fill;
  QRgb border;
  QRgb text;
};

// The label's face and the button's shape, and one active look per button (the blue one for
// every button when empty).
struct ChoiceStyle {
  const char* family = tokens::kFamilyInterface;
  double px = 9;
  double padY = 5;
  double radius = 4;
  double sideGap = 2;
  std::vector<ChoiceLook> looks;
};

class ChoiceButton : public TapTarget {
  Q_OBJECT

 public:
  static constexpr QRgb kActive = 0xFF0EA5E9;
  static constexpr QRgb kIdleFill = 0xFFF8F9FA;
  static constexpr QRgb kIdleBorder = 0xFFE0E3E8;
  static constexpr QRgb kIdleText = 0xFF94A3B8;

  ChoiceButton(double textScale, QWidget* parent = nullptr);
  void set(QString label, bool active, std::function<void()> onTap, ChoiceStyle style = {},
           std::optional<ChoiceLook> look = {});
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
  ChoiceStyle style_;
  std::optional<ChoiceLook> look_;
};

class ChoiceButtons : public QWidget {
  Q_OBJECT

 public:
  explicit ChoiceButtons(double textScale = 1, QWidget* parent = nullptr);
  // One button per label; `active` is the highlighted index (none when out of range).
  void set(const QStringList& labels, int active, std::function<void(int)> onChoose,
           const ChoiceStyle& style = {});
  const std::vector<ChoiceButton*>& buttons() const { return buttons_; }

 private:
  void setSpacing(double sideGap);
  QHBoxLayout* row_;
  double sideGap_ = -1;
  double textScale_;
  std::vector<ChoiceButton*> buttons_;
};

}  // namespace korvane
