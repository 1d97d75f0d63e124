// The live side of the simulator page: the open circuit, its run and stop, the 100 ms tick, the
// edits with their undo and redo lists, the operating actions, loading and saving the open
// project, and the scene every change is published as. The workspace creates one when the page
// opens and disposes it when the page closes; the canvas and panels only read `notifier()`.
//
// Its units, one job each:
//   sim_controller.cpp              construction, run and stop, the tick, publishing, disposal
//   sim_controller_edits.cpp        edits of components and wires, undo and redo
//   sim_controller_operate.cpp      operating the devices by hand (no undo entry)
//   sim_controller_persistence.cpp  loading, saving, listing and deleting projects; backups
#pragma once

#include <QCoro/QCoroFwd>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "data/migration_report.h"
#include "data/storage/save_storage.h"
#include "engine/clock.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"
#include "engine/state_delta.h"
#include "engine/tick_orchestrator.h"
#include "state/circuit_state.h"
#include "state/sim_notifier.h"

namespace korvane {

struct ProjectData;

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
  // The store's move count the offer was read at: a move since then took projectId, and the
  // store refuses to restore through it.
  std::uint64_t movesSeen = 0;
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
  // Hands each due tick of a run to `gate` in two pieces, the solve and then, from within it,
  // the publishing of its result; the gate runs each at once or a little later (the canvas keeps
  // them out of frames full of other work, and the publishing out of the solve's frame time).
  // Without a gate every tick runs whole when due. A piece held past the end of its run never
  // runs.
  using TickGate = std::function<void(std::function<void()> tick)>;
  void setTickGate(TickGate gate) { tickGate_ = std::move(gate); }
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
  // Marks the project dirty without recording: a drag that left a component somewhere new
  // (its undo entry was recorded when the drag started).
  void markDirty();
  void undo();
  void redo();

  // Moves a "cont_aux" block against the right side of the nearest contactor closer than 120
  // units. Records, marks and publishes nothing: the caller does.
  void snapAuxToContactor(std::string_view id);

  // ---- operating devices ----
  // None records an undo entry. Each does nothing for an id that no component has, except
  // setComponentState. The ones marked "stopped only" do nothing at all while running.

  // Steps a cam or selector switch "0" -> "1" -> "2" -> "0", swaps a transfer switch between
  // "main" and "gen" (remembering a hand choice of "gen" for the run), else "on" <-> "off".
  // Marks dirty.
  void togOn(std::string_view id);
  // Flips one gang of a "on-off"-style state word; an index outside the gangs does nothing, not
  // even a dirty mark.
  void togGang(std::string_view id, int index);
  // Stopped only: "on" <-> "off"; a solenoid stands at its end position. Marks dirty.
  void togLoad(std::string_view id);
  // Stopped only: energizes or releases a coil by hand, and the auxiliary blocks clipped to a
  // contactor follow it without a solve. Marks dirty.
  void togE(std::string_view id);
  // Stopped only: previews one lamp ("R", "Y" or "G") of a tower light.
  void togTowerLamp(std::string_view id, const std::string& lamp);
  // "on" <-> "normal".
  void setSensorState(std::string_view id);
  // The properties panel's state choice; updates even when no component has the id.
  void setComponentState(std::string_view id, const std::string& state);
  void setCamPos(std::string_view id, const std::string& position);
  void momentaryPress(std::string_view id);
  void momentaryRelease(std::string_view id);
  // An "olr" goes back to "normal"; any other device: "trip" resets to "off" (with its phases
  // seen as dead), any other word trips it by hand.
  void resetComp(std::string_view id);
  void resetOvuv(std::string_view id);
  void resetPhaseFail(std::string_view id);
  // Only for on- and off-delay timers. While running the timer behaviour takes it as a start;
  // while stopped the timer counts its "timeS" down in 50 ms steps, then switches over.
  void triggerManualTimerStart(std::string_view id);

  // ---- projects ----
  // What fails to decode (FormatError; UnsupportedOperationError for a newer schema) fails
  // before anything changes. A load stops the run, empties undo and redo and ends with a
  // backup check whose offer arrives later through backupOfferNotifier().

  // None, and nothing changes, when the store has no such project. What was picked from a list
  // goes by the row's ref (its id, when it has one): another project may bear its name.
  // decodedBefore: the document as a check just before read and decoded it, taken instead of
  // reading and decoding again.
  QCoro::Task<std::optional<MigrationReport>> loadProject(
      ProjectRef project, std::shared_ptr<const ProjectData> decodedBefore = nullptr);
  QCoro::Task<MigrationReport> loadFromJson(QString text);
  // Saves under the name with the open project's id. A failing store leaves the project dirty
  // under its former name and the error reaches the caller.
  QCoro::Task<void> saveProject(QString name);
  // saveProject under the open name; nothing when the project has none yet.
  QCoro::Task<void> saveProjectSilent();
  // Saves under the name over the project `overwrite` names (a listed row's reference, refused
  // with ProjectMovedError once a move since its listing took its id), or as a new project with
  // a fresh id; the saved project becomes the open one.
  QCoro::Task<void> saveProjectAsNew(QString name,
                                     std::optional<ProjectRef> overwrite = std::nullopt);
  // The store the page was given (none in some tests): a question about one of its projects
  // watches its moves.
  const std::shared_ptr<SaveStorage>& storage() const { return storage_; }
  // The store's list: its newest projects (at most 50 from the local store).
  QCoro::Task<QList<ProjectMeta>> listProjects();
  // Every stored project, for name-clash checks that must not miss an older one.
  QCoro::Task<QList<ProjectMeta>> listAllProjects();
  // Leaves the open circuit alone, even when it is the deleted project; that one (the project
  // of the same id) then loses its name and id and becomes unsaved.
  QCoro::Task<void> deleteProject(ProjectRef project);
  // Opens the offered backup in place of the project, written through the store as a save is
  // (the text it replaces is kept). Fails only with ProjectMovedError, having done nothing, when
  // a move since the offer took the project's id; any other error is logged and reported to the
  // error hooks, and what the steps before it did remains. Without an offer given, the current
  // one. A newer backup the store kept meanwhile is offered next.
  QCoro::Task<void> restoreBackup(std::optional<BackupRecoveryInfo> offer = std::nullopt);
  // Deletes the offered backup and the project's older ones through the store, never a newer
  // one, which is offered next; an error of the deletion reaches the caller. A move since the
  // offer took the id: nothing is deleted and the offer is dropped.
  QCoro::Task<void> discardBackup(std::optional<BackupRecoveryInfo> offer = std::nullopt);

 private:
  friend class SimControllerTestAccess;

  // Takes the store's moves since the last look: when one took the open project's id, the page
  // goes on under the new id and the name the moved document bears, dirty flag and undo kept, so
  // that its next save lands on its own project and never on what the old id names now.
  void followMoves();
  // Takes the store's replacements since the last look: when another device's text replaced the
  // open project's here, what the page shows is no longer what is stored. It becomes changed,
  // and the kept backup is offered at once.
  void followReplaced();

  void tick(double dt);
  // Solves one step and moves what moves with it.
  void advance(double dt);
  void timerTick();
  // A timer tick's error goes to the hooks, once per run for each message.
  void reportTickError(std::exception_ptr error);
  void applyMotorRotation();
  void moveSolenoids(double dt);
  Scene scene(const SolveResult& result) const;
  // isDirty, then dirtyNotifier, then the session's simIsDirty.
  void setDirty(bool flag);
  // Shows the name for 2200 ms; a second flash restarts the time.
  void flashProjectName(std::optional<QString> name);
  void cancelCountdown();
  void record(std::vector<CircuitSnapshot>& stack);

  // Operating steps.
  void mirrorAuxContacts();
  void startCountdown(const CompInstance& timer);
  void countdownStep();
  // Project steps.
  // The one step every load passes through, from any route and for a restored backup too.
  MigrationReport applyDocument(ProjectData project);
  void checkForBackup();
  QCoro::Task<void> offerBackup(QString projectId, std::shared_ptr<SaveStorage> store);
  // Saves under the name as the project the reference names; adoptId makes its id the open
  // project's afterwards.
  QCoro::Task<void> saveAs(QString name, ProjectRef target, bool adoptId);
  SaveStorage& store() const;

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
  // What the countdown counts: the timer by id, never by reference, since a load or an edit
  // may replace the component meanwhile.
  std::string countdownId_;
  double countdownTimeS_ = 0;
  double countdownElapsed_ = 0;
  // Loads so far; the countdown's displays belong to the circuit it started in.
  long long loadCount_ = 0;
  long long countdownLoad_ = 0;
  std::optional<TimerHandle> flashTimer_;
  bool tickBusy_ = false;
  TickGate tickGate_;
  std::shared_ptr<const int> runToken_;  // one per run, for the ticks a gate holds
  bool disposed_ = false;
  // Messages of failed timer ticks already reported in this run: a fault that repeats every
  // 100 ms is reported once.
  QSet<QString> reportedTickErrors_;
  std::vector<CircuitSnapshot> undoStack_;
  std::vector<CircuitSnapshot> redoStack_;

  // Follows the store's moves of the open project's text to another id (followMoves).
  Subscription moveSub_;
  std::uint64_t movesSeen_ = 0;
  // Hears the store's replacements of projects' texts by another device's (followReplaced).
  Subscription replacedSub_;
  std::uint64_t replacedHeard_ = 0;
  // The store's replaced count when the page last read or wrote its project's stored text: a
  // save keeps what another device put there since.
  std::uint64_t storedAt_ = 0;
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
