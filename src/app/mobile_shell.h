// The tab frame of the phone layout: the header, the tab content with its back handling, the
// floating bottom bar and the ad slot, on #F4F7FA.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/desktop_sidebar.h"

class QVBoxLayout;

namespace korvane {

class AdBanner;
class EdgeSwipeBack;
class MobileBottomNav;
class MobileTopHeader;
class NavigationShell;
class Router;
class ShellTabContent;

// Back on the phone, while enabled: system back and a swipe from the left edge (24 wide, 70
// far) pop the present page when the router can pop, else go to "/main". Disabled, both leave
// things to the router.
class MobileBranchBack {
 public:
  MobileBranchBack(Router& router, QWidget* content);
  ~MobileBranchBack();

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  void back();

 private:
  QPointer<Router> router_;
  QPointer<QWidget> content_;
  EdgeSwipeBack* swipe_;
  bool enabled_ = true;
};

class MobileShell : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFFF4F7FA;
  static constexpr double kBannerGap = 8;
  // Below this bottom inset the bar gets the gap under it.
  static constexpr double kGapBelowInset = 30;

  MobileShell(NavigationShell& shell, ShellServices services, QWidget* parent = nullptr);
  ~MobileShell() override;

  MobileTopHeader* header() const { return header_; }
  MobileBottomNav* bottomNav() const { return bottomNav_; }
  ShellTabContent* content() const { return content_; }
  AdBanner* banner() const { return banner_; }
  const MobileBranchBack& branchBack() const { return *back_; }
  bool bannerServing() const { return bannerServing_; }

 private:
  void followLocation(bool navigated);
  void applyBottom();
  void onBannerServingChanged(bool serving);

  QPointer<NavigationShell> shell_;
  MobileTopHeader* header_;
  ShellTabContent* content_;
  MobileBottomNav* bottomNav_;
  QWidget* gap_;
  AdBanner* banner_;
  std::unique_ptr<MobileBranchBack> back_;
  bool onSimulator_ = false;
  bool bannerServing_ = false;
  int shownIndex_ = -1;
};

}  // namespace korvane
