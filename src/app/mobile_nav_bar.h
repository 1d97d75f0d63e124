// The phone frame's bars: the header with the logo above the tab content, and the floating
// bottom card with the four navigation entries.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/shell_navigation.h"
#include "ui/navigation/router.h"

class QVariantAnimation;

namespace korvane {

class NavigationShell;
class ShellLogo;

// White with a thin bottom border: 40 high when the window is wider than high, else 36 with the
// logo raised by 4.
class MobileTopHeader : public QWidget {
 public:
  static constexpr double kLandscapeHeight = 40;
  static constexpr double kPortraitHeight = 36;
  static constexpr double kLogoHeight = 32;
  static constexpr double kPortraitRaise = 4;
  static constexpr double kSidePad = 16;

  explicit MobileTopHeader(QWidget* parent = nullptr);

  ShellLogo* logo() const { return logo_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrange();

  ShellLogo* logo_;
  QPointer<QWidget> watchedWindow_;
};

// One entry: its icon (22) over its label (Manrope 11, one line); blue and scaled to 1.12 over
// 200 ms when selected, else grey.
class MobileNavItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kIconPx = 22;
  static constexpr double kLabelPx = 11;
  static constexpr double kSelectedScale = 1.12;
  static constexpr int kScaleMs = 200;
  static constexpr QRgb kSelectedInk = 0xFF063AD7;
  static constexpr QRgb kInk = 0xFF596475;

  MobileNavItem(const NavDef& entry, std::function<void()> onTap, QWidget* parent = nullptr);

  const NavDef& entry() const { return entry_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  double drawnScale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  NavDef entry_;
  std::function<void()> onTap_;
  bool selected_ = false;
  double scale_ = 1;
  QPointer<QVariantAnimation> anim_;
};

// The floating white card, 68 high, of the four entries sharing its width evenly. A tap runs
// the entry's navigation at once (the card is never shown on the simulator page, so nothing
// there needs asking). The phone's selection haptic has no counterpart on this build.
class MobileBottomNav : public QWidget {
 public:
  static constexpr double kHeight = 68;
  static constexpr double kRadius = 20;
  static constexpr double kSideMargin = 12;

  explicit MobileBottomNav(NavigationShell& shell, QWidget* parent = nullptr);

  const std::vector<MobileNavItem*>& items() const { return items_; }
  // Room kept below the card for the system's bottom strip, logical pixels.
  void setBottomRoom(double logical);
  void updateSelection();

 private:
  QPointer<NavigationShell> shell_;
  QWidget* card_;
  std::vector<MobileNavItem*> items_;
  double bottomRoom_ = 0;
};

}  // namespace korvane
