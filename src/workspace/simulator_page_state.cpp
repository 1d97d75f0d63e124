/*
 * Runs the simulator page's logic apart from its widgets: it owns the circuit's controller, the
 * viewport, the wiring and placement state, and the notifiers that carry their changes to
 * listeners. Keys, library placements, simulation results and backup offers come in here and end
 * as calls on the controller or as new notifier values. Opening, saving and recovery are static
 * coroutines that hold the page by QPointer and test it again before using it after a wait,
 * because the page may be destroyed meanwhile. The constructor installs an application-wide event
 * filter and the global save hook, and the destructor has to take both back.
 */
#include "workspace/simulator_page_state.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <array>

#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "core/error_hooks.h"
#include "core/log.h"
#include "core/owner_guard.h"
#include "core/task_helpers.h"
#include "data/catalog/catalog.h"
#include "engine/clock.h"
#include "interaction/canvas_controller.h"
#include "interaction/viewport_controller.h"
#include "interaction/wiring_controller.h"
#include "state/pending_placement.h"
#include "state/sim_session.h"
#include "ui/kit/shell_utils.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/dialogs/moved_project_question.h"
#include "workspace/dialogs/save_dialog.h"
#include "workspace/page_dialog.h"
#include "workspace/wire_bubble_spot.h"
#include "workspace/wire_delete_bubble.h"

namespace korvane {
namespace {

// One row of the key table: the key, the modifiers that must all be held, of which at least one
// must be held, and that must not be held.
struct KeyRow {
  int key;
  Qt::KeyboardModifiers allOf;
  // No flags here means no such demand, not a row that can never match; keyAction tests for the
  // empty set first.
  Qt::KeyboardModifiers anyOf;
  Qt::KeyboardModifiers noneOf;
  PageKeyAction action;
};

// Modifiers that a row doesn't name are ignored, so Shift+Delete still deletes the selection. The
// undo row has to refuse Shift, or it would take Ctrl+Shift+Z before the redo row below it is
// reached.
const std::array<KeyRow, 6>& keyTable() {
  static const std::array<KeyRow, 6> rows{{
      {Qt::Key_Z,
       {},
       Qt::ControlModifier | Qt::MetaModifier,
       Qt::ShiftModifier,
       PageKeyAction::undo},
      {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier, {}, {}, PageKeyAction::redo},
      {Qt::Key_Y, Qt::ControlModifier, {}, Qt::MetaModifier, PageKeyAction::redo},
      {Qt::Key_Delete, {}, {}, {}, PageKeyAction::deleteSelection},
      {Qt::Key_Backspace, {}, {}, {}, PageKeyAction::deleteSelection},
      {Qt::Key_Escape, {}, {}, {}, PageKeyAction::dropWireSelection},
  }};
  return rows;
}

// A function-local static lives until the program ends, so the default relative-time service can
// use the reference however long it is kept.
const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

// Fills every empty member with its default; the relative times count from `clock` when given.
SimulatorPageServices withDefaults(SimulatorPageServices services, const Clock* clock) {
  SimulatorPageServices defaults = defaultSimulatorPageServices();
  // Replaces the default before the empty members are filled, so a relativeTime given by the
  // caller still wins over the clock. The lambda keeps the bare pointer, so the clock must outlive
  // the services.
  if (clock) defaults.relativeTime = [clock](UtcTime time) { return relativeTime(time, *clock); };
  if (!services.showSaveDialog) services.showSaveDialog = std::move(defaults.showSaveDialog);
  if (!services.relativeTime) services.relativeTime = std::move(defaults.relativeTime);
  if (!services.showErrorToast) services.showErrorToast = std::move(defaults.showErrorToast);
  if (!services.showAlert) services.showAlert = std::move(defaults.showAlert);
  return services;
}

// Between the bubble's circle and the component it is moved off.
constexpr double kBubbleClearance = 6;

constexpr char kRestoreFailed[] = "Could not restore your earlier version.";

}  // namespace

SimulatorPageServices defaultSimulatorPageServices() {
  return {
      .showSaveDialog =
          [](QWidget* context, SimController& controller) {
            return showSaveDialog(context, controller);
          },
      .relativeTime = [](UtcTime time) { return relativeTime(time, systemClock()); },
      .showErrorToast =
          [](QWidget* context, const QString& message) {
            KToast::show(context, message, KToastType::error);
          },
      .showAlert = [](QWidget* context,
                      const QString& message) { fireAndForget(alert(context, message)); },
  };
}

SimulatorPageState::SimulatorPageState(std::optional<ProjectRef> project, QWidget* context,
                                       SimulatorPageOptions options)
    : project_(std::move(project)),
      context_(context),
      timers_(options.timers ? options.timers : &TimerSource::system()),
      services_(withDefaults(std::move(options.services), options.controller.clock)),
      updates_(std::move(options.updates)),
      ghostPosition_(std::make_unique<ValueNotifier<std::optional<Point>>>()),
      librarySheetOpen_(std::make_unique<ValueNotifier<bool>>(false)),
      propertiesSheetOpen_(std::make_unique<ValueNotifier<bool>>(false)),
      longPressTip_(std::make_unique<ValueNotifier<std::optional<WireEnd>>>()),
      wireBubbleAnchor_(std::make_unique<ValueNotifier<std::optional<Point>>>()) {
  // The store in force now serves the page for its whole life, whatever replaces it later.
  ctrl_ = std::make_unique<SimController>(activeStorageNotifier().value(),
                                          std::move(options.controller));
  viewport_ = std::make_unique<ViewportNotifier>();  // offset (0, 0), scale 1
  pendingWire_ = std::make_unique<PendingWireNotifier>();
  hover_ = std::make_unique<HoverNotifier>();
  canvasCtrl_ = std::make_unique<CanvasController>(*ctrl_, *viewport_);
  pendingPlace_ = std::make_unique<PendingPlacementNotifier>();
  // However the armed type is cleared, by a placement or by a tap outside the canvas, the ghost's
  // position goes with it, so code that disarms needn't clear both.
  pendingPlaceListener_ = pendingPlace_->addListener([this] {
    if (!pendingPlace_->value()) ghostPosition_->setValue(std::nullopt);
  });
  viewportCtrl_ = std::make_unique<ViewportController>(*viewport_);
  wireCtrl_ = std::make_unique<WiringController>(*ctrl_, *viewport_, *pendingWire_);
  wireCtrl_->setCurrentColor("default");
  showFaultLog_ = std::make_unique<ValueNotifier<bool>>(false);
  simListener_ = ctrl_->notifier().addListener([this] { onSimNotify(); });
  // Installed on the application rather than on a widget, so the page's keys work whichever widget
  // has the focus. The flag records that there is a filter to remove.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->installEventFilter(this);
    keysInstalled_ = true;
  }
  // The hook is global and may be called or still be running when the page goes, so it holds a
  // QPointer and doSave ends quietly on a null one.
  simSaveHook() = [page = QPointer<SimulatorPageState>(this)] { return doSave(page); };
  backupListener_ = ctrl_->backupOfferNotifier().addListener([this] { onBackupChecked(); });
  if (project_) {
    // The project is copied, since project_ stays with the page, while the document is moved into
    // the callback and on to the loader.
    afterNextFrame(
        this,
        [this, project = *project_, document = std::move(options.projectDocument)] {
          fireAndForget(openProject(QPointer(this), project, document));
        },
        *timers_);
  }
}

// Tears down in order: the global hook and the listeners first, then the event filter and the
// timer, then the notifiers, and last the controllers before the objects they refer to. ctrl_ is
// disposed here while those controllers still exist, but is itself destroyed only with the
// remaining members.
SimulatorPageState::~SimulatorPageState() {
  simIsDirty().setValue(false);
  simSaveHook() = nullptr;
  // Must go before showFaultLog_ is reset below: a late notification would run onSimNotify, which
  // writes through that pointer.
  simListener_.reset();
  backupListener_.reset();
  if (keysInstalled_) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  // The pending callback hides the log through showFaultLog_, so it is cancelled before that
  // notifier is destroyed.
  faultLogTimer_.cancel();
  showFaultLog_.reset();
  librarySheetOpen_.reset();
  propertiesSheetOpen_.reset();
  longPressTip_.reset();
  wireBubbleAnchor_.reset();
  ctrl_->dispose();
  // The controllers hold only references; they go before what they refer to.
  wireCtrl_.reset();
  viewportCtrl_.reset();
  canvasCtrl_.reset();
  viewport_.reset();
  pendingWire_.reset();
  hover_.reset();
  // The listener writes to ghostPosition_ and hangs on pendingPlace_, so it is dropped before
  // either of them.
  pendingPlaceListener_.reset();
  pendingPlace_.reset();
  ghostPosition_.reset();
}

// ---- opening --------------------------------------------------------------------------------

QCoro::Task<void> SimulatorPageState::openProject(QPointer<SimulatorPageState> page,
                                                  ProjectRef project,
                                                  std::shared_ptr<const ProjectData> document) {
  if (!page) co_return;
  std::exception_ptr failure;
  try {
    // The report is not used here: the projects screen checked the document before opening.
    auto loading = page->ctrl_->loadProject(project, std::move(document));
    co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the page closed during loading, a failure is neither logged nor shown, for there is no page
  // left to show it on.
  if (!failure || !page) co_return;
  // Saving over the real project from an empty circuit must not look like the normal case.
  logLine(QStringLiteral("sim.page"), QStringLiteral("load failed: ") + describeException(failure));
  page->services_.showAlert(
      page->context_, QStringLiteral("Could not load project: ") + describeException(failure));
}

// ---- save hook ------------------------------------------------------------------------------

QCoro::Task<void> SimulatorPageState::doSave(QPointer<SimulatorPageState> page) {
  // A project with a name is saved without a question, and a failure there passes to whoever
  // awaits the hook. One without a name goes through the save dialog.
  if (!page) co_return;
  if (!page->ctrl_->projectName()) {
    auto dialog = page->services_.showSaveDialog(page->context_, *page->ctrl_);
    co_await std::move(dialog);
    if (!page) co_return;
    // The dialog's own result isn't used: a circuit still dirty after it closed was not saved. The
    // exception tells the awaiting caller so, where a plain return would look like a finished
    // save.
    if (page->ctrl_->isDirty()) throw SaveCancelledException();
    co_return;
  }
  auto saving = page->ctrl_->saveProjectSilent();
  co_await std::move(saving);
}

// ---- keys -----------------------------------------------------------------------------------

std::optional<PageKeyAction> SimulatorPageState::keyAction(int key,
                                                           Qt::KeyboardModifiers modifiers) {
  // The first row that passes all the tests wins. Ctrl+Shift+Z fails the first row on its refused
  // Shift and matches the second, redo; Z alone fails the first for want of Ctrl or Meta and the
  // second for want of both its modifiers, so it gives nothing.
  for (const KeyRow& row : keyTable()) {
    if (row.key != key) continue;
    if ((modifiers & row.allOf) != row.allOf) continue;
    if (row.anyOf && !(modifiers & row.anyOf)) continue;
    if (modifiers & row.noneOf) continue;
    return row.action;
  }
  return std::nullopt;
}

// Returns true only when the key was acted on, which makes eventFilter swallow it; false lets it
// travel on to its widget.
bool SimulatorPageState::handleKey(const QKeyEvent& event) {
  // Auto-repeat is passed over, so holding Ctrl+Z undoes one step and not a run of them.
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  const auto action = keyAction(event.key(), event.modifiers());
  // In an editable field Backspace and Ctrl+Z belong to the text; without this test they would
  // delete the selected part or undo a circuit edit while the user types.
  if (!action || editableTextFocused()) return false;
  // A dialog over the page owns the keys: an edit now would change what the dialog saves.
  if (modalOpen()) return false;
  switch (*action) {
    case PageKeyAction::undo:
      ctrl_->undo();
      break;
    case PageKeyAction::redo:
      ctrl_->redo();
      break;
    case PageKeyAction::deleteSelection:
      ctrl_->deleteSel();
      break;
    case PageKeyAction::dropWireSelection:
      // Escape means nothing else here: a popup or anything beneath keeps it otherwise.
      if (!ctrl_->notifier().scene().selectedWireId || QApplication::activePopupWidget()) {
        return false;
      }
      // Cleared before the selection, so wireBubblePoint already gives no point when listeners
      // hear of the deselection.
      wireBubbleAnchor_->setValue(std::nullopt);
      ctrl_->selectWire(std::nullopt);
      break;
  }
  return true;
}

bool SimulatorPageState::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleKey(static_cast<const QKeyEvent&>(*event))) {
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// A read-only field doesn't count as editable, so Delete still acts on the circuit while such a
// field has the focus.
bool SimulatorPageState::editableTextFocused() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  if (auto* line = qobject_cast<const QLineEdit*>(focus)) return !line->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(focus)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) return !plain->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(focus)) return !spin->isReadOnly();
  if (auto* combo = qobject_cast<const QComboBox*>(focus)) return combo->isEditable();
  return false;
}

bool SimulatorPageState::modalOpen() const {
  const OverlayHost* host = OverlayHost::of(context_);
  return host && host->modalOpen();
}

// ---- the canvas area ------------------------------------------------------------------------

Point SimulatorPageState::canvasCenter() const {
  // Until the canvas has reported a size there is no centre, and the origin stands in; placeInView
  // tests the size itself and never places there.
  if (!canvasSize_) return {0, 0};
  return {canvasSize_->width() / 2, canvasSize_->height() / 2};
}

std::optional<std::string> SimulatorPageState::dropFromLibrary(std::string_view typeId, Point q) {
  if (!canvasSize_ || !kCatalog.contains(typeId)) return std::nullopt;
  return canvasCtrl_->dropComponent(typeId, q);
}

// The type is copied out before anything is cleared. The page is disarmed at the end even when the
// type isn't in the catalog and nothing was placed.
void SimulatorPageState::commitPendingAt(Point q) {
  const std::optional<std::string> type = pendingPlace_->value();
  ghostPosition_->setValue(std::nullopt);
  if (type) placeCentredAt(*type, q);
  pendingPlace_->clear();
}

std::optional<std::string> SimulatorPageState::placeInView(std::string_view typeId) {
  if (!canvasSize_) return std::nullopt;
  return placeCentredAt(typeId, canvasCenter());
}

// Takes q in screen coordinates. The half size is taken off after the conversion because the
// catalog's sizes are in world units: at offset (0, 0) and scale 1, an 80 by 40 part at q (400,
// 300) gets its corner at (360, 280) before snapping.
std::optional<std::string> SimulatorPageState::placeCentredAt(std::string_view typeId, Point q) {
  const CompDef* def = kCatalog.find(typeId);
  if (!def) return std::nullopt;
  const Point w = viewport_->state().screenToWorld(q);
  return ctrl_->placeComponent(typeId, snapToGrid(w.x - def->w / 2), snapToGrid(w.y - def->h / 2));
}

// Does nothing while a component is selected too, or when no wire is.
void SimulatorPageState::recolorSelectedWire(const std::string& color) {
  const CircuitState& circuit = ctrl_->circuit();
  if (circuit.selectedWireId() && !circuit.selectedId()) {
    ctrl_->setWireColor(*circuit.selectedWireId(), color);
  }
}

std::optional<Point> SimulatorPageState::wireBubblePoint() const {
  const std::optional<Point>& anchor = wireBubbleAnchor_->value();
  const Scene& scene = ctrl_->notifier().scene();
  if (!anchor || !scene.selectedWireId) return std::nullopt;
  const CircuitState& circuit = ctrl_->circuit();
  const auto& wires = circuit.wires();
  const auto wire = std::find_if(wires.begin(), wires.end(),
                                 [&](const WireData& w) { return w.id == *scene.selectedWireId; });
  // The selected id comes from the published scene but the wires from the circuit, so the wire may
  // not be found; then there is no bubble.
  if (wire == wires.end()) return std::nullopt;
  // No hit leaves the id empty, the search below then matches nothing, and the spot is worked out
  // with a null beneath.
  const std::optional<std::string> beneathId = canvasCtrl_->hitTest(*anchor);
  const auto& comps = circuit.components();
  const auto beneath = std::find_if(comps.rbegin(), comps.rend(), [&](const CompInstance& c) {
    return beneathId && c.id == *beneathId;
  });
  return wireBubbleSpot({.components = comps,
                         .wire = *wire,
                         .beneath = beneath != comps.rend() ? &*beneath : nullptr,
                         .view = viewport_->state(),
                         .area = canvasSize_},
                        *anchor, WireDeleteBubble::kDiameter / 2 + kBubbleClearance);
}

void SimulatorPageState::deleteSelectedWire() {
  const Scene& scene = ctrl_->notifier().scene();
  if (scene.selectedWireId) ctrl_->removeWire(*scene.selectedWireId);
}

// ---- fault log ------------------------------------------------------------------------------

void SimulatorPageState::onSimNotify() {
  const Scene& scene = ctrl_->notifier().scene();
  // Stopping hides the log and forgets the last error, so a fault that is still there at the next
  // start opens the log again.
  if (!scene.running) {
    faultLogTimer_.cancel();
    showFaultLog_->setValue(false);
    previousError_ = false;
    return;
  }
  const auto& faults = scene.result.faults();
  const bool error =
      std::any_of(faults.begin(), faults.end(), [](const SimFault& f) { return f.level == "err"; });
  // Opens only when errors appear, not while they last. With an error on two notifications
  // running, the second neither reopens the log nor extends its time; if the error clears and
  // returns, the old timer is cancelled and the log gets its full time afresh.
  if (error && !previousError_) {
    faultLogTimer_.cancel();
    showFaultLog_->setValue(true);
    faultLogTimer_ = timers_->singleShot(kFaultLogMs, [this] { showFaultLog_->setValue(false); });
  }
  previousError_ = error;
}

// ---- recovery offer -------------------------------------------------------------------------

void SimulatorPageState::onBackupChecked() {
  const auto offer = ctrl_->backupOfferNotifier().value();
  // An offer is asked about once: later notifications with the same value stop here, as do those
  // that come while a question is waiting or open.
  if (!offer || askingRecovery_ || offer == offerAsked_) return;
  offerAsked_ = offer;
  // Set now and not when the dialog opens, or a second notification before the next frame would
  // queue a second dialog.
  askingRecovery_ = true;
  afterNextFrame(
      this, [this, info = *offer] { fireAndForget(presentRecovery(QPointer(this), info)); },
      *timers_);
}

QString SimulatorPageState::recoveryMessage(const BackupRecoveryInfo& offer,
                                            const QString& savedAgo) {
  // Equal names mean only the content differs, and the text gives the backup's age. With different
  // names, say 'Pump A' and 'Pump B', it names both and savedAgo goes unused.
  if (offer.backupName == offer.currentName) {
    return QStringLiteral(
               "This project was updated on another device. Your earlier version from ") +
           savedAgo + QStringLiteral(" is safe if you want it back.");
  }
  return QStringLiteral("You renamed this to '") + offer.backupName +
         QStringLiteral("' offline. Another device updated it as '") + offer.currentName +
         QStringLiteral("'. Your offline version is safe if you want it back.");
}

QCoro::Task<void> SimulatorPageState::presentRecovery(QPointer<SimulatorPageState> page,
                                                      BackupRecoveryInfo offer) {
  if (!page) co_return;
  const QString message =
      recoveryMessage(offer, page->services_.relativeTime(UtcTime::fromDateTime(offer.savedAt)));
  auto shown = showKModal<bool>(
      page->context_,
      [page, message, offer](ModalContext<bool> ctx) {
        // Each button closes the dialog first; its operation then runs on its own, on the offer
        // the dialog showed (a newer one made meanwhile is asked about next).
        auto discard = [page, ctx, offer] {
          ctx.close(false);
          if (page) fireAndForget(page->ctrl_->discardBackup(offer));
        };
        auto restore = [page, ctx, offer] {
          ctx.close(true);
          if (page) fireAndForget(restoreAndReport(page, offer));
        };
        return makePageDialogCard(
            "recovery_dialog", QStringLiteral("Offline changes saved"), message,
            {{"btn_discard_backup", QStringLiteral("Discard it"), false, discard},
             // Discarding loses the offline version for good; restoring loses nothing yet.
             {"btn_restore_backup", QStringLiteral("Restore my version"), true, restore, true}});
      },
      ModalOptions{.barrierDismissible = false});
  // Waits only for the dialog to close; the answer is dropped because the buttons' own callbacks
  // have started the work.
  co_await std::move(shown);
  if (!page) co_return;
  // Has to be cleared before onBackupChecked below, which would otherwise return at once and leave
  // the newer offer unasked.
  page->askingRecovery_ = false;
  // An offer made while the question was open.
  page->onBackupChecked();
}

QCoro::Task<void> SimulatorPageState::restoreAndReport(QPointer<SimulatorPageState> page,
                                                       BackupRecoveryInfo offer) {
  if (!page) co_return;
  std::optional<QString> moved;
  try {
    auto restoring = page->ctrl_->restoreBackup(offer);
    co_await std::move(restoring);
  } catch (...) {
    // Stays empty when the exception is of another kind; the check of the standing offer below
    // then decides whether an error is shown.
    moved = movedRefusal(std::current_exception());
  }
  if (moved) {
    // Nothing was restored: the backup is the text the moved project had.
    if (page) KToast::show(page->context_, *moved, KToastType::info);
    co_return;
  }
  // The controller keeps its other failures to itself; the offer still standing means it failed.
  if (page && page->ctrl_->backupOfferNotifier().value() == offer) {
    page->services_.showErrorToast(page->context_, QString::fromLatin1(kRestoreFailed));
  }
}

}  // namespace korvane
