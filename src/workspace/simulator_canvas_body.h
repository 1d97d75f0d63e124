// The simulator page: the widget the simulator route shows for one project (or a new circuit).
// Its state lives in SimulatorPageState, made when the page is and destroyed with it. On the
// desktop the page is drawn at 125 %: the library on the left; the toolbar, the wire-colour bar
// and the canvas beside the properties column on the right; the status bar along the bottom;
// the flashed project name and the fault log over it all. Where isMobile holds when the page
// opens (never on this desktop build unless a test forces it) it takes the phone layout instead.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "workspace/canvas_stack.h"
#include "workspace/proj_name_banner.h"
#include "workspace/simulator_page_state.h"

namespace korvane {

class FaultLog;
class MobileLayout;
class WireSubBarState;

class SimulatorCanvasBody : public QWidget {
  Q_OBJECT

 public:
  // Everything on the desktop page is shown at this factor of its logical size.
  static constexpr double kDesktopScale = 1.25;
  // The library's and the properties column's widths at most, logical.
  static constexpr double kLibraryWidth = 210;
  static constexpr double kPropsWidth = 195;
  // The least width of the canvas, in the window's pixels at any interface zoom: what the
  // smallest window (956 wide, beside the 64-pixel rail) leaves it at 100 %. A larger zoom
  // narrows the library and the properties column instead, down to a share of their widths.
  static constexpr int kLeastCanvasWidth = 385;
  static constexpr double kLeastSideShare = 0.7;
  static constexpr double kToolbarHeight = 50;
  static constexpr double kWireBarHeight = 40;
  static constexpr double kStatusBarHeight = 26;
  static constexpr double kBannerTop = 55;
  // The least gap between the banner and either side of the canvas.
  static constexpr double kBannerInset = 8;
  static constexpr double kFaultLogBottom = 140;
  static constexpr int kBannerFadeMs = 300;

  // `leading` (the route's back button, may be null) is handed to the toolbar; the page takes it.
  SimulatorCanvasBody(std::optional<ProjectRef> project, QWidget* leading,
                      SimulatorPageOptions options = {}, QWidget* parent = nullptr);
  ~SimulatorCanvasBody() override;

  std::optional<QString> projectName() const { return state_->projectName(); }
  QWidget* leadingControl() const { return leading_; }
  SimulatorPageState& state() { return *state_; }
  WireSubBarState& wireBar() { return *wireBar_; }
  CanvasStack* canvasStack() const { return stack_; }
  // The phone layout when the page took it, else null.
  MobileLayout* mobileLayout() const { return mobile_; }
  // The project-name banner now shown, or null.
  ProjNameBanner* banner() const { return banner_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildDesktopLayout(const CanvasStackOptions& stackOptions);
  void onFlashedName();
  void onArmedChanged();
  void onFaultLogFlag();
  void placeOverlays();
  // Narrows the library and the properties column where the canvas would be narrower than
  // kLeastCanvasWidth.
  void fitSideColumns();
  // A tap on the page outside the canvas area while a type is armed.
  void catchTap(QObject* watched, QEvent* event);

  QPointer<QWidget> leading_;
  // The desktop layout's right-hand column, which the back arrow follows by Tab.
  QPointer<QWidget> right_;
  QWidget* library_ = nullptr;
  QWidget* props_ = nullptr;
  std::unique_ptr<SimulatorPageState> state_;
  std::unique_ptr<WireSubBarState> wireBar_;
  CanvasStack* stack_ = nullptr;
  MobileLayout* mobile_ = nullptr;
  QPointer<FaultLog> faultLog_;
  ProjNameBanner* banner_ = nullptr;
  std::optional<QString> bannerName_;
  bool focusedOnce_ = false;
  bool catching_ = false;
  bool catcherPressed_ = false;
  Subscription flashSub_, faultSub_, armedSub_;
};

}  // namespace korvane
