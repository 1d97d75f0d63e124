// The Open Project dialog, opening a project with its report or gate, the projects screen's
// check and the clear question, over a real page and the fixture's in-memory store.
#include "workspace/dialogs/open_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/save_text.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/elided_label.h"
#include "workspace/dialogs/unsaved_changes.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// 2025-03-03 09:05 UTC.
constexpr std::int64_t kMarch3At0905Us = 1740992700LL * 1000000;

// The change is made in the encoded text, so it depends on the encoder writing the key and number
// without a space. QString::replace does nothing when the pattern is absent; the document would
// then keep its own version and the gate would not come up.
QString newerDocument(const std::string& name) {
  QString text = bulbDocument(name, "p-new");
  text.replace("\"schemaVersion\":1", "\"schemaVersion\":99");
  return text;
}

// A bulb and a component of a type no catalogue has: the second is reported as not loaded.
QString reportedDocument(const std::string& name) {
  // Both parts start as ordinary bulbs and only the type id of the second is changed, so the type
  // is the one thing that can keep it from loading. A project of these two opens with one
  // component.
  CompInstance bulb = createComponent("bulb", 0, 0);
  CompInstance unknown = createComponent("bulb", 80, 0);
  unknown.defId = "no_such_part";
  return QString::fromStdString(
      ProjectSerializer::encode({bulb, unknown}, {}, name, "p-rep", std::chrono::microseconds(0)));
}

// Each test stores documents, starts a dialog as a coroutine task, answers it through widget keys
// and then runs the task to its end. The circuit behind the dialogs belongs to the page that SetUp
// opens.
class OpenDialogTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    // The rows show local time while the expected texts hold UTC times, so the zone is fixed here.
    // tzset() makes the C library read the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    SimulatorPageTest::SetUp();
    // The presenter is shared beyond this fixture and answerUnsaved() replaces it, so the one in
    // place is kept for TearDown.
    savedPresenter = unsavedChangesPresenter();
    open();
    nextFrame();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT leaves its dialogs open. They are popped, and the
    // events this causes are run, before the base class takes the page down.
    for (ModalRoute* route : host->modals()) route->pop();
    flushEvents();
    // The presenter set by answerUnsaved() holds this fixture's address, so it must not stay in
    // place after the test.
    unsavedChangesPresenter() = savedPresenter;
    SimulatorPageTest::TearDown();
  }

  // The store is keyed by name: a second document of the same name replaces the first, whatever
  // its id. The save time decides the place in the list, so tests that go by row index pass it
  // explicitly.
  void givenStored(const QString& name, const QString& id, std::int64_t savedAtUs = 1) {
    store->docs.insert(name, bulbDocument(name.toStdString(), id.toStdString(), savedAtUs));
  }
  // A circuit of two bulbs, one wire-free, not yet saved.
  void givenUnsavedCircuit() {
    // Nothing is saved here, so the circuit is dirty and has no project name. Tests that must not
    // meet the unsaved question save it first.
    sim().placeComponent("bulb", 0, 0);
    sim().placeComponent("bulb", 100, 0);
  }
  // Puts a ready answer in place of the unsaved-changes dialog, for every question until the next
  // call. An empty answer stands for a dialog left without a choice.
  void answerUnsaved(std::optional<UnsavedChangesResult> answer) {
    unsavedChangesPresenter() =
        [this, answer](QWidget*) -> QCoro::Task<std::optional<UnsavedChangesResult>> {
      // The body awaits nothing, and a QCoro task starts at once, so it has finished when the call
      // returns. It therefore does not need its closure to outlive the call, even if a later
      // answerUnsaved() replaces it.
      ++questions;
      co_return answer;
    };
  }

  // This is a plain function that hands on a task still waiting for the user. The caller has to
  // close the dialog first and only then pass the task to runSync(); the other way round it would
  // wait for an answer nobody gives. A failed listing brings up the alert instead of the dialog,
  // so the wait ends on either.
  QCoro::Task<void> showDialog() {
    auto task = showOpenDialog(window, sim());
    // A store on disk lists on the thread pool: the dialog shows once its listing has ended.
    testing::waitUntil([this] { return card("open_modal") || card("alert_modal"); });
    flushEvents();
    return task;
  }
  // Gives null when no such widget is in the window, so the same call serves to check that a
  // dialog is open or gone and to get the root for further lookups.
  QWidget* card(const char* key) { return findByKey(window, key); }
  // A missing label reads as an empty text, so the comparison in the test fails instead of a null
  // pointer being used.
  QString text(QWidget* root, const char* key) {
    auto* label = findByKey<QLabel>(root, key);
    return label ? label->text() : QString();
  }
  // The dialog must be open, since its card is used without a check. Call this again after each
  // delete rather than keeping the pointers: the list is read anew and its rows change.
  QList<ProjItem*> rows() {
    QList<ProjItem*> items;
    for (QWidget* w : card("open_modal")->findChildren<QWidget*>("proj_item")) {
      items << static_cast<ProjItem*>(w);
    }
    return items;
  }
  QStringList rowNames() {
    QStringList names;
    for (ProjItem* row : rows()) names << findByKey<QLabel>(row, "proj_item_name")->text();
    return names;
  }
  // The key is looked up below root only, which is what picks one row's delete button among
  // several with the same key. The events are run afterwards so that a dialog the click opens or
  // closes has done so when the next line looks for it.
  void press(QWidget* root, const char* key) {
    tap(findByKey(root, key));
    flushEvents();
  }

  UnsavedChangesPresenter savedPresenter;
  // Counts over the whole test and is not reset by answerUnsaved(), so the expected values add up
  // from one answer to the next.
  int questions = 0;
};

TEST_F(OpenDialogTest, WithoutProjectsSaysSoAndOffersOnlyClose) {
  auto task = showDialog();
  QWidget* dialog = card("open_modal");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(text(dialog, "k_modal_title"), "Open Project");
  EXPECT_EQ(text(dialog, "open_modal_empty"), "No saved projects yet.");
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_EQ(dialog->findChildren<MBtn*>().size(), 1);
  press(dialog, "open_modal_close");
  runSync(std::move(task));
  EXPECT_FALSE(card("open_modal"));
}

TEST_F(OpenDialogTest, MetaTextInLocalTimeWithFixedMonthsAndPluralWords) {
  // The second time is 60 seconds before 2025 begins in UTC, so a wrong zone to the east would
  // change day, month and year together. The counts of 1 show that the words stay plural, and the
  // zero time that the epoch is written out like any other date.
  struct Case {
    qint64 components, wires;
    std::int64_t savedAtUs;
    const char* expected;
  } cases[] = {
      {1, 0, kMarch3At0905Us, "1 components · 0 wires · 03 Mar 2025 09:05"},
      {12, 1, 1735689540LL * 1000000, "12 components · 1 wires · 31 Dec 2024 23:59"},
      {0, 0, 0, "0 components · 0 wires · 01 Jan 1970 00:00"},
  };
  for (const Case& c : cases) {
    ProjectMeta row;
    row.components = c.components;
    row.wires = c.wires;
    row.savedAt = UtcTime::fromMicros(c.savedAtUs);
    EXPECT_EQ(ProjItem::fmtMeta(row), QString::fromUtf8(c.expected));
  }
}

TEST_F(OpenDialogTest, ListsNewestFirstAndATapOpensThatProject) {
  givenStored("Older", "p-1", 1000);
  givenStored("Newer", "p-2", kMarch3At0905Us);
  auto task = showDialog();
  EXPECT_EQ(rowNames(), QStringList({"Newer", "Older"}));
  EXPECT_EQ(text(rows().at(0), "proj_item_meta"), "1 components · 0 wires · 03 Mar 2025 09:05");
  // The second row is tapped, so opening the newest project regardless of the row would fail. The
  // tap also closes the dialog, which lets the task end without a press on Close.
  tap(rows().at(1));
  flushEvents();
  runSync(std::move(task));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Older"));
  EXPECT_EQ(componentCount(), 1u);
  EXPECT_FALSE(card("open_modal"));
}

// A name too long for its row ends in an ellipsis and carries the whole name as its tooltip; a
// name that fits has none.
TEST_F(OpenDialogTest, ACutRowNameCarriesTheWholeNameAsItsTooltip) {
  const QString longName =
      "Motor DOL starter 5.5 kW with stop/start station, overload relay and pilot lamps";
  givenStored(longName, "p-1", 1000);
  givenStored("Pump", "p-2", 2000);
  auto task = showDialog();
  for (ProjItem* row : rows()) {
    auto* name = findByKey<ElidedLabel>(row, "proj_item_name");
    ASSERT_NE(name, nullptr);
    // text() is the whole name even when the row draws less of it; shownText() is what is drawn.
    // That is why the long row can be told by its full name here.
    const bool cut = name->text() == longName;
    SCOPED_TRACE(name->text().toStdString());
    EXPECT_EQ(name->elided(), cut);
    EXPECT_EQ(name->shownText().endsWith(QChar(0x2026)), cut);
    EXPECT_EQ(name->toolTip(), cut ? longName : QString());
  }
}

// Two rows whose names part only at the end, an original and its copy, read differently when
// cut: the copy keeps its " (2)" after the ellipsis, at either zoom.
TEST_F(OpenDialogTest, ACutRowNameKeepsTheEndThatTellsItFromAnotherRow) {
  const QString name =
      "Main distribution board for the north warehouse extension with emergency lighting circuits";
  const QString copy = name + " (2)";
  givenStored(copy, "p-2", 3000);
  givenStored("Garage", "p-3", 2000);
  givenStored(name, "p-1", 1000);
  for (double scale : {1.0, 1.25}) {
    SCOPED_TRACE(scale);
    // The scale is set before the dialog is built, and the dialog is closed at the end of the
    // round, so each round measures rows laid out at its own zoom.
    UiScale::setFactor(window, scale);
    auto task = showDialog();
    QMap<QString, QString> shown;
    for (ProjItem* row : rows()) {
      auto* label = findByKey<ElidedLabel>(row, "proj_item_name");
      // Keyed by the whole name, so the checks below do not depend on the order of the rows.
      shown.insert(label->text(), label->shownText());
      // Keeping the ending is not enough: the shortened text, measured in the label's own font,
      // must also fit the width the row gives it.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()),
                label->contentsRect().width());
    }
    EXPECT_TRUE(shown[copy].endsWith(QChar(0x2026) + QString(" (2)"))) << shown[copy].toStdString();
    EXPECT_TRUE(shown[name].endsWith(QChar(0x2026))) << "the original is cut at its end";
    EXPECT_NE(shown[copy], shown[name]);
    EXPECT_EQ(shown["Garage"], "Garage");
    press(card("open_modal"), "open_modal_close");
    runSync(std::move(task));
  }
  nextFrame();
}

TEST_F(OpenDialogTest, DeleteAsksThenRelistsAndLeavesTheOpenCircuit) {
  givenStored("Keep", "p-1", 1000);
  givenStored("Drop", "p-2", 2000);
  runSync(openProjectWithHandling(window, sim(), QString("Drop")));
  // The opened project has one bulb and this adds a second that is not saved. The count of 2 after
  // the delete shows that the circuit was neither closed nor loaded again.
  sim().placeComponent("bulb", 50, 50);
  auto task = showDialog();
  QWidget* dialog = card("open_modal");
  // Row 0 is "Drop", since its save time of 2000 is later than the 1000 of "Keep".
  press(rows().at(0), "pi_del_btn");
  QWidget* question = card("confirm_modal");
  ASSERT_TRUE(question);
  EXPECT_EQ(text(question, "k_modal_title"), "Delete this project?");
  EXPECT_EQ(text(question, "confirm_modal_message"), "\"Drop\" will be permanently deleted.");
  EXPECT_EQ(findByKey<MBtn>(question, "m_btn_confirm")->variant(), MBtnVariant::dng);

  // Cancel keeps everything.
  press(question, "m_btn_cancel");
  EXPECT_TRUE(store->docs.contains("Drop"));

  press(rows().at(0), "pi_del_btn");
  press(card("confirm_modal"), "m_btn_confirm");
  EXPECT_FALSE(store->docs.contains("Drop"));
  // The same card as before the delete: the dialog stays and only its rows are replaced.
  EXPECT_EQ(card("open_modal"), dialog);
  EXPECT_EQ(rowNames(), QStringList({"Keep"}));
  EXPECT_EQ(componentCount(), 2u);
  press(dialog, "open_modal_close");
  runSync(std::move(task));
}

// The open project deleted: its circuit stays, unnamed and unsaved, so leaving asks first; the
// next save asks for a name and makes a new project, never the deleted one again. Deleting
// another project changes nothing of the open one.
TEST_F(OpenDialogTest, DeletingTheOpenProjectLeavesItsCircuitUnsavedAndLeavingAsks) {
  givenStored("Keep", "p-1", 1000);
  givenStored("Drop", "p-2", 2000);
  runSync(openProjectWithHandling(window, sim(), QString("Drop")));
  // The starting state the rest relies on: the next save would write over p-2, and there is
  // nothing unsaved. Without it the later checks could pass for the wrong reason.
  ASSERT_EQ(sim().overwriteProjectId(), "p-2");
  ASSERT_FALSE(simIsDirty().value());
  auto task = showDialog();

  press(rows().at(1), "pi_del_btn");  // Keep
  press(card("confirm_modal"), "m_btn_confirm");
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Drop"));
  EXPECT_EQ(sim().overwriteProjectId(), "p-2");
  EXPECT_FALSE(simIsDirty().value());

  // With "Keep" gone from the list, "Drop" has moved up from index 0 of two to index 0 of one, so
  // the row is asked for again.
  press(rows().at(0), "pi_del_btn");  // Drop, the open one
  press(card("confirm_modal"), "m_btn_confirm");
  EXPECT_TRUE(store->docs.isEmpty());
  EXPECT_EQ(sim().projectName(), std::nullopt);
  // Only the old id is ruled out here. If it stayed, the next save would bring the deleted project
  // back under p-2.
  EXPECT_NE(sim().overwriteProjectId(), "p-2");
  EXPECT_TRUE(simIsDirty().value());
  EXPECT_EQ(componentCount(), 1u);
  press(card("open_modal"), "open_modal_close");
  runSync(std::move(task));

  // Leaving: the question comes; Save asks for a name and writes a new project.
  answerUnsaved(UnsavedChangesResult::cancel);
  // False means the user stays on the page; the circuit is still unsaved, so the next call asks
  // again.
  EXPECT_FALSE(runSync(confirmLeavingUnsaved(window)));
  EXPECT_EQ(questions, 1);
  answerUnsaved(UnsavedChangesResult::save);
  // The circuit lost its name with the delete, so saving has to ask for one; this is the name
  // given, and saveDialogs counts the asking.
  saveDialogName = QString("Drop again");
  EXPECT_TRUE(runSync(confirmLeavingUnsaved(window)));
  EXPECT_EQ(saveDialogs, 1);
  ASSERT_TRUE(store->docs.contains("Drop again"));
  const std::optional<QString> id = store->idOfProject("Drop again");
  ASSERT_TRUE(id);
  EXPECT_NE(*id, "p-2");
  EXPECT_FALSE(simIsDirty().value());
  timers.advance(0);
}

// Rows of one name: a tap opens the row's own project, and its delete removes that project only
// (its document, sidecar and backups), whichever file the folder lists first.
TEST_F(OpenDialogTest, RowsOfOneNameOpenAndDeleteTheirOwnProject) {
  QTemporaryDir docs;
  ASSERT_TRUE(docs.isValid());
  // Each round gets a folder of its own, because the delete rounds remove files. Two rows give 4
  // rounds and four rows give 8, so the folders run from case1 to case12.
  int caseNo = 0;
  for (int n : {2, 4}) {
    for (const bool remove : {false, true}) {
      for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(std::string(remove ? "delete" : "open") + " row " + std::to_string(k) +
                     " of " + std::to_string(n));
        auto local = std::make_shared<LocalSaveStorage>(
            std::nullopt,
            LocalStoreOptions{.root = docs.path() + QString("/case%1").arg(++caseNo)});
        flushEvents();  // the store's start-up clean-up
        const QString folder = local->dir();
        QStringList ids;
        for (int i = 0; i < n; ++i) {
          const QString id = QString("report-%1").arg(i);
          // The number is also the save time, so the projects differ in id and time but share the
          // name "Report". Only the id can tell them apart when a row is opened or deleted.
          runSync(saveText(*local, bulbDocument("Report", id.toStdString(), i)));
          // The side files are empty and made by hand. They must exist beforehand, or finding them
          // gone after the delete would prove nothing.
          for (const QString& side : {id + ".sync", id + ".local-backup-1.json"}) {
            QFile file(folder + "/" + side);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
          }
          ids << id;
        }
        // The page is closed before the active store changes and opened after it, so that its
        // controller and the dialog both work on the new folder.
        closePage();
        activeStorageNotifier().setValue(local);
        open();
        nextFrame();

        auto task = showDialog();
        const auto* list = card("open_modal")->findChild<OpenModal*>();
        ASSERT_EQ(list->state().projects().size(), n);
        // The expected id is taken from the dialog's own list before anything is pressed, because
        // the list is read again after a delete and index k would then mean another project.
        const QString id = list->state().projects()[k].projectId.value_or("");
        ASSERT_TRUE(ids.contains(id));
        if (remove) {
          press(rows().at(k), "pi_del_btn");
          press(card("confirm_modal"), "m_btn_confirm");
          // The rows are read again from the folder, on the thread pool.
          EXPECT_TRUE(waitUntil([&] { return rows().size() == n - 1; })) << rows().size();
          press(card("open_modal"), "open_modal_close");
        } else {
          tap(rows().at(k));
          flushEvents();
        }
        runSync(std::move(task));

        const QDir dir(folder);
        for (const QString& each : ids) {
          // Deleting one row of four must remove its three files and leave the other nine; opening
          // a row must leave all twelve.
          const bool gone = remove && each == id;
          EXPECT_EQ(dir.exists(each + ".korvan"), !gone) << each.toStdString();
          EXPECT_EQ(dir.exists(each + ".sync"), !gone) << each.toStdString();
          EXPECT_EQ(dir.exists(each + ".local-backup-1.json"), !gone) << each.toStdString();
        }
        if (!remove) {
          EXPECT_EQ(sim().overwriteProjectId(), id) << "the row's own project opened";
        }
      }
    }
  }
}

TEST_F(OpenDialogTest, FailuresOfListingAndDeletingAreShownAndTheListStays) {
  givenStored("One", "p-1");
  // Before the dialog: an alert, and no dialog.
  store->failList = true;
  // The listing fails before there is a dialog, so the task waits on the alert and ends once that
  // is dismissed.
  auto listing = showDialog();
  EXPECT_FALSE(card("open_modal"));
  ASSERT_TRUE(card("alert_modal"));
  EXPECT_EQ(text(card("alert_modal"), "alert_modal_message"),
            "Could not list projects: Cannot list: device not ready");
  press(card("alert_modal"), "m_btn_ok");
  runSync(std::move(listing));
  EXPECT_FALSE(card("open_modal"));

  // Inside it: a failing delete, then a failing relisting.
  store->failList = false;
  auto task = showDialog();
  struct Case {
    bool failRemove, failList;
    const char* message;
  } cases[] = {{true, false, "Could not delete project: Cannot delete: read-only"},
               {false, true, "Could not list projects: Cannot list: device not ready"}};
  // The order matters. The failed delete leaves "One" in the store for the second case, where the
  // delete goes through but reading the list again fails. The row then still shows because the
  // dialog keeps the rows it last read.
  for (const Case& c : cases) {
    store->failRemove = c.failRemove;
    store->failList = c.failList;
    press(rows().at(0), "pi_del_btn");
    press(card("confirm_modal"), "m_btn_confirm");
    ASSERT_TRUE(card("alert_modal")) << c.message;
    EXPECT_EQ(text(card("alert_modal"), "alert_modal_message"), c.message);
    press(card("alert_modal"), "m_btn_ok");
    EXPECT_EQ(rowNames(), QStringList({"One"}));
  }
  press(card("open_modal"), "open_modal_close");
  runSync(std::move(task));
}

TEST_F(OpenDialogTest, NewerProjectShowsTheGateAndLeavesTheCircuit) {
  givenUnsavedCircuit();
  // Saving makes the circuit clean, so the open goes straight to the version gate without the
  // unsaved question. It also gives the name that must still be there afterwards.
  runSync(sim().saveProject("Mine"));
  store->docs.insert("Future", newerDocument("Future"));

  auto opening = openProjectWithHandling(window, sim(), QString("Future"));
  flushEvents();
  QWidget* gate = card("version_gate_modal");
  ASSERT_TRUE(gate);
  EXPECT_EQ(text(gate, "update_flow_title"), "Update Required");
  press(gate, "update_flow_dismiss");
  runSync(std::move(opening));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Mine"));
  EXPECT_EQ(componentCount(), 2u);

  // The check works on the store and leaves the page's circuit alone. It too waits for the gate to
  // be dismissed, and then answers false.
  auto check = validateProjectForNavigation(window, store, QString("Future"));
  flushEvents();
  ASSERT_TRUE(card("version_gate_modal"));
  press(card("version_gate_modal"), "update_flow_dismiss");
  EXPECT_FALSE(runSync(std::move(check)));
}

TEST_F(OpenDialogTest, CorruptProjectAlertsAndTheCheckAnswersFalse) {
  givenUnsavedCircuit();
  runSync(sim().saveProject("Mine"));
  store->docs.insert("Broken", "not a project");

  auto opening = openProjectWithHandling(window, sim(), QString("Broken"));
  flushEvents();
  ASSERT_TRUE(card("alert_modal"));
  EXPECT_TRUE(
      text(card("alert_modal"), "alert_modal_message").startsWith("Could not load project: "));
  press(card("alert_modal"), "m_btn_ok");
  runSync(std::move(opening));
  EXPECT_EQ(componentCount(), 2u);

  auto check = validateProjectForNavigation(window, store, QString("Broken"));
  flushEvents();
  ASSERT_TRUE(card("alert_modal"));
  EXPECT_TRUE(
      text(card("alert_modal"), "alert_modal_message").startsWith("Could not load project: "));
  press(card("alert_modal"), "m_btn_ok");
  EXPECT_FALSE(runSync(std::move(check)));

  // A readable one, or none stored, may go ahead without a word; the readable one is handed on
  // decoded, for the open that follows.
  std::shared_ptr<const ProjectData> decoded;
  EXPECT_TRUE(runSync(validateProjectForNavigation(window, store, QString("Mine"), {}, &decoded)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "Mine");
  EXPECT_EQ(decoded->comps.size(), 2u);
  // Emptied so that the project decoded by the previous call cannot be taken for a result of the
  // next one. A project that is not stored answers true with no data, so a caller has to allow for
  // a null pointer even after true.
  decoded.reset();
  EXPECT_TRUE(
      runSync(validateProjectForNavigation(window, store, QString("Nowhere"), {}, &decoded)));
  EXPECT_FALSE(decoded);
  EXPECT_FALSE(card("alert_modal"));
}

TEST_F(OpenDialogTest, AProjectWithALoadReportOpensAndTheCheckWaitsForProceed) {
  store->docs.insert("Reported", reportedDocument("Reported"));

  auto opening = openProjectWithHandling(window, sim(), QString("Reported"));
  flushEvents();
  QWidget* report = card("migration_report_modal");
  ASSERT_TRUE(report);
  // The project is already open while its report shows. Closing the report only ends the task and
  // does not take the open back.
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Reported"));
  EXPECT_EQ(componentCount(), 1u);
  press(report, "k_modal_close");
  runSync(std::move(opening));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Reported"));

  struct Case {
    const char* key;
    bool answer;
  } cases[] = {{"migration_proceed", true}, {"k_modal_close", false}};
  // In the check, unlike in the open above, the button decides: proceeding answers true, closing
  // the report answers false.
  for (const Case& c : cases) {
    auto check = validateProjectForNavigation(window, store, QString("Reported"));
    flushEvents();
    ASSERT_TRUE(card("migration_report_modal"));
    press(card("migration_report_modal"), c.key);
    EXPECT_EQ(runSync(std::move(check)), c.answer) << c.key;
  }
}

TEST_F(OpenDialogTest, UnsavedChangesAreAskedAboutFirst) {
  givenStored("Other", "p-9");
  givenUnsavedCircuit();
  ASSERT_TRUE(simIsDirty().value());

  // Cancel and no answer at all must have the same effect: the two bulbs stay and the project is
  // not opened.
  for (auto answer :
       {std::optional(UnsavedChangesResult::cancel), std::optional<UnsavedChangesResult>()}) {
    answerUnsaved(answer);
    runSync(openProjectWithHandling(window, sim(), QString("Other")));
    EXPECT_EQ(componentCount(), 2u);
    EXPECT_FALSE(sim().projectName());
  }
  EXPECT_EQ(questions, 2);

  answerUnsaved(UnsavedChangesResult::discard);
  runSync(openProjectWithHandling(window, sim(), QString("Other")));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Other"));
  EXPECT_EQ(componentCount(), 1u);

  // A clean circuit is replaced without a question.
  answerUnsaved(UnsavedChangesResult::cancel);
  runSync(openProjectWithHandling(window, sim(), QString("Other")));
  // Still 3, from cancel, no answer and discard. The presenter was set to cancel, so a question
  // asked here would raise the count.
  EXPECT_EQ(questions, 3);
}

TEST_F(OpenDialogTest, AFailingSaveIsToastedAndTheCircuitStays) {
  givenStored("Other", "p-9");
  givenUnsavedCircuit();
  // With a name already given, the save asked for below goes straight to the store and meets its
  // failure there, with no save dialog in between. The third bulb makes the circuit dirty again.
  runSync(sim().saveProject("Mine"));
  sim().placeComponent("bulb", 200, 0);
  store->failSave = true;
  answerUnsaved(UnsavedChangesResult::save);
  runSync(openProjectWithHandling(window, sim(), QString("Other")));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Mine"));
  EXPECT_EQ(componentCount(), 3u);
  auto* toast = findByKey<QLabel>(window, "k_toast_message");
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), "Could not save project: disk full");

  // Saving that goes through opens the project.
  store->failSave = false;
  // The presenter still answers save, and the failed save left the circuit unsaved, so the same
  // path runs again with a store that now accepts it.
  runSync(openProjectWithHandling(window, sim(), QString("Other")));
  EXPECT_EQ(sim().projectName(), std::optional<QString>("Other"));
  EXPECT_TRUE(store->docs.contains("Mine"));
}

TEST_F(OpenDialogTest, ClearAsksAndUndoBringsTheCircuitBack) {
  givenUnsavedCircuit();
  auto declined = showClearDialog(window, sim());
  flushEvents();
  QWidget* question = card("confirm_modal");
  ASSERT_TRUE(question);
  EXPECT_EQ(text(question, "k_modal_title"), "Clear all components and wires?");
  EXPECT_EQ(text(question, "confirm_modal_message"), "This cannot be undone.");
  press(question, "m_btn_cancel");
  runSync(std::move(declined));
  EXPECT_EQ(componentCount(), 2u);

  auto clearing = showClearDialog(window, sim());
  flushEvents();
  press(card("confirm_modal"), "m_btn_confirm");
  runSync(std::move(clearing));
  EXPECT_EQ(componentCount(), 0u);
  // One undo brings back both bulbs, so the clear is a single step in the undo history.
  sim().undo();
  EXPECT_EQ(componentCount(), 2u);
}

TEST_F(OpenDialogTest, PicturesAt100And125Percent) {
  for (double scale : {1.0, 1.25}) {
    UiScale::setFactor(window, scale);
    const QString suffix = scale == 1.0 ? "100" : "125";
    auto empty = showDialog();
    grabToPng(window, "open_dialog_empty_" + suffix);
    press(card("open_modal"), "open_modal_close");
    runSync(std::move(empty));
    givenStored("Panel wiring — garage with a very long name that must be cut", "p-1",
                kMarch3At0905Us);
    // One hour earlier than the other project, so it is the second row, at 08:05.
    givenStored("Motor starter", "p-2", kMarch3At0905Us - 3600LL * 1000000);
    auto rowsShown = showDialog();
    grabToPng(window, "open_dialog_rows_" + suffix);
    press(card("open_modal"), "open_modal_close");
    runSync(std::move(rowsShown));
    // Emptied so that the 125 percent round again begins with the picture of a list without
    // projects.
    store->docs.clear();
  }
}

}  // namespace
}  // namespace korvane
