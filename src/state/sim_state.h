// The live side of the simulator page: the open circuit, its run and stop, the 100 ms tick, the
// edits with their undo and redo lists, and the scene every change is published as. The
// workspace creates one when the page opens and disposes it when the page closes; the canvas and
// panels only read `notifier()`.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "engine/clock.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"
#include "engine/state_delta.h"
#include "engine/tick_orchestrator.h"
#include "state/circuit_state.h"
#include "state/sim_notifier.h"

namespace korvane {

class SaveStorage;

// Raised by the workspace's save routine when the user left the save dialog without saving; the
// navigation guards catch it and stay on the page.
class SaveCancelledException : public std::exception {
 public:
  const char* what() const noexcept override { return "save cancelled"; }
};

// A newer local backup of the open project, offered for restore.
struct BackupRecoveryInfo {
  QString projectId;
  QString backupPath;
  QDateTime savedAt;
  QString backupName;   // "" when the backup has none
  QString currentName;  // the open project's name when offered, "" when none
  friend bool operator==(const BackupRecoveryInfo&, const BackupRecoveryInfo&) = default;
};

struct SimControllerOptions {
  // The solve step; null means a synchronous driver over a new tick orchestrator.
  std::unique_ptr<SolveDriver> driver;
  // Handed to every tick; null means the system clock. Must outlive the controller.
  const Clock* clock = nullptr;
  // The run, countdown and name-flash timers; null means TimerSource::system().
  TimerSource* timers = nullptr;
};

// A QObject only so that its asynchronous operations can tell, after each await, whether the
// page closed meanwhile (OwnerGuard).
class SimController : public QObject {
 public:
  // How many undo copies are kept.
  static constexpr std::size_t kUndoLimit = 30;
  static constexpr int kTickIntervalMs = 100;
  static constexpr int kNameFlashMs = 2200;

  // The store is used for the page's lifetime and never replaced. Leaves the session-wide
  // values (simIsDirty, simSaveHook) alone.
  explicit SimController(std::shared_ptr<SaveStorage> storage, SimControllerOptions options = {});
  ~SimController() override;
  SimController(const SimController&) = delete;
  SimController& operator=(const SimController&) = delete;

  // ---- what the workspace reads ----
  CircuitState& circuit() { return circuit_; }
  const CircuitState& circuit() const { return circuit_; }
  SimNotifier& notifier() { return *notifier_; }
  const std::optional<QString>& projectName() const { return projectName_; }
  bool isDirty() const { return isDirty_; }
  // The "projectId" written into the next save.
  const QString& overwriteProjectId() const { return overwriteProjectId_; }
  ValueNotifier<std::optional<QString>>& nameFlashNotifier() { return nameFlashNotifier_; }
  ValueNotifier<std::optional<QString>>& projectNameNotifier() { return projectNameNotifier_; }
  ValueNotifier<bool>& dirtyNotifier() { return dirtyNotifier_; }
  ValueNotifier<std::optional<BackupRecoveryInfo>>& backupOfferNotifier() {
    return backupOfferNotifier_;
  }
  // The simulation runs exactly while its 100 ms timer is set.
  bool running() const { return runTimer_.has_value(); }

  // ---- run and publish ----
  // Starts the 100 ms ticks after one tick with time step 0; nothing while running.
  void run();
  // Stops the ticks and puts every driven device and live reading back to rest; also while
  // stopped. Leaves the dirty flag and the undo list alone.
  void stop();
  // After every edit: one tick with time step 0 while running, a republish while stopped. An
  // error of that tick reaches the caller.
  void simUpdate();
  // Publishes the circuit with the latest result, without solving.
  void repaint();
  // Stops every timer and clears the session's dirty flag and save hook; the circuit stays and
  // nothing is published. The workspace calls it when the page closes.
  void dispose();

  // ---- edits ----
  // Each edit that names a missing component or wire does nothing, except removeComponent,
  // removeWire and setProp, which still record and mark as their notes say.

  // Places a new component of the type at (x, y) and gives its id. An unknown type raises
  // ArgumentError before anything changes.
  std::string placeComponent(std::string_view typeId, double x, double y);
  void addComponent(CompInstance component);
  // A copy 20 units right and below, with a fresh id, the source's properties and
  // "<label> (2)"; a rosette or panel copy is laid out from its properties.
  void dupComp(std::string_view id);
  // A quarter turn; an auxiliary block then snaps back against its contactor.
  void rotateComponent(std::string_view id);
  // Also the wires at either end. Records and marks dirty even when the id is missing.
  void removeComponent(std::string_view id);
  void removeWire(std::string_view id);
  // The selected wire when there is one, else the selected component.
  void deleteSel();
  // Taken as it comes: the wiring controller builds and checks it.
  void addWire(WireData wire);
  // Never solves, not even while running.
  void setWireColor(std::string_view id, const std::string& color);
  // An empty text changes nothing.
  void setLabel(std::string_view id, const std::string& text);
  // Refuses the live readings ("_measI", ...); holds ratio settings and a drive's output
  // frequency to their ranges; lays out rosettes and panels from "outs" and "size".
  void setProp(std::string_view id, const std::string& key, Json value);
  // Empties the circuit (recorded for undo first) and stops a running simulation.
  void clearAll();
  void selectWire(std::optional<std::string> id);

  // ---- undo and redo ----
  // Records the present circuit (at most 30 copies) and empties the redo list. The workspace
  // calls it when a drag starts.
  void pushHistory();
  void undo();
  void redo();

  // Moves a "cont_aux" block against the right side of the nearest contactor closer than 120
  // units. Records, marks and publishes nothing: the caller does.
  void snapAuxToContactor(std::string_view id);

 private:
  friend class SimControllerTestAccess;

  void tick(double dt);
  void timerTick();
  void applyMotorRotation();
  void moveSolenoids(double dt);
  Scene scene(const SolveResult& result) const;
  // isDirty, then dirtyNotifier, then the session's simIsDirty.
  void setDirty(bool flag);
  // Shows the name for 2200 ms; a second flash restarts the time.
  void flashProjectName(std::optional<QString> name);
  void cancelCountdown();
  void record(std::vector<CircuitSnapshot>& stack);

  std::shared_ptr<SaveStorage> storage_;
  std::unique_ptr<SolveDriver> driver_;
  const Clock* clock_;
  TimerSource* timers_;

  CircuitState circuit_;
  TransientStore transientStore_;
  SolveResult lastResult_;
  std::optional<TimerHandle> runTimer_;
  // The countdown of a timer started by hand while stopped; run, stop, undo and redo end it.
  std::optional<TimerHandle> countdownTimer_;
  std::optional<TimerHandle> flashTimer_;
  bool tickBusy_ = false;
  bool disposed_ = false;
  // Messages of failed timer ticks already reported in this run: a fault that repeats every
  // 100 ms is reported once.
  QSet<QString> reportedTickErrors_;
  std::vector<CircuitSnapshot> undoStack_;
  std::vector<CircuitSnapshot> redoStack_;

  std::optional<QString> projectName_;
  QString overwriteProjectId_;
  bool isDirty_ = false;
  ValueNotifier<std::optional<QString>> nameFlashNotifier_;
  ValueNotifier<std::optional<QString>> projectNameNotifier_;
  ValueNotifier<bool> dirtyNotifier_{false};
  ValueNotifier<std::optional<BackupRecoveryInfo>> backupOfferNotifier_;
  std::unique_ptr<SimNotifier> notifier_;
};

}  // namespace korvane
