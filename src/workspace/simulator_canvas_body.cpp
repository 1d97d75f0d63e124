#include "workspace/simulator_canvas_body.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "workspace/fault_log.h"
#include "workspace/library_drawer.h"
#include "workspace/phone/mobile_layout.h"
#include "workspace/proj_name_banner.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/status_bar.h"
#include "workspace/toolbar.h"
#include "workspace/wire_subbar.h"

namespace korvane {
namespace {

QVBoxLayout* column(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QHBoxLayout* row() {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// A window-system release of the primary button arrives first at the widget that holds the
// grab; its global position is where the tap ended.
bool isPrimary(const QMouseEvent& e) { return e.button() == Qt::LeftButton; }

}  // namespace

SimulatorCanvasBody::SimulatorCanvasBody(std::optional<ProjectRef> project, QWidget* leading,
                                         SimulatorPageOptions options, QWidget* parent)
    : QWidget(parent), leading_(leading) {
  setObjectName("simulator_body");
  // It holds the focus for the page's keys after a click on its empty parts, but shows nothing
  // to Tab to.
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  if (leading_) {
    // Kept until the toolbar places it.
    leading_->setParent(this);
    leading_->hide();
  }
  const CanvasStackOptions stackOptions{.timers = options.timers,
                                        .clock = options.controller.clock};
  state_ = std::make_unique<SimulatorPageState>(std::move(project), this, std::move(options));
  wireBar_ = std::make_unique<WireSubBarState>(
      state_->wiringController(), state_->controller(),
      [this](const std::string& color) { state_->recolorSelectedWire(color); });

  auto* page = column(this);
  // Chosen once, by the window the page opens in; a desktop build never takes the phone form.
  if (isMobile(this)) {
    mobile_ =
        new MobileLayout(*state_, leading_, stackOptions,
                         stackOptions.timers ? *stackOptions.timers : TimerSource::system(), this);
    stack_ = mobile_->canvasStack();
    page->addWidget(mobile_, 1);
  } else {
    UiScale::setFactor(this, kDesktopScale);
    page->addWidget(buildDesktopLayout(stackOptions), 1);
    page->addWidget(new StatusBar(state_->controller().notifier(), this));
  }

  onFaultLogFlag();
  faultSub_ = state_->showFaultLog().addListener([this] { onFaultLogFlag(); });
  flashSub_ = state_->controller().nameFlashNotifier().addListener([this] { onFlashedName(); });
  armedSub_ = state_->pendingPlacement().addListener([this] { onArmedChanged(); });
  onFlashedName();
}

// The state goes first: its closing steps run while the page's widgets still exist.
SimulatorCanvasBody::~SimulatorCanvasBody() {
  if (catching_) qApp->removeEventFilter(this);
  flashSub_.reset();
  faultSub_.reset();
  armedSub_.reset();
  wireBar_.reset();
  state_.reset();
}

QWidget* SimulatorCanvasBody::buildDesktopLayout(const CanvasStackOptions& stackOptions) {
  auto* desktop = new QWidget(this);
  desktop->setObjectName("desktop_layout");
  auto* columns = row();
  desktop->setLayout(columns);

  // The library with a hairline (one device pixel) on its right.
  auto* library = new QWidget(desktop);
  library->setObjectName("library_column");
  library->setAutoFillBackground(true);
  QPalette rule = library->palette();
  rule.setColor(QPalette::Window, QColor::fromRgba(tokens::kRule));
  library->setPalette(rule);
  auto* libraryColumn = column(library);
  libraryColumn->setContentsMargins(0, 0, 1, 0);
  // On the desktop every placement is a drag: a tap on a card arms nothing.
  auto* drawer = new LibraryDrawer(
      state_->pendingPlacement(), [] {}, false, catalogEntries(), library);
  drawer->setPlaceByKey([this](const CompDef& entry) { state_->placeInView(entry.id); });
  libraryColumn->addWidget(drawer);
  library_ = library;
  columns->addWidget(library);

  auto* right = new QWidget(desktop);
  right_ = right;
  auto* rightColumn = column(right);
  rightColumn->addWidget(
      new Toolbar(state_->controller(), leading_, defaultToolbarActions(state_->updates()), right));
  rightColumn->addWidget(new WireSubBar(*wireBar_, right));
  auto* canvasRow = row();
  stack_ = new CanvasStack(*state_, stackOptions, right);
  canvasRow->addWidget(stack_, 1);
  auto* props =
      new PropsPanel(state_->controller(), false,
                     stackOptions.timers ? *stackOptions.timers : TimerSource::system(), right);
  props_ = props;
  canvasRow->addWidget(props);
  rightColumn->addLayout(canvasRow, 1);
  columns->addWidget(right, 1);
  fitSideColumns();
  return desktop;
}

void SimulatorCanvasBody::fitSideColumns() {
  if (!library_ || !props_) return;
  const int library = UiScale::px(this, kLibraryWidth);
  const int props = UiScale::px(this, kPropsWidth);
  const int full = library + props;
  const int room = width() - kLeastCanvasWidth;
  int left = library;
  int right = props;
  if (full > room) {
    // Both narrow by the same share, so each keeps its part of the page.
    const int least = static_cast<int>(std::ceil(full * kLeastSideShare));
    const int both = std::max(room, least);
    left = static_cast<int>(std::lround(double(library) * both / full));
    right = both - left;
  }
  if (library_->maximumWidth() == left && library_->minimumWidth() == left &&
      props_->maximumWidth() == right && props_->minimumWidth() == right) {
    return;
  }
  library_->setFixedWidth(left);
  props_->setFixedWidth(right);
  // At once, so the overlays placed next see the canvas where it now is.
  if (QLayout* columns = library_->parentWidget()->layout()) columns->activate();
}

void SimulatorCanvasBody::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeOverlays();
  // Made with the route, the back arrow would come first of the page by Tab; it comes after the
  // library, before the rest of the toolbar. Done here: taking the page into a window orders its
  // Tab chain anew.
  if (leading_ && right_) placeInTabChainAfter(right_, leading_);
  if (focusedOnce_) return;
  focusedOnce_ = true;
  // The canvas's gesture layer may have taken it already; the page keeps it inside itself.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void SimulatorCanvasBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitSideColumns();
  placeOverlays();
}

bool SimulatorCanvasBody::event(QEvent* event) {
  if (event->type() == UiScale::changedEvent()) {
    fitSideColumns();
    placeOverlays();
  }
  return QWidget::event(event);
}

// The log shows the faults of the scene current when it opens; it is made anew each time.
void SimulatorCanvasBody::onFaultLogFlag() {
  const bool show = state_->showFaultLog().value();
  if (show == bool(faultLog_)) return;
  if (!show) {
    delete faultLog_;
    return;
  }
  faultLog_ = new FaultLog(state_->controller().notifier().scene(), this);
  faultLog_->show();
  placeOverlays();
}

void SimulatorCanvasBody::placeOverlays() {
  if (faultLog_) {
    faultLog_->placeAbove(height() - UiScale::px(this, kFaultLogBottom), width());
    faultLog_->raise();
  }
  if (banner_) {
    // Centred on the page, but never over the library or the properties column: it keeps
    // within the canvas's width, a long name cut to fit.
    const int inset = UiScale::px(this, kBannerInset);
    const int left = stack_->mapTo(this, QPoint(0, 0)).x() + inset;
    const int right = std::max(left, left - 2 * inset + stack_->width());
    banner_->fitWidth(right - left);
    const int x = std::clamp((width() - banner_->width()) / 2, left,
                             std::max(left, right - banner_->width()));
    banner_->move(x, mobile_ ? mobile_->bannerTop() : UiScale::px(this, kBannerTop));
    banner_->raise();
  }
}

// ---- flashed project name -------------------------------------------------------------------

// A new name cross-fades with the old one; the old banner fades out and goes.
void SimulatorCanvasBody::onFlashedName() {
  const std::optional<QString>& name = state_->controller().nameFlashNotifier().value();
  if (name == bannerName_) return;
  bannerName_ = name;
  if (banner_) {
    QPointer<QLabel> old = banner_;
    auto* effect = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(effect);
    banner_ = nullptr;
    anim::animate(
        old, 1, 0, kBannerFadeMs, anim::kEaseInOut.toEasingCurve(),
        [effect](double v) { effect->setOpacity(v); },
        [old] {
          if (old) old->deleteLater();
        });
  }
  if (!name) return;
  banner_ = new ProjNameBanner(*name, this);
  auto* effect = new QGraphicsOpacityEffect(banner_);
  effect->setOpacity(0);
  banner_->setGraphicsEffect(effect);
  banner_->show();
  placeOverlays();
  anim::animate(banner_, 0, 1, kBannerFadeMs, anim::kEaseInOut.toEasingCurve(),
                [effect](double v) { effect->setOpacity(v); });
}

// ---- tap catcher ----------------------------------------------------------------------------

// While a type is armed, every tap on the page is watched, without being taken: one outside the
// canvas area disarms (inside it, the tap-to-place layer places the type).
void SimulatorCanvasBody::onArmedChanged() {
  const bool armed = state_->pendingPlacement().value().has_value();
  if (armed == catching_) return;
  catching_ = armed;
  catcherPressed_ = false;
  if (armed) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

bool SimulatorCanvasBody::eventFilter(QObject* watched, QEvent* event) {
  if (catching_) catchTap(watched, event);
  return QWidget::eventFilter(watched, event);
}

void SimulatorCanvasBody::catchTap(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return;
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || (target != this && !isAncestorOf(target))) return;
  const auto& mouse = static_cast<const QMouseEvent&>(*event);
  if (!isPrimary(mouse)) return;
  if (type == QEvent::MouseButtonPress) {
    catcherPressed_ = true;
    return;
  }
  if (!catcherPressed_) return;
  catcherPressed_ = false;
  const QPointF inArea = stack_->mapFromGlobal(mouse.globalPosition());
  const QPointF q = stack_->toLogical(inArea);
  const auto& size = state_->canvasSize();
  const bool inside =
      size && q.x() >= 0 && q.y() >= 0 && q.x() <= size->width() && q.y() <= size->height();
  if (!inside) state_->pendingPlacement().clear();
}

}  // namespace korvane
