// The simulator page's phone layout: the top bar and the project-name strip over the canvas
// area, the floating band at the canvas's top (the properties and rotate buttons, the
// tap-to-place hint, the live panel), the wire-colour bar and the action bar near the bottom edge,
// and the library and properties sheets, each over a scrim that closes it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "workspace/canvas_stack.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace korvane {

class FabBar;
class FloatPropsBtn;
class FloatRotateBtn;
class LibDrawerSheet;
class MobileTopbar;
class MobWireBar;
class PlaceHintBar;
class PropsSheet;
class SimPanelMobile;
class SimulatorPageState;

class MobileLayout : public QWidget {
 public:
  static constexpr double kFabBottom = 12;
  static constexpr double kWireBarBottom = 76;
  static constexpr double kLandscapeScale = 0.9;
  static constexpr double kBandGap = 4;
  static constexpr double kBandRow = 48;
  static constexpr double kHintGap = 10;
  static constexpr double kHintMargin = 8;
  static constexpr double kPropsBtnLeft = 12;
  static constexpr double kRotateBtnLeft = 68;
  static constexpr double kLivePanelRight = 8;
  static constexpr int kFloatFadeMs = 150;

  // `page` must outlive the layout; `leading` (may be null) goes to the top bar.
  MobileLayout(SimulatorPageState& page, QWidget* leading, CanvasStackOptions stackOptions,
               TimerSource& timers, QWidget* parent);
  ~MobileLayout() override;

  CanvasStack* canvasStack() const { return stack_; }
  FabBar* fabBar() const { return fab_; }
  MobWireBar* wireBar() const { return wireBar_; }
  LibDrawerSheet* librarySheet() const { return libSheet_; }
  PropsSheet* propertiesSheet() const { return propsSheet_; }
  QWidget* libraryScrim() const { return libScrim_; }
  QWidget* propertiesScrim() const { return propsScrim_; }
  FloatPropsBtn* propsButton() const { return propsBtn_; }
  FloatRotateBtn* rotateButton() const { return rotateBtn_; }
  SimPanelMobile* livePanel() const { return livePanel_; }
  // Whether the floating buttons are (or are fading to being) shown.
  bool floatButtonsShown() const { return floatShown_; }
  // The tap-to-place banner and its text; hidden while nothing is armed.
  PlaceHintBar* hint() const { return hint_; }
  QString hintText() const;
  // Where the flashed project name's top goes, in this widget's pixels.
  int bannerTop() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void place();
  void placeBottomBar(QWidget* bar, double bottomLogical, bool landscape);
  void onScene();
  void onArmed();

  SimulatorPageState& page_;
  QWidget* column_ = nullptr;
  CanvasStack* stack_ = nullptr;
  FabBar* fab_ = nullptr;
  MobWireBar* wireBar_ = nullptr;
  QWidget* libScrim_ = nullptr;
  LibDrawerSheet* libSheet_ = nullptr;
  QWidget* propsScrim_ = nullptr;
  PropsSheet* propsSheet_ = nullptr;
  FloatPropsBtn* propsBtn_ = nullptr;
  FloatRotateBtn* rotateBtn_ = nullptr;
  SimPanelMobile* livePanel_ = nullptr;
  QGraphicsOpacityEffect* propsFade_ = nullptr;
  QGraphicsOpacityEffect* rotateFade_ = nullptr;
  QPointer<QVariantAnimation> floatAnim_;
  bool floatShown_ = false;
  PlaceHintBar* hint_ = nullptr;
  Subscription sceneSub_, armedSub_, libSub_, propsSub_;
};

}  // namespace korvane
