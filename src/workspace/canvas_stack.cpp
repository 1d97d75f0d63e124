#include "workspace/canvas_stack.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <functional>

#include "canvas/circuit_canvas.h"
#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "interaction/viewport_controller.h"
#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/prefs/prefs.h"
#include "workspace/canvas_gesture_bindings.h"
#include "workspace/dot_grid_painter.h"
#include "workspace/library_drawer.h"
#include "workspace/sim_panel.h"
#include "workspace/sim_rows.h"
#include "workspace/simulator_page_state.h"
#include "workspace/tap_to_place_layer.h"
#include "workspace/terminal_tooltip.h"
#include "workspace/wire_delete_bubble.h"
#include "workspace/zoom_ctrl.h"

namespace korvane {
namespace {

// Where the floating views of the canvas layer stand, in logical pixels.
constexpr double kSimPanelInset = 10;
constexpr QSizeF kZoomColumnSize{32, 126};
constexpr double kZoomInset = 12;
constexpr double kZoomInsetMobileRight = 22;
constexpr double kZoomInsetMobileBottom = 18;

// The catalogue type id a library card's drag carries; none for any other drag, so that no text
// dragged in from elsewhere reaches the controller.
std::optional<std::string> draggedType(const QMimeData* mime) {
  if (!mime || !mime->hasFormat(kLibraryMimeType)) return std::nullopt;
  std::string type = mime->data(kLibraryMimeType).toStdString();
  if (!kCatalog.contains(type)) return std::nullopt;
  return type;
}

}  // namespace

// ---- dot grid -------------------------------------------------------------------------------

DotGridView::DotGridView(QWidget* parent) : QWidget(parent) {
  setObjectName("dot_grid");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DotGridView::paintEvent(QPaintEvent* event) {
  const double ui = UiScale::of(this);
  const double dpr = devicePixelRatioF();
  if (cache_.isNull() || cacheSize_ != size() || cacheScale_ != ui * dpr) {
    cache_ = QPixmap(size() * dpr);
    cache_.setDevicePixelRatio(dpr);
    cache_.fill(Qt::white);
    QPainter g(&cache_);
    g.scale(ui, ui);
    DotGridPainter::paint(g, QSizeF(width() / ui, height() / ui));
    cacheSize_ = size();
    cacheScale_ = ui * dpr;
  }
  QPainter p(this);
  // A rectangle of the exposed pixels at a time: Qt copies rows against one clip rectangle, but
  // blends pixel runs against many.
  for (const QRect& r : event->region()) {
    p.setClipRect(r);
    p.drawPixmap(r.topLeft(), cache_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
  }
}

// ---- the stack ------------------------------------------------------------------------------

CanvasStack::CanvasStack(SimulatorPageState& page, CanvasStackOptions options, QWidget* parent)
    : QWidget(parent), page_(page), options_(options) {
  setObjectName("canvas_area");
  setAcceptDrops(true);

  layer_ = new QWidget;
  layer_->setObjectName("canvas_layer");
  grid_ = new DotGridView(layer_);
  SimController& sim = page_.controller();
  canvas_ =
      new CircuitCanvas({&sim.notifier(), &page_.viewport(), &page_.pendingWire(), &page_.hover()},
                        {.timers = options_.timers, .showLabels = true}, layer_);
  canvas_->setObjectName("circuit_canvas");
  // A tick of the simulation keeps out of frames full of other work.
  sim.setTickGate([canvas = QPointer<CircuitCanvas>(canvas_)](std::function<void()> tick) {
    if (canvas) {
      canvas->whenFrameAllows(std::move(tick));
    } else {
      tick();
    }
  });
  // The canvas lays the grid itself, so the grid view beneath never repaints under a frame.
  canvas_->setBackground([](QPainter& g, QSizeF size) { DotGridPainter::paint(g, size); });
  // The painted layers let the pointer through, so the gesture layer's hit test finds the canvas
  // wherever only they lie; what lands on the panel or the zoom column stays theirs.
  grid_->setAttribute(Qt::WA_TransparentForMouseEvents);
  canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (options_.showDesktopSimPanel) {
    simPanel_ = new SimPanel(sim, SimRows::view(), layer_);
    simPanel_->setBackdrop(canvas_);
    simPanel_->installEventFilter(this);
    // The panel and the canvas share the layer's coordinates.
    canvas_->setCovered([this]() -> std::optional<QRegion> {
      const std::optional<QRegion> solid = simPanel_->solidRegion();
      if (!solid) return std::nullopt;
      return solid->translated(simPanel_->pos() - canvas_->pos());
    });
  }
  zoomColumn_ = new ZoomCtrl(
      page_.viewportController(), page_.viewport(), [this] { return page_.canvasCenter(); },
      layer_);
  UiScale::bind(zoomColumn_, {.fixedSize = kZoomColumnSize});
  layer_->installEventFilter(this);

  gestures_ =
      new ViewportGestureLayer(page_.viewportController(), layer_, canvasGestureBindings(page_),
                               {.timers = options_.timers, .clock = options_.clock}, this);
  gestures_->setObjectName("viewport_gestures");

  tooltip_ = new TerminalTooltip(page_.hover(), page_.viewport(), sim.circuit(),
                                 page_.longPressTip(), options_.timers, this);

  bubble_ = new WireDeleteBubble([this] { page_.deleteSelectedWire(); }, this);
  auto bubbleMoves = [this] { placeBubble(); };
  bubbleSimSub_ = sim.notifier().addListener(bubbleMoves);
  anchorSub_ = page_.wireBubbleAnchor().addListener(bubbleMoves);
  viewportSub_ = page_.viewport().addListener(bubbleMoves);
  placeBubble();

  tapLayer_ = new TapToPlaceLayer(page_, options_.isMobile, this);
}

// The page's state may already be gone: nothing of it is touched here.
CanvasStack::~CanvasStack() = default;

QWidget* CanvasStack::wireDeleteBubble() const { return bubble_; }

QPointF CanvasStack::toLogical(QPointF widgetPos) const {
  const double ui = UiScale::of(this);
  return widgetPos / ui;
}

void CanvasStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  gestures_->setGeometry(rect());
  tapLayer_->setGeometry(rect());
  reportSize();
  placeBubble();
}

void CanvasStack::reportSize() {
  const double ui = UiScale::of(this);
  page_.setCanvasSize(QSizeF(width() / ui, height() / ui));
}

bool CanvasStack::eventFilter(QObject* watched, QEvent* event) {
  const bool layerChanged = watched == layer_ && (event->type() == QEvent::Resize ||
                                                  event->type() == UiScale::changedEvent());
  // The live panel keeps its top-right corner as its width follows the scale.
  const bool panelResized = watched == simPanel_ && event->type() == QEvent::Resize;
  if (layerChanged || panelResized) layoutCanvasLayer();
  return QWidget::eventFilter(watched, event);
}

bool CanvasStack::event(QEvent* event) {
  if (event->type() == UiScale::changedEvent()) {
    reportSize();
    placeBubble();
  } else if (event->type() == QEvent::ParentChange) {
    followPrefs();
  }
  return QWidget::event(event);
}

void CanvasStack::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followPrefs();
}

void CanvasStack::layoutCanvasLayer() {
  const QRect all = layer_->rect();
  grid_->setGeometry(all);
  canvas_->setGeometry(all);
  const int right = UiScale::px(layer_, options_.isMobile ? kZoomInsetMobileRight : kZoomInset);
  const int bottom = UiScale::px(layer_, options_.isMobile ? kZoomInsetMobileBottom : kZoomInset);
  zoomColumn_->move(all.width() - right - zoomColumn_->width(),
                    all.height() - bottom - zoomColumn_->height());
  if (simPanel_) {
    // Both stand at the right edge, the panel above the column: on a short canvas the panel's
    // rows scroll within the room above the column rather than run under it, and the column
    // stays put however many rows the panel has.
    const int inset = UiScale::px(layer_, kSimPanelInset);
    simPanel_->setHeightLimit(zoomColumn_->y() - inset - inset);
    simPanel_->move(all.width() - inset - simPanel_->width(), inset);
  }
}

void CanvasStack::placeBubble() {
  const std::optional<Point> at = page_.wireBubblePoint();
  bubble_->setVisible(at.has_value());
  if (!at) return;
  const double ui = UiScale::of(this);
  bubble_->move(static_cast<int>(std::lround(at->x * ui - bubble_->width() / 2.0)),
                static_cast<int>(std::lround(at->y * ui - bubble_->height() / 2.0)));
  bubble_->raise();
  tapLayer_->raise();
}

// The labels follow the preferences in scope, and are drawn when there are none.
void CanvasStack::followPrefs() {
  AppPrefsNotifier* prefs = AppPrefsScope::maybeOf(this);
  if (prefs == prefs_ && (prefs || !prefsSub_.active())) {
    if (!prefs) canvas_->setShowLabels(true);
    return;
  }
  prefs_ = prefs;
  prefsSub_.reset();
  if (!prefs_) {
    canvas_->setShowLabels(true);
    return;
  }
  canvas_->setShowLabels(prefs_->showComponentLabels());
  prefsSub_ =
      prefs_->addListener([this] { canvas_->setShowLabels(prefs_->showComponentLabels()); });
}

// ---- drops ----------------------------------------------------------------------------------

void CanvasStack::dragEnterEvent(QDragEnterEvent* event) {
  if (draggedType(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CanvasStack::dragMoveEvent(QDragMoveEvent* event) {
  if (draggedType(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// The library's drag image hangs from the pointer by its top-left corner, so the component's
// top-left corner lands at the pointer.
void CanvasStack::dropEvent(QDropEvent* event) {
  const auto type = draggedType(event->mimeData());
  if (!type) {
    event->ignore();
    return;
  }
  const QPointF q = toLogical(event->position());
  if (page_.dropFromLibrary(*type, {q.x(), q.y()})) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

}  // namespace korvane
