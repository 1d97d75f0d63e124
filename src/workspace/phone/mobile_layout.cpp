/*
 * Builds the phone page: a column with the bars and the canvas, and over it floating controls and
 * two sheets placed by hand. Whether a sheet is open lives in the page's flags; buttons and scrims
 * write them, and listeners react. Scene changes reach onScene(), which fades the two round
 * buttons, and a pending placement reaches onArmed(), which shows the hint. place() positions the
 * controls and restores the stacking order, so it must run after whatever changes the page's size
 * or a control's.
 */
#include "workspace/phone/mobile_layout.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "workspace/phone/fab_bar.h"
#include "workspace/phone/float_buttons.h"
#include "workspace/phone/mob_wire_bar.h"
#include "workspace/phone/mobile_bottom_chrome.h"
#include "workspace/phone/mobile_top_bar.h"
#include "workspace/phone/phone_sheets.h"
#include "workspace/phone/sim_panel_mobile.h"
#include "workspace/simulator_page_state.h"
#include "workspace/tap_to_place_layer.h"

namespace korvane {

namespace {

constexpr QRgb kHintCancelInk = 0xFF94A3B8;
constexpr double kHintPx = 15;

// Over the whole page while its sheet is open: takes every tap and closes the sheet.
class Scrim : public QWidget {
 public:
  // The flag is held by reference and must outlive the scrim; it alone decides whether the scrim
  // is visible.
  Scrim(ValueNotifier<bool>& open, const QString& key, QWidget* parent)
      : QWidget(parent), open_(open) {
    setObjectName(key);
    setAttribute(Qt::WA_NoSystemBackground);
    setVisible(open_.value());
    sub_ = open_.addListener([this] { setVisible(open_.value()); });
  }

 protected:
  // Accepted so that the press does not travel on to the page behind.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Closing goes through the flag, whose listener then hides the scrim.
    open_.setValue(false);
  }

 private:
  ValueNotifier<bool>& open_;
  Subscription sub_;
};

bool landscapeOf(const QWidget* w) {
  const QWidget* window = w->window();
  // Judged by the window, not by the widget; a square window counts as portrait.
  return window->width() > window->height();
}

}  // namespace

MobileLayout::MobileLayout(SimulatorPageState& page, QWidget* leading,
                           CanvasStackOptions stackOptions, TimerSource& timers, QWidget* parent)
    : QWidget(parent), page_(page) {
  setObjectName("mobile_layout");
  SimController& ctrl = page_.controller();

  column_ = new QWidget(this);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new MobileTopbar(ctrl, leading, defaultToolbarActions(page_.updates()), column_));
  column->addWidget(new MobileProjectNameRow(ctrl, column_));
  // The two phone settings override what the caller passed; stackOptions is a copy, so the
  // caller's own stays unchanged.
  stackOptions.isMobile = true;
  stackOptions.showDesktopSimPanel = false;
  stack_ = new CanvasStack(page_, stackOptions, column_);
  // The canvas takes the height that the two bars leave.
  column->addWidget(stack_, 1);

  // The floating band over the canvas's top edge.
  propsBtn_ = new FloatPropsBtn([this] { page_.propertiesSheetOpen().setValue(true); }, this);
  rotateBtn_ = new FloatRotateBtn(
      ctrl.notifier(), [this](const std::string& id) { page_.controller().rotateComponent(id); },
      this);
  propsFade_ = new QGraphicsOpacityEffect(propsBtn_);
  rotateFade_ = new QGraphicsOpacityEffect(rotateBtn_);
  for (auto [button, fade] : {std::pair<QWidget*, QGraphicsOpacityEffect*>{propsBtn_, propsFade_},
                              {rotateBtn_, rotateFade_}}) {
    // Both buttons start unseen. Opacity alone does not stop clicks, so the mouse attribute is
    // needed as well.
    fade->setOpacity(0);
    button->setGraphicsEffect(fade);
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  livePanel_ = new SimPanelMobile(ctrl, this);
  livePanel_->setBackdrop(stack_->canvas());
  hint_ = new PlaceHintBar(page_.pendingPlacement(),
                           {.textPx = kHintPx,
                            .nameWeight = 600,
                            .cancelWeight = 600,
                            .cancelInk = kHintCancelInk,
                            .margins = QMarginsF(14, 10, 14, 10)},
                           this);

  wireBar_ = new MobWireBar(
      page_.wiringController(), ctrl,
      [this](const std::string& color) {
        // The selected wire is looked up at the moment of the tap; with none selected, no wire is
        // recoloured.
        const auto& wire = page_.controller().notifier().scene().selectedWireId;
        if (wire) page_.controller().setWireColor(*wire, color);
      },
      this);
  fab_ = new FabBar(
      ctrl, [this] { page_.librarySheetOpen().setValue(!page_.librarySheetOpen().value()); }, this);

  // The closure refers to the page's flag itself, not to a copy of its value, so the page must
  // outlive the sheets.
  const auto closer = [](ValueNotifier<bool>& flag) { return [&flag] { flag.setValue(false); }; };
  libScrim_ = new Scrim(page_.librarySheetOpen(), "library_scrim", this);
  libSheet_ = new LibDrawerSheet(page_.librarySheetOpen(), page_.pendingPlacement(),
                                 closer(page_.librarySheetOpen()), this);
  propsScrim_ = new Scrim(page_.propertiesSheetOpen(), "properties_scrim", this);
  propsSheet_ = new PropsSheet(page_.propertiesSheetOpen(), ctrl,
                               closer(page_.propertiesSheetOpen()), timers, this);
  // The properties layer lies above the library layer; each sheet above its scrim.
  const auto restack = [this] {
    // Each raise goes to the very top, so the last in the list ends up highest.
    for (QWidget* w :
         std::initializer_list<QWidget*>{libScrim_, libSheet_, propsScrim_, propsSheet_}) {
      w->raise();
    }
  };
  restack();
  libSub_ = page_.librarySheetOpen().addListener(restack);
  propsSub_ = page_.propertiesSheetOpen().addListener(restack);

  sceneSub_ = ctrl.notifier().addListener([this] { onScene(); });
  armedSub_ = page_.pendingPlacement().addListener([this] { onArmed(); });
  // Brings the buttons and the hint in line with the present state, without waiting for a first
  // change.
  onScene();
  onArmed();
  place();
}

MobileLayout::~MobileLayout() = default;

// isVisible() is also false while a parent is hidden, so the text is empty until the page is on
// screen.
QString MobileLayout::hintText() const { return hint_->isVisible() ? hint_->text() : QString(); }

int MobileLayout::bannerTop() const {
  // The stack's geometry is in the column's coordinates and has to be mapped. The result is the
  // same line as rowTop in place().
  return column_->mapTo(this, stack_->geometry().topLeft()).y() + UiScale::px(this, kBandGap);
}

void MobileLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool MobileLayout::event(QEvent* event) {
  // This widget has no layout of its own, so a child's changed size hint arrives here as a
  // LayoutRequest and has to be answered by hand.
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::LayoutRequest) place();
  return QWidget::event(event);
}

// Shown only with a component and no wire selected; hidden buttons let taps reach the canvas.
void MobileLayout::onScene() {
  const Scene& scene = page_.controller().notifier().scene();
  const bool show = scene.selectedId.has_value() && !scene.selectedWireId.has_value();
  // Scene changes that leave the visibility as it was must not restart the fade.
  if (show == floatShown_) return;
  floatShown_ = show;
  for (QWidget* b : std::initializer_list<QWidget*>{propsBtn_, rotateBtn_}) {
    // Switched before the fade begins, so buttons on their way out stop taking taps at once.
    b->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
  }
  if (floatAnim_) floatAnim_->stop();
  // Both effects carry the same opacity, so one of them gives the starting value for both.
  floatAnim_ = anim::animate(this, propsFade_->opacity(), show ? 1 : 0, kFloatFadeMs,
                             QEasingCurve(QEasingCurve::Linear), [this](double v) {
                               propsFade_->setOpacity(v);
                               rotateFade_->setOpacity(v);
                             });
}

void MobileLayout::onArmed() {
  const bool armed = page_.pendingPlacement().value().has_value();
  hint_->follow();
  // Comes before place(), which skips a hidden hint.
  hint_->setVisible(armed);
  place();
}

void MobileLayout::placeBottomBar(QWidget* bar, double bottomLogical, bool landscape) {
  // Laid out at full size; in landscape drawn at 90 % about the same centre.
  const double own = landscape ? kLandscapeScale : 1.0;
  // The factor must be set before sizeHint() is read, because the hint depends on it.
  if (UiScale::factorOf(bar) != own) UiScale::setFactor(bar, own);
  const QSize drawn = bar->sizeHint();
  // Dividing by the factor gives the full size back, and the bar keeps that centre. Drawn 45 high
  // at 0.9, it is 50 in full; with the bottom at 700 the centre is 675, so the smaller bar ends
  // about 2.5 above 700.
  const QSizeF full = QSizeF(drawn) / own;
  const double bottom = height() - UiScale::pxF(this, bottomLogical);
  const QPointF centre(width() / 2.0, bottom - full.height() / 2);
  bar->setGeometry(int(std::lround(centre.x() - drawn.width() / 2.0)),
                   int(std::lround(centre.y() - drawn.height() / 2.0)), drawn.width(),
                   drawn.height());
}

void MobileLayout::place() {
  // The column comes first, since the canvas position read next depends on its layout.
  column_->setGeometry(rect());
  const QPoint area = column_->mapTo(this, stack_->geometry().topLeft());
  const int rowTop = area.y() + UiScale::px(this, kBandGap);
  const int rowH = UiScale::px(this, kBandRow);
  const auto centred = [&](QWidget* w, double left) {
    w->move(UiScale::px(this, left), rowTop + (rowH - w->height()) / 2);
    w->raise();
  };
  centred(propsBtn_, kPropsBtnLeft);
  centred(rotateBtn_, kRotateBtnLeft);
  // Anchored at the right by the panel's own width, so a change of that width needs another run.
  livePanel_->move(width() - UiScale::px(this, kLivePanelRight) - livePanel_->width(), rowTop);
  livePanel_->raise();
  if (hint_->isVisible()) {
    const int margin = UiScale::px(this, kHintMargin);
    // Below the button row, with the same margin on both sides.
    hint_->setGeometry(margin, rowTop + rowH + UiScale::px(this, kHintGap), width() - 2 * margin,
                       hint_->sizeHint().height());
    hint_->raise();
  }
  // Passing true counts the inset whatever the window's size, as this layout is always the
  // phone's.
  const double chrome = mobileBottomChrome(this, true);
  const bool landscape = landscapeOf(this);
  placeBottomBar(wireBar_, kWireBarBottom + chrome, landscape);
  placeBottomBar(fab_, kFabBottom + chrome, landscape);
  wireBar_->raise();
  fab_->raise();
  libScrim_->setGeometry(rect());
  propsScrim_->setGeometry(rect());
  // The controls above have just raised themselves, so this must come last or they would cover an
  // open sheet. The sheets are only raised here, not given a geometry.
  for (QWidget* w :
       std::initializer_list<QWidget*>{libScrim_, libSheet_, propsScrim_, propsSheet_}) {
    w->raise();
  }
}

}  // namespace korvane
