/*
 * Drives the simulator page through opening, keys, the fault log, the save hook, closing and the
 * recovery dialog. Most tests open a page with open(), arrange the in-memory store, the driver's
 * answer or a backup offer, and then move fake timers by hand, so a step that waits for the first
 * frame runs when nextFrame() is called. The save hook and the dirty flag are session globals that
 * outlive a page, which is why the fixture resets them around each test. The key table and the
 * recovery texts are checked through static functions without a page.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "canvas/circuit_canvas.h"
#include "canvas/viewport.h"
#include "interaction/canvas_controller.h"
#include "interaction/viewport_controller.h"
#include "interaction/wiring_controller.h"
#include "state/pending_placement.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// ---- opening --------------------------------------------------------------------------------

TEST_F(SimulatorPageTest, OpensAtTheDefaultViewAndLoadsTheProjectAfterTheFirstFrame) {
  store->docs.insert("A", bulbDocument("A"));
  open("A");
  SimulatorPageState& state = page->state();
  EXPECT_EQ(state.viewport().state(), (ViewportState{0, 0, 1}));
  EXPECT_EQ(state.wiringController().currentColor(), "default");
  EXPECT_FALSE(state.showFaultLog().value());
  EXPECT_TRUE(bool(simSaveHook()));
  EXPECT_EQ(store->loads, 0);  // not before the first frame

  // Advancing the fake timers by zero is enough to release what waits for the first frame. The
  // stored document holds one bulb, hence the single component below.
  nextFrame();
  EXPECT_EQ(store->loads, 1);
  EXPECT_EQ(componentCount(), 1u);
  EXPECT_EQ(sim().projectName(), std::optional<QString>("A"));
  EXPECT_TRUE(alerts.isEmpty());
}

// Two pages share one store, so one count covers both cases: the first page gets its frame but has
// no name, the second has a name but is deleted before its frame.
TEST_F(SimulatorPageTest, APageWithoutANameOrClosedBeforeItsFirstFrameLoadsNothing) {
  open();
  nextFrame();
  closePage();
  open("A");
  closePage();
  // The frame passes after the page is gone. A load still waiting on the timers would run here and
  // raise the count to 1.
  nextFrame();
  EXPECT_EQ(store->loads, 0);
}

TEST_F(SimulatorPageTest, AFailedLoadShowsTheAlertAndLeavesTheCircuitEmpty) {
  store->failLoad = true;
  open("A");
  nextFrame();
  // The text after the colon is the message of the StorageError that the store throws, passed on
  // unchanged.
  EXPECT_EQ(alerts, QStringList{"Could not load project: Cannot read: device not ready"});
  EXPECT_EQ(componentCount(), 0u);
  EXPECT_EQ(sim().projectName(), std::nullopt);
}

// The active store is swapped between opening and the first frame, so the load that follows shows
// which one the page took. The first store is empty, but it counts a load before looking the name
// up, so its count still reaches 1.
TEST_F(SimulatorPageTest, ThePageBindsTheStoreInForceWhenItOpens) {
  open("A");
  auto later = std::make_shared<MemoryStore>();
  later->docs.insert("A", bulbDocument("A"));
  activeStorageNotifier().setValue(later);
  nextFrame();
  EXPECT_EQ(store->loads, 1);
  EXPECT_EQ(later->loads, 0);
}

TEST_F(SimulatorPageTest, DisarmingTapToPlaceDropsTheGhost) {
  open();
  SimulatorPageState& state = page->state();
  state.pendingPlacement().setValue("bulb");
  state.ghostPosition().setValue(Point{40, 50});
  // Changing the armed part from one to another keeps the ghost; it goes when nothing is armed any
  // more.
  state.pendingPlacement().setValue("fan");
  EXPECT_TRUE(state.ghostPosition().value().has_value());
  state.pendingPlacement().clear();
  EXPECT_EQ(state.ghostPosition().value(), std::nullopt);
}

// ---- keys -----------------------------------------------------------------------------------

TEST(SimulatorPageKeys, TheKeyTable) {
  using A = PageKeyAction;
  const auto ctrl = Qt::ControlModifier;
  const auto meta = Qt::MetaModifier;
  const auto shift = Qt::ShiftModifier;
  // An empty action means the page leaves the key alone. The rows fix the less obvious
  // combinations: Z with Shift redoes when Ctrl is held, with or without Meta, but Meta and Shift
  // alone do nothing; Y redoes with Ctrl, and adding Meta cancels it. Delete and Backspace are
  // listed once bare and once with modifiers, and both delete.
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    std::optional<A> action;
  } cases[] = {
      {Qt::Key_Z, ctrl, A::undo},
      {Qt::Key_Z, meta, A::undo},
      {Qt::Key_Z, ctrl | meta, A::undo},
      {Qt::Key_Z, ctrl | shift, A::redo},
      {Qt::Key_Z, ctrl | shift | meta, A::redo},
      {Qt::Key_Z, meta | shift, std::nullopt},
      {Qt::Key_Z, {}, std::nullopt},
      {Qt::Key_Z, shift, std::nullopt},
      {Qt::Key_Y, ctrl, A::redo},
      {Qt::Key_Y, ctrl | shift, A::redo},
      {Qt::Key_Y, ctrl | meta, std::nullopt},
      {Qt::Key_Y, meta, std::nullopt},
      {Qt::Key_Delete, {}, A::deleteSelection},
      {Qt::Key_Backspace, ctrl | shift, A::deleteSelection},
      {Qt::Key_X, ctrl, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SimulatorPageState::keyAction(c.key, c.mods), c.action)
        << "key " << c.key << " modifiers " << c.mods.toInt();
  }
}

// Each step starts from the circuit the previous one left, so the order matters: 1 bulb, then 0,
// 1, 0 and still 0. Ctrl+Y at the end brings the bulb back, which shows that Meta+Shift+Z had not
// used up the redo.
TEST_F(SimulatorPageTest, UndoAndRedoKeys) {
  open();
  sim().placeComponent("bulb", 0, 0);
  const struct {
    Qt::KeyboardModifiers mods;
    std::size_t count;
  } steps[] = {
      {Qt::ControlModifier, 0},                      // undo
      {Qt::ControlModifier | Qt::ShiftModifier, 1},  // redo
      {Qt::MetaModifier, 0},                         // undo
      {Qt::MetaModifier | Qt::ShiftModifier, 0},     // nothing
  };
  for (const auto& s : steps) {
    pressKey(Qt::Key_Z, s.mods, page);
    EXPECT_EQ(componentCount(), s.count) << s.mods.toInt();
  }
  pressKey(Qt::Key_Y, Qt::ControlModifier, page);
  EXPECT_EQ(componentCount(), 1u);
}

TEST_F(SimulatorPageTest, DeleteAndBackspaceDeleteTheSelectionOnceAndTheCanvasDoesNotSeeThem) {
  open();
  // The canvas's gesture layer deletes on its own Delete; the page's keys come first.
  int layerDeletes = 0;
  ViewportGestureCallbacks callbacks;
  callbacks.onDelete = [&] { ++layerDeletes; };
  // The layer is a child of the page and receives the presses itself. Its counter would rise if
  // the page did not take the key before the focused widget handles it.
  auto* layer = new ViewportGestureLayer(page->state().viewportController(), new QWidget, callbacks,
                                         {.timers = &timers}, page);
  layer->setGeometry(page->rect());
  layer->show();
  layer->setFocus();
  const std::string a = sim().placeComponent("bulb", 0, 0);
  const std::string b = sim().placeComponent("bulb", 100, 0);

  // One bulb is selected at a time, so the count going from 2 to 1 to 0 ties one deletion to each
  // key.
  page->state().canvasController().selectComponent(a);
  pressKey(Qt::Key_Delete, Qt::NoModifier, layer);
  EXPECT_EQ(componentCount(), 1u);
  page->state().canvasController().selectComponent(b);
  pressKey(Qt::Key_Backspace, Qt::NoModifier, layer);
  EXPECT_EQ(componentCount(), 0u);
  EXPECT_EQ(layerDeletes, 0);
}

TEST_F(SimulatorPageTest, KeysInAnEditableFieldEditItsTextAndLeaveTheCircuit) {
  open();
  auto* field = new QLineEdit(page);
  field->show();
  field->setFocus();
  // The presses below name no receiver, so the test means something only while the field holds the
  // focus.
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "ab");
  // The bulb is placed and selected before the editing keys, so both have something to act on in
  // the circuit: Backspace could delete it and Ctrl+Z could undo its placement. The count staying
  // at 1 shows that the field took them.
  const std::string id = sim().placeComponent("bulb", 0, 0);
  page->state().canvasController().selectComponent(id);

  pressKey(Qt::Key_Backspace);
  EXPECT_EQ(field->text(), "a");
  // The line edit's own undo brings back the "b" that Backspace removed.
  pressKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(componentCount(), 1u);

  // A read-only field takes no text: the page's keys act.
  field->setReadOnly(true);
  pressKey(Qt::Key_Delete);
  EXPECT_EQ(componentCount(), 0u);
}

TEST_F(SimulatorPageTest, WhileAModalIsOpenThePageKeysDoNothing) {
  open();
  const std::string id = sim().placeComponent("bulb", 0, 0);
  page->state().canvasController().selectComponent(id);
  auto dialog = showKModal<bool>(page, [](ModalContext<bool>) {
    auto* card = new QWidget;
    card->setFixedSize(300, 120);
    return card;
  });
  ASSERT_TRUE(host->modalOpen());
  // Either key would take the count to 0 if it acted: Delete through the selection, Ctrl+Z by
  // undoing the placement.
  for (auto [key, mods] : {std::pair{Qt::Key_Delete, Qt::KeyboardModifiers{}},
                           std::pair{Qt::Key_Z, Qt::KeyboardModifiers{Qt::ControlModifier}}}) {
    pressKey(key, mods, window);
  }
  EXPECT_EQ(componentCount(), 1u);
  // With the modal gone, the same Delete removes the bulb, so the open modal was what held the
  // keys back and not a lost selection.
  host->modals().back()->pop();
  flushEvents();
  pressKey(Qt::Key_Delete, Qt::NoModifier, page);
  EXPECT_EQ(componentCount(), 0u);
}

TEST_F(SimulatorPageTest, RepeatsAndReleasesAreNotHandled) {
  open();
  const std::string id = sim().placeComponent("bulb", 0, 0);
  page->state().canvasController().selectComponent(id);
  // The last argument marks the press as an auto-repeat, as sent while a key is held down.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  // handleKey() is called directly because its result matters here: false reports that the page
  // did not take the event.
  EXPECT_FALSE(page->state().handleKey(repeat));
  EXPECT_FALSE(page->state().handleKey(release));
  EXPECT_EQ(componentCount(), 1u);
}

// ---- fault log ------------------------------------------------------------------------------

SimFault fault(const char* level) { return SimFault{"c1", "fault", level}; }

TEST_F(SimulatorPageTest, TheFirstErrorWhileRunningShowsTheFaultLogForFourSeconds) {
  open();
  ValueNotifier<bool>& shown = page->state().showFaultLog();
  // The answer has to be in place before run(), since the log is expected right after it, with no
  // timer advanced in between.
  driver->answer.faults = {fault("err")};
  sim().run();
  EXPECT_TRUE(shown.value());
  // The four seconds count from the first error. The fault list changes at 2000 ms, yet the log is
  // still up at 3900 and gone at 4000; a restart at the change would have kept it up to about
  // 6000.
  timers.advance(2000);
  driver->answer.faults = {fault("err"), fault("warn")};  // still failing: no restart
  timers.advance(1900);
  EXPECT_TRUE(shown.value());
  timers.advance(100);
  EXPECT_FALSE(shown.value());
  timers.advance(3000);  // the error persists: the log stays hidden
  EXPECT_FALSE(shown.value());

  // The log returns on a change from no error to an error, so a fault-free answer must be seen
  // first. Each advance of 100 ms lets the running simulation take in the new answer.
  driver->answer.faults = {};
  timers.advance(100);
  driver->answer.faults = {fault("err")};
  timers.advance(100);
  EXPECT_TRUE(shown.value());  // a new error after the faults cleared
}

TEST_F(SimulatorPageTest, WarningsAloneNeverShowTheFaultLog) {
  open();
  int shows = 0;
  // Shows are counted as they happen, because a log that appeared and hid itself again within the
  // five seconds would go unnoticed by a check at the end.
  auto watch = page->state().showFaultLog().addListener([&] {
    if (page->state().showFaultLog().value()) ++shows;
  });
  driver->answer.faults = {fault("warn")};
  sim().run();
  timers.advance(5000);
  EXPECT_EQ(shows, 0);
}

TEST_F(SimulatorPageTest, StoppingHidesTheFaultLogAtOnce) {
  open();
  const int canvasFrames = timers.pendingCount();  // the shown canvas's ticker
  driver->answer.faults = {fault("err")};
  sim().run();
  ASSERT_TRUE(page->state().showFaultLog().value());
  sim().stop();
  EXPECT_FALSE(page->state().showFaultLog().value());
  // Being back at the count from before run() shows that stopping also ended the log's countdown
  // and the simulation's own timers.
  EXPECT_EQ(timers.pendingCount(), canvasFrames);
  sim().run();  // the error flag was reset with the stop
  EXPECT_TRUE(page->state().showFaultLog().value());
}

// ---- save hook ------------------------------------------------------------------------------

TEST_F(SimulatorPageTest, SavingAnUnnamedCircuitWhoseDialogWasCancelledRaises) {
  open();
  sim().placeComponent("bulb", 0, 0);
  // With no saveDialogName the fake dialog returns normally without saving. The exception
  // therefore comes from the hook, which lets its caller tell a cancelled save from a finished
  // one.
  EXPECT_THROW(runSync(simSaveHook()()), SaveCancelledException);
  EXPECT_EQ(saveDialogs, 1);
  EXPECT_EQ(componentCount(), 1u);
  EXPECT_TRUE(sim().isDirty());
  EXPECT_TRUE(store->docs.isEmpty());
}

TEST_F(SimulatorPageTest, SavingAnUnnamedCircuitThroughTheDialog) {
  open();
  sim().placeComponent("bulb", 0, 0);
  // The dialog callback reads this name when it is called, so it can still be set after the page
  // has opened.
  saveDialogName = "New";
  EXPECT_NO_THROW(runSync(simSaveHook()()));
  EXPECT_TRUE(store->docs.contains("New"));
  EXPECT_FALSE(sim().isDirty());
}

TEST_F(SimulatorPageTest, SavingANamedCircuitSavesUnderItsNameWithoutTheDialog) {
  store->docs.insert("A", bulbDocument("A"));
  open("A");
  nextFrame();
  sim().placeComponent("bulb", 100, 0);
  runSync(simSaveHook()());
  EXPECT_EQ(saveDialogs, 0);
  EXPECT_FALSE(sim().isDirty());
  // The stored text is parsed instead of asking the page, to see that the save wrote the change:
  // one bulb from the loaded document plus the one placed.
  EXPECT_EQ(nlohmann::json::parse(store->docs.value("A").toStdString())["comps"].size(), 2u);
}

TEST_F(SimulatorPageTest, AFailingStoreReachesTheSaveHooksCaller) {
  store->docs.insert("A", bulbDocument("A"));
  open("A");
  nextFrame();
  sim().placeComponent("bulb", 100, 0);
  // The error passes through the hook as it was thrown, and the circuit stays dirty, so the
  // unsaved change is still known as one.
  store->failSave = true;
  EXPECT_THROW(runSync(simSaveHook()()), StorageError);
  EXPECT_TRUE(sim().isDirty());
}

TEST_F(SimulatorPageTest, AHookKeptPastThePageDoesNothing) {
  open();
  sim().placeComponent("bulb", 0, 0);
  // The copy is taken while the page is open, since closing empties the session's hook. On a live
  // page this call would open the dialog and raise, as nothing is named; after closing it must end
  // quietly without touching the deleted page.
  SimSaveHook kept = simSaveHook();
  closePage();
  EXPECT_NO_THROW(runSync(kept()));
  EXPECT_EQ(saveDialogs, 0);
}

// ---- closing --------------------------------------------------------------------------------

// Counts the key presses that reach it.
class KeyCounter : public QWidget {
 public:
  int presses = 0;

 protected:
  // The base class is not called, as it would ignore the event and let it travel on to the parent.
  void keyPressEvent(QKeyEvent*) override { ++presses; }
};

TEST_F(SimulatorPageTest, ClosingClearsTheSessionRemovesTheKeysAndStopsEveryTimer) {
  // The counter is a sibling of the page, not its child, so a press it misses shows that the page
  // takes keys while the focus is elsewhere in the window.
  auto* other = new KeyCounter;
  other->setParent(window);
  other->setFocusPolicy(Qt::StrongFocus);
  other->show();
  open();
  sim().placeComponent("bulb", 0, 0);
  driver->answer.faults = {fault("err")};
  sim().run();
  ASSERT_TRUE(simIsDirty().value());
  ASSERT_TRUE(page->state().showFaultLog().value());
  other->setFocus();
  pressKey(Qt::Key_Delete);
  EXPECT_EQ(other->presses, 0);  // taken by the page

  closePage();
  EXPECT_FALSE(simIsDirty().value());
  EXPECT_FALSE(bool(simSaveHook()));
  // Closing must leave nothing pending, the canvas's ticker included, which stopping alone keeps.
  EXPECT_EQ(timers.pendingCount(), 0);
  pressKey(Qt::Key_Delete);
  EXPECT_EQ(other->presses, 1);
}

// ---- recovery offer -------------------------------------------------------------------------

BackupRecoveryInfo offer(const QString& backupName, const QString& currentName,
                         const QString& path = "/nonexistent/backup.json") {
  // The default path names no file, so it suits tests that do not restore, or that want the
  // restore to fail. The time does not affect the dialog's text, because the fixture's
  // relativeTime answers "5m ago" for any time.
  return {"p-1", path, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC), backupName,
          currentName};
}

// The text depends on whether the two names differ: "A" and "A" give the plain one, "Mine" and
// "Theirs" the one about the rename.
TEST(SimulatorPageRecovery, TheTwoTexts) {
  EXPECT_EQ(SimulatorPageState::recoveryMessage(offer("A", "A"), "3h ago"),
            "This project was updated on another device. Your earlier version from 3h ago is "
            "safe if you want it back.");
  EXPECT_EQ(SimulatorPageState::recoveryMessage(offer("Mine", "Theirs"), "3h ago"),
            "You renamed this to 'Mine' offline. Another device updated it as 'Theirs'. Your "
            "offline version is safe if you want it back.");
}

class SimulatorRecoveryTest : public SimulatorPageTest {
 protected:
  // Setting the offer is not enough to see the dialog; it needs a frame to pass as well.
  void offerAndWait(const BackupRecoveryInfo& info) {
    sim().backupOfferNotifier().setValue(info);
    nextFrame();
  }
  // Looked up anew on each call, because a dialog may have closed and another opened in between.
  // text() and press() use the result unchecked, so they need an open dialog.
  QWidget* dialog() { return findByKey(window, "recovery_dialog"); }
  QString text(const char* key) { return findByKey<QLabel>(dialog(), key)->text(); }
  void press(const char* key) {
    tap(findByKey(dialog(), key));
    flushEvents();
  }
};

TEST_F(SimulatorRecoveryTest, AnOfferOpensOneDialogThatTheBarrierDoesNotClose) {
  open();
  offerAndWait(offer("A", "A"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(text("dialog_title"), "Offline changes saved");
  EXPECT_EQ(text("dialog_message"),
            "This project was updated on another device. Your earlier version from 5m ago is safe "
            "if you want it back.");
  offerAndWait(offer("B", "A"));  // only the first offer of the page is asked
  EXPECT_EQ(host->modals().size(), 1u);

  // The point lies in the bottom left corner of the 900 by 600 window, clear of the dialog, so the
  // tap lands on the barrier.
  tapAt(window, {5, 590});
  flushEvents();
  EXPECT_TRUE(host->modalOpen());
}

TEST_F(SimulatorRecoveryTest, TheRenamedTextAndNoDialogAfterAnEmptyFirstChange) {
  open();
  offerAndWait(offer("Mine", "Theirs"));
  EXPECT_EQ(text("dialog_message"),
            SimulatorPageState::recoveryMessage(offer("Mine", "Theirs"), "5m ago"));
  closePage();
  flushEvents();

  open();
  // Both changes come before a frame passes, so the offer is already withdrawn when nextFrame()
  // runs.
  sim().backupOfferNotifier().setValue(offer("A", "A"));
  sim().backupOfferNotifier().setValue(std::nullopt);
  nextFrame();
  // Compared with an earlier count and not with zero, since the first page's dialog was never
  // answered and the test does not rely on it being gone.
  const std::size_t before = host->modals().size();
  offerAndWait(offer("A", "A"));
  EXPECT_EQ(host->modals().size(), before);
}

// A conflict settled while the page is open makes a new offer: it is asked at once, also after
// an earlier one was answered; one made while the question is open is asked once it closes.
TEST_F(SimulatorRecoveryTest, EachNewOfferIsAskedOnceTheQuestionBeforeItIsAnswered) {
  open();
  // The offers in this test differ in path and the later ones in backup name, so the message shows
  // which one is being asked.
  offerAndWait(offer("A", "A", "/nonexistent/a.json"));
  press("btn_discard_backup");
  ASSERT_FALSE(host->modalOpen());

  offerAndWait(offer("B", "A", "/nonexistent/b.json"));
  ASSERT_TRUE(host->modalOpen()) << "the offer after the first is asked at once";
  EXPECT_EQ(text("dialog_message"), SimulatorPageState::recoveryMessage(offer("B", "A"), "5m ago"));
  offerAndWait(offer("C", "A", "/nonexistent/c.json"));
  EXPECT_EQ(host->modals().size(), 1u) << "one question at a time";

  // press() flushes events but does not advance the timers; the nextFrame() after it gives the
  // waiting offer its turn.
  press("btn_discard_backup");
  nextFrame();
  ASSERT_TRUE(host->modalOpen()) << "the offer made meanwhile is asked next";
  EXPECT_EQ(text("dialog_message"), SimulatorPageState::recoveryMessage(offer("C", "A"), "5m ago"));
}

TEST_F(SimulatorRecoveryTest, DiscardClosesAndDiscards) {
  open();
  offerAndWait(offer("A", "A"));
  press("btn_discard_backup");
  EXPECT_FALSE(host->modalOpen());
  // Discarding clears the offer, whereas a failed restore keeps it.
  EXPECT_EQ(sim().backupOfferNotifier().value(), std::nullopt);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SimulatorRecoveryTest, RestoreClosesAndOpensTheEarlierVersion) {
  // The store's restoreBackup() reads the path from disk, so this test needs a real file, closed
  // before the page reads it so that its content is written out.
  QTemporaryDir dir;
  const QString path = dir.filePath("backup.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bulbDocument("A").toUtf8());
  file.close();
  open();
  offerAndWait(offer("A", "A", path));
  press("btn_restore_backup");
  EXPECT_FALSE(host->modalOpen());
  // The page was opened without a project, so this one bulb can only come from the backup file.
  EXPECT_EQ(componentCount(), 1u);
  EXPECT_EQ(sim().backupOfferNotifier().value(), std::nullopt);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SimulatorRecoveryTest, AFailedRestoreShowsTheErrorToast) {
  open();
  offerAndWait(offer("A", "A"));  // its file does not exist
  press("btn_restore_backup");
  EXPECT_FALSE(host->modalOpen());
  // The toast has a fixed text of its own; the store's message is not shown. The offer keeps its
  // value, so the earlier version is not given up.
  EXPECT_EQ(toasts, QStringList{"Could not restore your earlier version."});
  EXPECT_TRUE(sim().backupOfferNotifier().value().has_value());
}

// The page with a small circuit on a canvas over its notifiers and the recovery dialog on top,
// at 100 % and 125 %.
TEST_F(SimulatorRecoveryTest, RecoveryDialogPicture) {
  // Both rounds use the same window, so each one closes its dialog and page before the next opens.
  for (double factor : {1.0, 1.25}) {
    open();
    UiScale::setFactor(window, factor);
    SimulatorPageState& state = page->state();
    auto* canvas = new CircuitCanvas(
        {&sim().notifier(), &state.viewport(), &state.pendingWire(), &state.hover()},
        {.timers = &timers}, page);
    canvas->setGeometry(page->rect());
    canvas->show();
    const std::string source = sim().placeComponent("pwr1ph", 40, 80);
    const std::string sw = sim().placeComponent("sw1w_1g", 260, 100);
    const std::string lamp = sim().placeComponent("bulb", 420, 100);
    // Picks a component's first or last terminal, so the wires need no terminal names. The part
    // must have terminals, as the optional list is read unchecked.
    auto terminal = [&](const std::string& id, bool last) {
      const auto& terms = *sim().circuit().byId(id)->terminals;
      return last ? terms.back().id : terms.front().id;
    };
    sim().addWire(WireData{"w1", {source, terminal(source, false)}, {sw, terminal(sw, false)}});
    sim().addWire(WireData{"w2", {sw, terminal(sw, true)}, {lamp, terminal(lamp, false)}});
    offerAndWait(offer("A", "A"));
    const QString name =
        factor == 1.0 ? "simulator_page_recovery_100" : "simulator_page_recovery_125";
    // The test itself checks that a picture was made, not what it shows.
    EXPECT_FALSE(grabToPng(window, name).isEmpty());
    for (ModalRoute* route : host->modals()) route->pop();
    closePage();
    flushEvents();
  }
}

}  // namespace
}  // namespace korvane
