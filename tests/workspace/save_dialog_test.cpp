// The modal kit and the Save / Save As dialogs over a real simulation controller and the
// fixture's in-memory store, with a fake account service.
#include "workspace/dialogs/save_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/task_helpers.h"
#include "services/auth_service.h"
#include "support/ui/fake_auth_service.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Each test prepares the store and circuit, calls show(), and then acts on the dialog as a user
// would through type(), press() and saveAs(). show() does not wait for the dialog: it parks the
// unfinished task in `result`, so a test can look at the open dialog, and outcome() later runs
// that task to its end. Widgets are looked up by key on every call, so a closed card shows up as a
// null pointer. Tests that loop over cases close the page and empty the store at the end of each
// pass, because both outlive the pass.
class SaveDialogTest : public SimulatorPageTest {
 protected:
  // The guest is set up last, since the dialog refuses to save without a user; a test that wants
  // none calls auth.givenNobody() before it presses Save.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    AuthService::resetInstanceForTests();
    auth.givenGuest();
  }
  void TearDown() override {
    // Several tests end with the dialog, a question or an alert still open. These are popped, and
    // their events run, while the window and the fake account service are still there.
    for (ModalRoute* route : host->modals()) route->pop();
    flushEvents();
    SimulatorPageTest::TearDown();
    AuthService::resetInstanceForTests();
  }

  // An open page with an unsaved bulb on it.
  void givenNewCircuit() {
    open();
    nextFrame();
    // Placing the component is what makes the circuit dirty, so later checks of isDirty() tell
    // whether a save went through. The circuit has no name yet.
    sim().placeComponent("bulb", 0, 0);
  }
  // Writes straight into the store's map, without running a save. The map's key is the exact name,
  // so "Report" and "report" are two entries, while a second call with the same spelling replaces
  // the first. A larger `savedAtUs` makes the project newer.
  void givenStored(const QString& name, const QString& id, std::int64_t savedAtUs = 1) {
    store->docs.insert(name, bulbDocument(name.toStdString(), id.toStdString(), savedAtUs));
  }

  // Hands over the circuit's present name in both modes, unlike showSaveAsDialog, which starts
  // empty. A second call replaces the task of the first, so take the earlier outcome before
  // showing again.
  void show(bool saveAs = false, AuthService* service = nullptr) {
    result = presentSaveModal(window, {.initialName = sim().projectName().value_or(""),
                                       .controller = &sim(),
                                       .saveAs = saveAs,
                                       .auth = service ? service : &auth});
    flushEvents();
  }
  // The dialog's outcome once it has closed.
  std::optional<bool> outcome() { return runSync(std::move(*result)); }

  // Null when no such card is open, which is how the tests check that it closed. The helpers below
  // that take a card or read the field use the result unchecked, so assert that the card is there
  // first.
  QWidget* dialog() { return findByKey(window, "save_modal"); }
  QWidget* question() { return findByKey(window, "confirm_modal"); }
  QWidget* alertCard() { return findByKey(window, "alert_modal"); }
  QLineEdit* field() { return findByKey<QLineEdit>(dialog(), "m_inp"); }
  MBtn* button(QWidget* card, const char* key) { return findByKey<MBtn>(card, key); }
  QString text(QWidget* card, const char* key) { return findByKey<QLabel>(card, key)->text(); }
  SaveModalState* state() { return findByKey<SaveModalState>(dialog(), "save_modal_body"); }
  // The line under the field as shown: empty while hidden.
  QString messageShown() {
    // isVisibleTo() asks whether the line itself is hidden within the dialog, whatever the state
    // of the windows around it. A hidden line may still hold its old text, hence the empty string.
    auto* line = findByKey<QLabel>(dialog(), "save_modal_message");
    return line->isVisibleTo(dialog()) ? line->text() : QString();
  }

  // Key clicks insert at the caret, so the field is emptied first; otherwise the typed name would
  // be joined to the one the dialog started with.
  void type(const QString& name) {
    field()->clear();
    QTest::keyClicks(field(), name);
  }
  // Flushes after the tap so that a card it opens or closes is already in place on return. A save
  // held back by `saveDelayMs` still needs timers.advance().
  void press(QWidget* card, const char* key) {
    tap(findByKey(card, key));
    flushEvents();
  }
  // Types the name and taps Save in whichever mode the dialog was shown; it does not itself choose
  // Save As.
  void saveAs(const QString& name) {
    type(name);
    press(dialog(), "m_btn_save");
  }

  FakeAuthService auth;
  // Empty until show(). outcome() moves the task out, so it can be called once for each show().
  std::optional<QCoro::Task<std::optional<bool>>> result;
};

// ---- the dialog -----------------------------------------------------------------------------

TEST_F(SaveDialogTest, ShowsItsTextsWithTheFieldFocused) {
  givenNewCircuit();
  show();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(text(dialog(), "k_modal_title"), "Save Project");
  EXPECT_EQ(text(dialog(), "m_lbl"), "Project name");
  EXPECT_EQ(field()->placeholderText(), "My circuit");
  EXPECT_EQ(field()->text(), "");
  EXPECT_EQ(text(dialog(), "m_hint"), "Name will be used to identify this project.");
  EXPECT_EQ(button(dialog(), "m_btn_cancel")->text(), "Cancel");
  EXPECT_EQ(button(dialog(), "m_btn_save")->text(), "Save");
  EXPECT_EQ(button(dialog(), "m_btn_save")->variant(), MBtnVariant::pri);
  EXPECT_EQ(messageShown(), "");
  EXPECT_EQ(QApplication::focusWidget(), field());
  EXPECT_EQ(dialog()->width(), 420);
}

// Goes through the two public entry points instead of show(), because each of them picks its own
// starting name. Their tasks are let go, as only the field's text matters here.
TEST_F(SaveDialogTest, SaveStartsWithThePresentNameAndSaveAsEmpty) {
  givenStored("Pump Station", "P");
  open("Pump Station");
  nextFrame();
  fireAndForget(showSaveDialog(window, sim(), &auth));
  flushEvents();
  EXPECT_EQ(field()->text(), "Pump Station");
  // The first dialog has to be gone before the second opens, or dialog() could find the wrong one.
  press(dialog(), "m_btn_cancel");

  fireAndForget(showSaveAsDialog(window, sim(), &auth));
  flushEvents();
  EXPECT_EQ(field()->text(), "");
}

TEST_F(SaveDialogTest, ABlankNameAsksForOneAndTypingTakesTheMessageAway) {
  givenNewCircuit();
  show();
  saveAs("   ");
  EXPECT_EQ(messageShown(), "Project name is required.");
  EXPECT_TRUE(field()->hasFocus());  // pressing Save leaves the field focused
  // No listing was made: a name of blanks is turned down before the store is asked about clashes.
  EXPECT_EQ(store->lists, 0);
  EXPECT_FALSE(state()->saving());

  QTest::keyClicks(field(), "x");
  EXPECT_EQ(messageShown(), "");
  saveAs("  ");
  EXPECT_EQ(messageShown(), "Project name is required.");
  // Home leaves the text as it was, so this shows that the message goes away on a caret move too,
  // not just on an edit.
  QTest::keyClick(field(), Qt::Key_Home);  // a mere move of the caret
  EXPECT_EQ(messageShown(), "");
}

TEST_F(SaveDialogTest, WithoutAUserItAsksForAGuestSessionAndSavesNothing) {
  givenNewCircuit();
  auth.givenNobody();
  show();
  saveAs("Shed");
  EXPECT_EQ(messageShown(), "Connecting… you'll be able to save in a moment.");
  // Pressing Save without a user asks for a session once and stops there; the store is neither
  // listed nor written.
  EXPECT_EQ(auth.calls, QStringList{"ensureAnonymousSession"});
  EXPECT_EQ(store->lists, 0);
  EXPECT_TRUE(store->docs.isEmpty());
  EXPECT_FALSE(state()->saving());

  auth.givenGuest();  // the session has come meanwhile
  // The name is still in the field, so a second press is enough. The dialog does not retry by
  // itself when the session arrives.
  press(dialog(), "m_btn_save");
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  EXPECT_TRUE(store->docs.contains("Shed"));
}

TEST_F(SaveDialogTest, TheRealServiceWithoutABackendSavesAtOnce) {
  givenNewCircuit();
  // Declared before the dialog is shown, and outcome() sees the dialog through to its end, so the
  // service outlives its use.
  AuthService local;
  show(false, &local);
  saveAs("Shed");
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  EXPECT_TRUE(store->docs.contains("Shed"));
  EXPECT_FALSE(sim().isDirty());
}

// ---- names that clash -----------------------------------------------------------------------

TEST_F(SaveDialogTest, AConfirmedOverwriteTakesTheStoredProjectsIdAndName) {
  for (bool asNew : {false, true}) {
    SCOPED_TRACE(asNew ? "Save As" : "Save");
    givenStored("Pump Station", "P");
    givenNewCircuit();
    show(asNew);
    // The typed name differs from the stored one in case only. It still counts as a clash, and the
    // question quotes the stored spelling.
    saveAs("pump station");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(text(question(), "k_modal_title"), "Overwrite existing project?");
    EXPECT_EQ(text(question(), "confirm_modal_message"),
              "A project named \"Pump Station\" already exists.");
    EXPECT_EQ(button(question(), "m_btn_confirm")->text(), "Overwrite");
    EXPECT_EQ(button(question(), "m_btn_confirm")->variant(), MBtnVariant::dng);
    EXPECT_EQ(button(question(), "m_btn_cancel")->text(), "Cancel");
    // The dialog counts as saving while its question is open, so the save is held until the user
    // answers.
    EXPECT_TRUE(state()->saving());

    press(question(), "m_btn_confirm");
    EXPECT_EQ(outcome(), std::optional<bool>(true));
    // Exactly one key remains: the overwrite went to the stored name and left no second entry as
    // "pump station".
    EXPECT_EQ(store->docs.keys(), QStringList{"Pump Station"});
    EXPECT_EQ(store->idOfProject("Pump Station"), QString("P"));
    EXPECT_EQ(sim().overwriteProjectId(), "P");
    EXPECT_EQ(sim().projectName(), QString("Pump Station"));
    EXPECT_FALSE(sim().isDirty());
    // The circuit now bears the stored project's name and id. Closing the page makes the next pass
    // start from an unnamed one, so Save As is tested on the same footing as Save.
    closePage();
    store->docs.clear();
  }
}

// Asked by Enter in the name field, the overwrite question shows the ring on Cancel at once, as
// a question asked from a button by the keyboard does; asked by a tap on Save, it shows none.
TEST_F(SaveDialogTest, TheOverwriteQuestionAskedByEnterShowsTheRingAtOnce) {
  for (bool byEnter : {true, false}) {
    SCOPED_TRACE(byEnter ? "Enter" : "tap");
    givenStored("Pump Station", "P");
    givenNewCircuit();
    show();
    type("pump station");
    if (byEnter) {
      QTest::keyClick(field(), Qt::Key_Return);
      flushEvents();
    } else {
      press(dialog(), "m_btn_save");
    }
    ASSERT_NE(question(), nullptr);
    QWidget* cancel = button(question(), "m_btn_cancel");
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    // A button may have no KeyboardTap; the null check below counts that as showing no ring.
    const KeyboardTap* tap = KeyboardTap::of(cancel);
    EXPECT_EQ(tap && tap->ringShown(), byEnter);
    press(question(), "m_btn_cancel");
    press(dialog(), "m_btn_cancel");
    EXPECT_EQ(outcome(), std::nullopt);
    closePage();
    store->docs.clear();
  }
  timers.advance(1000);
}

// Overwriting one of several projects of the name would pick one the user cannot tell apart.
TEST_F(SaveDialogTest, ANameSeveralProjectsBearOverwritesNone) {
  givenStored("Report", "A", 1);
  givenStored("report", "B", 2);
  // A copy of the whole map, so the later comparison catches a changed text as well as an added or
  // removed project.
  const auto before = store->docs;
  givenNewCircuit();
  show(true);
  saveAs("REPORT");
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(messageShown(), "Several projects are named \"REPORT\": choose another name.");
  EXPECT_FALSE(state()->saving());
  EXPECT_EQ(store->docs, before);
  EXPECT_TRUE(sim().isDirty());
}

// Declining must return the dialog to idle, not just close the question: Save gets its action
// back, and pressing it again with the same name asks again.
TEST_F(SaveDialogTest, DecliningTheOverwriteKeepsTheDialogWithTheTypedName) {
  givenStored("Pump Station", "P");
  givenNewCircuit();
  show();
  saveAs("pump station");
  const QString before = store->docs.value("Pump Station");
  press(question(), "m_btn_cancel");
  EXPECT_EQ(question(), nullptr);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(field()->text(), "pump station");
  EXPECT_FALSE(state()->saving());
  EXPECT_TRUE(button(dialog(), "m_btn_save")->hasAction());
  EXPECT_EQ(store->docs.value("Pump Station"), before);
  EXPECT_TRUE(sim().isDirty());

  press(dialog(), "m_btn_save");  // Save works again
  EXPECT_NE(question(), nullptr);
}

TEST_F(SaveDialogTest, TheNameOfAProjectOlderThanTheFiftyNewestStillAsks) {
  givenStored("Ancient", "A0", 1);
  // Adds exactly kListLimit projects, stamped from 1001 upwards, against Ancient's 1. Ancient is
  // thus the one project past the limit, and a clash check that looked only at the newest
  // kListLimit would miss it.
  for (int i = 1; i <= MemoryStore::kListLimit; ++i) {
    givenStored(QString("Project %1").arg(i), QString("id-%1").arg(i), 1000 + i);
  }
  givenNewCircuit();
  show();
  // The trailing blank and the capitals are both ignored when names are compared.
  saveAs("ANCIENT ");
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(text(question(), "confirm_modal_message"),
            "A project named \"Ancient\" already exists.");
  press(question(), "m_btn_confirm");
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  // The count is the kListLimit newer projects plus Ancient; one more would mean that the save
  // added a project instead of overwriting.
  EXPECT_EQ(store->docs.size(), MemoryStore::kListLimit + 1);
  EXPECT_EQ(store->idOfProject("Ancient"), QString("A0"));
}

// ---- free names -----------------------------------------------------------------------------

TEST_F(SaveDialogTest, SaveKeepsTheCircuitsIdAndSaveAsGivesANewOne) {
  givenNewCircuit();
  // A circuit has an id before its first save. It is read here so that the test can show that Save
  // stores under it and Save As does not.
  const QString ownId = sim().overwriteProjectId();
  show();
  saveAs("First");
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  EXPECT_EQ(store->idOfProject("First"), ownId);

  show(true);
  saveAs("Second");
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  const auto newId = store->idOfProject("Second");
  ASSERT_TRUE(newId.has_value());
  EXPECT_NE(*newId, ownId);
  EXPECT_EQ(sim().overwriteProjectId(), *newId);
  EXPECT_EQ(store->idOfProject("First"), ownId);  // the earlier project stays as it was
  EXPECT_EQ(sim().projectName(), QString("Second"));
}

// ---- failures and timing --------------------------------------------------------------------

TEST_F(SaveDialogTest, AFailedWriteAlertsAndLeavesTheDialogIdleAndTheCircuitDirty) {
  givenNewCircuit();
  store->failSave = true;
  show();
  saveAs("Shed");
  ASSERT_NE(alertCard(), nullptr);
  EXPECT_EQ(text(alertCard(), "k_modal_title"), "Error");
  EXPECT_EQ(text(alertCard(), "alert_modal_message"), "Could not save project: disk full");
  EXPECT_EQ(button(alertCard(), "m_btn_ok")->text(), "OK");
  // The dialog stays busy behind the alert, so a new save cannot start before the failure has been
  // acknowledged.
  EXPECT_TRUE(state()->saving());  // until the alert has closed

  press(alertCard(), "m_btn_ok");
  EXPECT_EQ(alertCard(), nullptr);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(state()->saving());
  EXPECT_TRUE(button(dialog(), "m_btn_save")->hasAction());
  EXPECT_TRUE(sim().isDirty());
  // The typed name must not stick after a failed write: a circuit named "Shed" would let the
  // toolbar's Save skip the dialog although no such project exists.
  EXPECT_EQ(sim().projectName(), std::nullopt);
}

TEST_F(SaveDialogTest, EnterIsIgnoredWhileASaveRuns) {
  givenNewCircuit();
  // The delay runs on the fixture's fake timers, so the save stays unfinished until the test
  // advances them by the same 1000.
  store->saveDelayMs = 1000;
  show();
  type("Shed");
  QTest::keyClick(field(), Qt::Key_Return);
  flushEvents();
  EXPECT_TRUE(state()->saving());
  EXPECT_FALSE(button(dialog(), "m_btn_save")->hasAction());
  EXPECT_EQ(button(dialog(), "m_btn_save")->cursor().shape(), Qt::ArrowCursor);
  QTest::keyClick(field(), Qt::Key_Return);
  press(dialog(), "m_btn_save");
  // Starting a save lists the store once to look for clashes. A count of 1 after the second Enter
  // and the tap on Save shows that neither began another.
  EXPECT_EQ(store->lists, 1);

  timers.advance(1000);
  flushEvents();
  EXPECT_EQ(outcome(), std::optional<bool>(true));
  EXPECT_EQ(store->docs.keys(), QStringList{"Shed"});
}

// Cancelling closes the dialog but does not call back a write already under way: the project still
// arrives if the write succeeds, and a failure raises no alert once the dialog has gone.
TEST_F(SaveDialogTest, LeavingDuringASaveShowsNothingMore) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the save fails" : "the save succeeds");
    givenNewCircuit();
    store->saveDelayMs = 1000;
    store->failSave = fails;
    show();
    saveAs("Shed");
    press(dialog(), "m_btn_cancel");  // Cancel stays active
    // The result is none, even in the pass where the write later succeeds, because the dialog
    // closed before the save ended.
    EXPECT_EQ(outcome(), std::nullopt);

    timers.advance(1000);
    flushEvents();
    EXPECT_FALSE(host->modalOpen());
    EXPECT_EQ(store->docs.contains("Shed"), !fails);
    closePage();
    store->docs.clear();
  }
}

// ---- the toolbar's Save and the page --------------------------------------------------------

TEST_F(SaveDialogTest, TheToolbarsSaveOpensTheDialogOrSavesTheNamedCircuit) {
  // The three steps build on one another: the unnamed circuit gets the dialog, which names it; the
  // named one is then saved without a dialog; and a failing save of it raises the alert. Each new
  // bulb makes the circuit dirty again, so that there is something to save.
  givenNewCircuit();
  fireAndForget(handleSave(window, sim(), &auth));
  flushEvents();
  ASSERT_NE(dialog(), nullptr);
  saveAs("Shed");
  flushEvents();
  EXPECT_EQ(dialog(), nullptr);

  sim().placeComponent("bulb", 100, 0);
  fireAndForget(handleSave(window, sim(), &auth));
  flushEvents();
  EXPECT_FALSE(host->modalOpen());
  EXPECT_FALSE(sim().isDirty());

  sim().placeComponent("bulb", 200, 0);
  store->failSave = true;
  fireAndForget(handleSave(window, sim(), &auth));
  flushEvents();
  ASSERT_NE(alertCard(), nullptr);
  EXPECT_EQ(text(alertCard(), "alert_modal_message"), "Could not save project: disk full");
  EXPECT_TRUE(sim().isDirty());
}

// Builds the page by hand instead of through the fixture's open(), setting just the clock and
// timers in its options, so that the page's own save hook and load alert are what the tests meet.
class SaveDialogPageTest : public SaveDialogTest {
 protected:
  // The page with the production dialogs and alert.
  void openWithRealDialogs(std::optional<QString> name = std::nullopt) {
    SimulatorPageOptions options;
    options.timers = &timers;
    options.controller.clock = &clock;
    options.controller.timers = &timers;
    // Kept in the fixture's `page`, so sim() and the other helpers work on this page as on one
    // opened the usual way.
    page = new SimulatorCanvasBody(std::move(name), nullptr, std::move(options), window);
    page->setGeometry(window->rect());
    page->show();
    nextFrame();
  }
};

TEST_F(SaveDialogPageTest, TheSaveHookOfAnUnnamedCircuitOpensTheDialog) {
  openWithRealDialogs();
  sim().placeComponent("bulb", 0, 0);
  // The hook's task is held while the dialog is open and finished only after Cancel. Its caller
  // learns of the cancelling by an exception, where the dialog itself gives none.
  auto hook = simSaveHook()();
  flushEvents();
  ASSERT_NE(dialog(), nullptr);
  press(dialog(), "m_btn_cancel");
  EXPECT_THROW(runSync(std::move(hook)), SaveCancelledException);
}

TEST_F(SaveDialogPageTest, AFailedOpeningLoadShowsTheKitsAlert) {
  // Set before the page is made, because the named project is loaded as part of opening.
  store->failLoad = true;
  openWithRealDialogs("A");
  ASSERT_NE(alertCard(), nullptr);
  EXPECT_EQ(text(alertCard(), "alert_modal_message"),
            "Could not load project: Cannot read: device not ready");
}

// ---- the kit --------------------------------------------------------------------------------

TEST_F(SaveDialogTest, AConfirmationGivesTrueFalseOrNone) {
  struct Case {
    const char* how;
    std::function<void()> act;
    // False is an explicit no by the Cancel button; none means that the question was dismissed
    // unanswered, by the cross or by a tap beside the card.
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"confirm", [this] { press(question(), "m_btn_confirm"); }, true},
      {"cancel", [this] { press(question(), "m_btn_cancel"); }, false},
      {"cross", [this] { press(question(), "k_modal_close"); }, std::nullopt},
      {"barrier",
       [this] {
         // A point near the left edge of the window, clear of the card, so the tap lands on the
         // barrier.
         tapAt(window, {5, 590});
         flushEvents();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto asked =
        confirm(window, {.title = "Clear all components and wires?", .confirmLabel = "Clear"});
    flushEvents();
    ASSERT_NE(question(), nullptr);
    // The call gives no message or cancel label, so this and the next check cover the defaults.
    EXPECT_EQ(text(question(), "confirm_modal_message"), "This cannot be undone.");
    EXPECT_EQ(button(question(), "m_btn_cancel")->text(), "Cancel");
    c.act();
    EXPECT_EQ(runSync(std::move(asked)), c.expected);
    // Lets the closed question go before the next pass looks one up by the same key.
    flushEvents();
  }
}

TEST_F(SaveDialogTest, ATapOnTheCardTakesTheFocusFromTheFieldAndKeepsTheDialog) {
  givenNewCircuit();
  show();
  ASSERT_TRUE(field()->hasFocus());
  tap(findByKey(dialog(), "m_hint"));
  flushEvents();
  EXPECT_FALSE(field()->hasFocus());
  EXPECT_NE(dialog(), nullptr);
}

TEST_F(SaveDialogTest, AButtonWithoutAnActionLooksTheSameAndShowsTheArrow) {
  for (MBtnVariant variant : {MBtnVariant::normal, MBtnVariant::pri, MBtnVariant::dng}) {
    // Declared before the button whose action refers to it, so it outlives that button.
    int taps = 0;
    MBtn active(
        "Go", variant, [&taps] { ++taps; }, window);
    MBtn inert("Go", variant, {}, window);
    EXPECT_EQ(active.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(inert.cursor().shape(), Qt::ArrowCursor);
    for (MBtn* b : {&active, &inert}) {
      b->setGeometry(10, 10, 80, 36);
      b->show();
      // The hover is sent as an event to both buttons, as one pointer could not rest on the two at
      // once. The colours are then compared in the same state.
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(b, &enter);
    }
    EXPECT_TRUE(inert.hovered());
    EXPECT_EQ(inert.fillColor(), active.fillColor());
    EXPECT_EQ(inert.borderColor(), active.borderColor());
    EXPECT_EQ(inert.labelColor(), active.labelColor());
    inert.click();
    active.click();
    // The one tap comes from the active button; clicking the inert one does nothing.
    EXPECT_EQ(taps, 1);
  }
}

TEST_F(SaveDialogTest, TheNormalAndDangerFacesFollowTheHover) {
  MBtn normal("Cancel", MBtnVariant::normal, {}, window);
  MBtn danger("Delete", MBtnVariant::dng, {}, window);
  // Without the pointer the normal face has no fill of its own and lets the card show through,
  // while the danger face is tinted from the start.
  EXPECT_EQ(normal.fillColor().alpha(), 0);
  EXPECT_EQ(danger.fillColor(), QColor("#FEF2F2"));
  for (MBtn* b : {&normal, &danger}) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
  }
  EXPECT_EQ(normal.fillColor(), QColor("#DFE5ED"));
  EXPECT_EQ(danger.fillColor(), QColor("#FEE2E2"));
  EXPECT_EQ(danger.borderColor(), QColor("#FCA5A5"));
  EXPECT_EQ(danger.labelColor(), QColor("#DC2626"));
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(SaveDialogTest, PicturesAtTwoZooms) {
  // One dialog is taken through its four looks in turn: empty, with a message, under the question
  // and under the alert. The zoom goes into each picture's name so that the passes do not
  // overwrite each other.
  for (double factor : {1.0, 1.25}) {
    const QString pct = factor == 1.0 ? "100" : "125";
    givenStored("Pump Station", "P");
    givenNewCircuit();
    UiScale::setFactor(window, factor);
    show();
    EXPECT_FALSE(grabToPng(window, "save_dialog_empty_" + pct).isEmpty());
    saveAs(" ");
    EXPECT_FALSE(grabToPng(window, "save_dialog_message_" + pct).isEmpty());
    saveAs("pump station");
    EXPECT_FALSE(grabToPng(window, "save_dialog_overwrite_" + pct).isEmpty());
    // The question must be answered first, as the dialog takes no new save while one is pending.
    press(question(), "m_btn_cancel");
    store->failSave = true;
    saveAs("Shed");
    EXPECT_FALSE(grabToPng(window, "save_dialog_alert_" + pct).isEmpty());
    // The alert and the dialog beneath it are both still open here. They go before the zoom, the
    // failure switch and the store are put back for the next pass.
    for (ModalRoute* route : host->modals()) route->pop();
    flushEvents();
    UiScale::setFactor(window, 1.0);
    store->failSave = false;
    store->docs.clear();
    closePage();
  }
}

}  // namespace
}  // namespace korvane
