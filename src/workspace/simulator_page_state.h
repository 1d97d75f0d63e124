// Everything one open simulator page owns and decides, apart from its widgets: the simulation
// controller of the open circuit, the canvas notifiers and the interaction controllers, the
// opening load, the process-wide save hook, the page's keys, when the fault log shows, and the
// offer to restore offline changes. The page widget builds its views over it; tests drive it
// without showing anything.
#pragma once

#include <QCoro/QCoroFwd>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "core/utc_time.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"
#include "state/sim_controller.h"
#include "workspace/dialogs/update_flow_options.h"

class QKeyEvent;
class QWidget;

namespace korvane {

class CanvasController;
class HoverNotifier;
class PendingPlacementNotifier;
class PendingWireNotifier;
class ViewportController;
class ViewportNotifier;
class WiringController;

// What the page asks of dialogs and messages that other parts of the application provide. An
// empty member takes its default (defaultSimulatorPageServices); tests replace them with fakes.
struct SimulatorPageServices {
  // Opens the save dialog for the controller over `context` and completes once it has closed.
  std::function<QCoro::Task<void>(QWidget* context, SimController& controller)> showSaveDialog;
  // The relative-time text of an instant ("Just now", "5m ago", ...).
  std::function<QString(UtcTime time)> relativeTime;
  std::function<void(QWidget* context, const QString& message)> showErrorToast;
  // An alert over `context`; runs on without being awaited.
  std::function<void(QWidget* context, const QString& message)> showAlert;
};

// The production services: the workspace's Save dialog, the shell's relative time on the system
// clock, the shell's error toast and the modal kit's alert.
SimulatorPageServices defaultSimulatorPageServices();

struct SimulatorPageOptions {
  // For the page's simulation controller.
  SimControllerOptions controller;
  // The fault-log timer and the after-a-frame steps; null means TimerSource::system().
  TimerSource* timers = nullptr;
  SimulatorPageServices services;
  // The update check that the Open dialog's version gate and load report can start.
  UpdateFlowOptions updates;
  // The project's document as the check before opening read and decoded it: the open takes it
  // instead of reading and decoding the file again.
  std::shared_ptr<const ProjectData> projectDocument;
};

enum class PageKeyAction { undo, redo, deleteSelection, dropWireSelection };

class SimulatorPageState : public QObject {
 public:
  static constexpr int kFaultLogMs = 4000;

  // Runs the opening steps: binds a new controller to the store in force now, makes the
  // notifiers and controllers, listens to the scene and the backup offer, takes the keys and the
  // save hook, and loads the project (a row's: by its id) after the first frame. `context` (the
  // page widget) anchors dialogs, toasts and the modal check; it must outlive the state.
  SimulatorPageState(std::optional<ProjectRef> project, QWidget* context,
                     SimulatorPageOptions options = {});
  // The closing steps: the session's dirty flag and save hook cleared, every listener, the key
  // filter and the timer gone, the controller disposed.
  ~SimulatorPageState() override;
  SimulatorPageState(const SimulatorPageState&) = delete;
  SimulatorPageState& operator=(const SimulatorPageState&) = delete;

  std::optional<QString> projectName() const {
    return project_ ? std::optional<QString>(project_->name) : std::nullopt;
  }
  const std::optional<ProjectRef>& project() const { return project_; }
  QWidget* context() const { return context_; }
  const UpdateFlowOptions& updates() const { return updates_; }

  SimController& controller() { return *ctrl_; }
  ViewportNotifier& viewport() { return *viewport_; }
  PendingWireNotifier& pendingWire() { return *pendingWire_; }
  HoverNotifier& hover() { return *hover_; }
  CanvasController& canvasController() { return *canvasCtrl_; }
  PendingPlacementNotifier& pendingPlacement() { return *pendingPlace_; }
  // Where the tap-to-place ghost is drawn, in the canvas area's own coordinates.
  ValueNotifier<std::optional<Point>>& ghostPosition() { return *ghostPosition_; }
  ViewportController& viewportController() { return *viewportCtrl_; }
  WiringController& wiringController() { return *wireCtrl_; }
  ValueNotifier<bool>& showFaultLog() { return *showFaultLog_; }
  // Phone layout only.
  ValueNotifier<bool>& librarySheetOpen() { return *librarySheetOpen_; }
  ValueNotifier<bool>& propertiesSheetOpen() { return *propertiesSheetOpen_; }
  // The terminal whose tooltip a touch long press asked for.
  ValueNotifier<std::optional<WireEnd>>& longPressTip() { return *longPressTip_; }
  // Where the wire-delete bubble stands, in world coordinates.
  ValueNotifier<std::optional<Point>>& wireBubbleAnchor() { return *wireBubbleAnchor_; }

  // ---- the canvas area ----
  // The canvas area's size in its own logical pixels while it is laid out; none before.
  void setCanvasSize(std::optional<QSizeF> size) { canvasSize_ = size; }
  const std::optional<QSizeF>& canvasSize() const { return canvasSize_; }
  // The area's centre in its own coordinates, (0, 0) while it is not laid out: the zoom
  // column zooms about it.
  Point canvasCenter() const;
  // A library card dropped with its drag image's top-left corner at `q` (canvas-area
  // coordinates): the new component's id, or none when the area is not laid out or the
  // catalogue lacks the type.
  std::optional<std::string> dropFromLibrary(std::string_view typeId, Point q);
  // A tap at `q` (canvas-area coordinates) while a type is armed: places it centred on the tap,
  // snapped to the grid, when the catalogue has it; disarms in every case.
  void commitPendingAt(Point q);
  // A library card chosen by keyboard, which cannot drag: places the type centred in the view,
  // snapped to the grid; its id, or none as for a drop.
  std::optional<std::string> placeInView(std::string_view typeId);
  // The wire-colour bar's choice: recolours the selected wire unless a component is selected.
  void recolorSelectedWire(const std::string& color);
  // Where the wire-delete bubble shows, in canvas-area coordinates: the anchor under the
  // current view, moved along the wire off a component it lies on, while the scene's selected
  // wire exists; none otherwise.
  std::optional<Point> wireBubblePoint() const;
  // The bubble's action: removes the selected wire.
  void deleteSelectedWire();

  // The save hook: opens the save dialog for an unnamed circuit (raising
  // SaveCancelledException when it is still unsaved afterwards) or saves a named one under its
  // name, whose failure reaches the caller. Nothing once the page is gone.
  static QCoro::Task<void> doSave(QPointer<SimulatorPageState> page);

  // The row of the page's key table that a key press matches, or none.
  static std::optional<PageKeyAction> keyAction(int key, Qt::KeyboardModifiers modifiers);
  // Whether the page handled a key press (and so consumed it).
  bool handleKey(const QKeyEvent& event);

  // The recovery dialog's text: the same-name text with the backup's relative time, or the
  // renamed text.
  static QString recoveryMessage(const BackupRecoveryInfo& offer, const QString& savedAgo);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<void> openProject(QPointer<SimulatorPageState> page, ProjectRef project,
                                       std::shared_ptr<const ProjectData> document);
  static QCoro::Task<void> restoreAndReport(QPointer<SimulatorPageState> page,
                                            BackupRecoveryInfo offer);
  static QCoro::Task<void> presentRecovery(QPointer<SimulatorPageState> page,
                                           BackupRecoveryInfo offer);
  void onSimNotify();
  void onBackupChecked();
  // Places the type centred on `q` (canvas-area coordinates), snapped to the grid.
  std::optional<std::string> placeCentredAt(std::string_view typeId, Point q);
  bool editableTextFocused() const;
  bool modalOpen() const;

  std::optional<ProjectRef> project_;
  QPointer<QWidget> context_;
  TimerSource* timers_;
  SimulatorPageServices services_;
  UpdateFlowOptions updates_;

  // The table of owned objects, in the order they are made.
  std::unique_ptr<SimController> ctrl_;
  std::unique_ptr<ViewportNotifier> viewport_;
  std::unique_ptr<PendingWireNotifier> pendingWire_;
  std::unique_ptr<HoverNotifier> hover_;
  std::unique_ptr<CanvasController> canvasCtrl_;
  std::unique_ptr<PendingPlacementNotifier> pendingPlace_;
  std::unique_ptr<ValueNotifier<std::optional<Point>>> ghostPosition_;
  std::unique_ptr<ViewportController> viewportCtrl_;
  std::unique_ptr<WiringController> wireCtrl_;
  std::unique_ptr<ValueNotifier<bool>> showFaultLog_;
  std::unique_ptr<ValueNotifier<bool>> librarySheetOpen_;
  std::unique_ptr<ValueNotifier<bool>> propertiesSheetOpen_;
  std::unique_ptr<ValueNotifier<std::optional<WireEnd>>> longPressTip_;
  std::unique_ptr<ValueNotifier<std::optional<Point>>> wireBubbleAnchor_;
  std::optional<QSizeF> canvasSize_;
  TimerHandle faultLogTimer_;
  bool previousError_ = false;
  Subscription backupListener_;
  // The offer the recovery question shows or last showed: each offer is asked once, one at a
  // time, and one made while a question is open waits for its end.
  std::optional<BackupRecoveryInfo> offerAsked_;
  bool askingRecovery_ = false;

  Subscription pendingPlaceListener_;
  Subscription simListener_;
  bool keysInstalled_ = false;
};

}  // namespace korvane
