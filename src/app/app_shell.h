// The tab frame around the router's tab navigators: on the desktop, the sidebar and the present
// tab's content beside it, which slides in and fades up whenever the tab changes.
#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "app/desktop_sidebar.h"
#include "ui/navigation/router.h"
#include "ui/widgets/ad_banner.h"

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace korvane {

// How the tab content is drawn at t of the tab switch (0.92 to 1): shifted right by (1 − t) × 80
// logical pixels, at opacity t clamped into 0..1.
struct SlideFade {
  double offsetX;  // logical pixels
  double opacity;
};
SlideFade shellSlideFade(double t);

// The present tab's navigator, clipped to its area and drawn through shellSlideFade.
class ShellTabContent : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kStartT = 0.92;
  static constexpr int kSwitchMs = 220;
  static constexpr double kSlideDistance = 80;

  explicit ShellTabContent(QWidget* stack, QWidget* parent = nullptr);

  // Runs the switch animation from its start.
  void playSwitch();
  double t() const { return t_; }
  // Where the content stands now: its left edge in logical pixels, and its opacity.
  double offsetX() const;
  double opacity() const;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setT(double t);
  void place();

  QPointer<QWidget> stack_;
  QGraphicsOpacityEffect* fade_;
  QPointer<QVariantAnimation> animation_;
  double t_ = 1;
};

class DesktopShell : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFFF4F7FA;

  DesktopShell(NavigationShell& shell, ShellServices services, QWidget* parent = nullptr);

  DesktopSidebar* sidebar() const { return sidebar_; }
  ShellTabContent* content() const { return content_; }
  AdBanner* banner() const { return banner_; }
  bool onSimulator() const { return onSimulator_; }

 private:
  void followLocation(bool navigated);

  QPointer<NavigationShell> shell_;
  DesktopSidebar* sidebar_;
  ShellTabContent* content_;
  QVBoxLayout* column_;
  QPointer<AdBanner> banner_;
  bool onSimulator_ = false;
  int shownIndex_ = -1;  // the tab shown after the last navigation; -1 before the first
};

class MobileShell;

// The page the router puts around the tab navigators: the phone frame when isMobile holds as it
// is built (never on this build unless a test forces the phone layout), else the desktop one.
class AppShell : public QWidget {
  Q_OBJECT

 public:
  AppShell(NavigationShell& shell, ShellServices services, QWidget* parent = nullptr);

  // Exactly one of the two is set.
  DesktopShell* desktop() const { return desktop_; }
  MobileShell* mobile() const { return mobile_; }

 private:
  DesktopShell* desktop_ = nullptr;
  MobileShell* mobile_ = nullptr;
};

// The shell route's frame builder.
ShellFrameBuilder appShellFrame(ShellServices services);

}  // namespace korvane
