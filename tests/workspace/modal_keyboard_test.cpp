// Every dialog of the simulator page answers the keyboard alone: the focus starts in its field
// or on its safe choice, Tab and Shift+Tab go round it with the ring, Enter and Space answer as a
// click does, Esc leaves it, and the focus goes back where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "data/migration_report.h"
#include "services/auth_service.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/modal_keys.h"
#include "support/ui/tab_walk.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/dialogs/load_report_dialogs.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/dialogs/open_dialog.h"
#include "workspace/dialogs/save_dialog.h"
#include "workspace/dialogs/unsaved_changes_dialog.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

QCoro::Task<QString> askClear(QWidget* at) {
  auto asking = confirmClear(at);
  co_return (co_await std::move(asking)) ? "clear" : "keep";
}

QCoro::Task<QString> showAlert(QWidget* at) {
  auto shown = alert(at, "Could not load project: disk gone");
  co_await std::move(shown);
  co_return "seen";
}

QCoro::Task<QString> askUnsaved(QWidget* at) {
  auto asking = showUnsavedChangesDialog(at);
  const auto answer = co_await std::move(asking);
  if (!answer) co_return "none";
  switch (*answer) {
    case UnsavedChangesResult::save:
      co_return "save";
    case UnsavedChangesResult::discard:
      co_return "discard";
    case UnsavedChangesResult::cancel:
      co_return "cancel";
  }
  co_return "?";
}

QCoro::Task<QString> showGate(QWidget* at) {
  auto shown = showVersionGateDialog(at);
  co_await std::move(shown);
  co_return "closed";
}

QCoro::Task<QString> showReport(QWidget* at) {
  MigrationReport report;
  report.entries.push_back({"c-1", "Lamp", MigrationKind::failed, 0});
  auto shown = showMigrationReportDialog(at, report, {});
  const std::optional<bool> answer = co_await std::move(shown);
  co_return answer ? (*answer ? "proceed" : "no") : "none";
}

QCoro::Task<QString> showSaveAs(QWidget* at, SimController* ctrl) {
  auto shown = showSaveAsDialog(at, *ctrl);
  co_await std::move(shown);
  co_return ctrl->projectName().value_or("unnamed");
}

QCoro::Task<QString> showOpen(QWidget* at, SimController* ctrl) {
  auto shown = showOpenDialog(at, *ctrl);
  co_await std::move(shown);
  co_return ctrl->projectName().value_or("unnamed");
}

class ModalKeyboardTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    open();
    nextFrame();
  }
};

TEST_F(ModalKeyboardTest, EveryDialogAnswersTheKeyboard) {
  store->docs.insert("Staircase", bulbDocument("Staircase", "p-stair"));
  SimController* ctrl = &sim();
  const ModalByKeyboard modals[] = {
      {"clear", askClear, "m_btn_cancel", "m_btn_confirm", Qt::Key_Return, "clear", "keep",
       "m_btn_cancel", "keep"},
      {"alert", showAlert, "m_btn_ok", "m_btn_ok", Qt::Key_Space, "seen", "seen", "m_btn_ok",
       "seen"},
      {"unsaved, discard", askUnsaved, "unsaved_cancel", "unsaved_discard", Qt::Key_Return,
       "discard", "none", "unsaved_cancel", "cancel"},
      {"unsaved, save", askUnsaved, "unsaved_cancel", "unsaved_save", Qt::Key_Space, "save", "none",
       "unsaved_cancel", "cancel"},
      {"version gate", showGate, "update_flow_dismiss", "update_flow_dismiss", Qt::Key_Return,
       "closed", "closed", "update_flow_dismiss", "closed"},
      {"migration report", showReport, "k_modal_close", "migration_proceed", Qt::Key_Return,
       "proceed", "none", "k_modal_close", "none"},
      // A dialog with a field starts in it; its buttons are on the lap all the same.
      {"save as", [ctrl](QWidget* at) { return showSaveAs(at, ctrl); }, "m_inp", "m_btn_cancel",
       Qt::Key_Space, "unnamed", "unnamed", "m_btn_cancel", "unnamed"},
      {"open", [ctrl](QWidget* at) { return showOpen(at, ctrl); }, "open_modal_close", "proj_item",
       Qt::Key_Return, "Staircase", "Staircase", "open_modal_close", "Staircase"},
  };
  for (const ModalByKeyboard& modal : modals) checkModalByKeyboard(window, modal);
}

// A question that comes while the pointer is in use (asked by a click inside a dialog, or offered
// by the page itself) waits on its first button without the ring; the first Tab rings that
// button and Enter answers with it, as Enter alone would.
TEST_F(ModalKeyboardTest, AQuestionAskedByThePointerRingsItsFirstButtonAtTheFirstTab) {
  AuthService::resetInstanceForTests();
  FakeAuthService auth;
  auth.givenGuest();
  QPushButton opener("Ask", window);
  opener.setGeometry(10, 50, 80, 30);
  opener.show();
  KeyboardTap::attach(&opener);
  store->docs.insert("Pump Station", bulbDocument("Pump Station", "P"));
  const QString stored = store->docs.value("Pump Station");
  sim().placeComponent("bulb", 0, 0);
  std::optional<QCoro::Task<std::optional<bool>>> saving;
  std::optional<QCoro::Task<void>> opening;
  const auto top = [&] { return host->modals().empty() ? nullptr : host->modals().back(); };

  struct Question {
    const char* name;
    std::function<void(QWidget* opener)> ask;
    const char* firstTab;
    std::function<void()> answered;  // what Enter there did
  };
  const Question questions[] = {
      {"overwrite, asked by a click on Save",
       [&](QWidget* at) {
         saving.emplace(
             presentSaveModal(at, {.controller = &sim(), .saveAs = true, .auth = &auth}));
         flushEvents();
         QTest::keyClicks(QApplication::focusWidget(), "pump station");
         tap(findByKey(top()->card(), "m_btn_save"));
       },
       "m_btn_cancel",
       [&] {
         // The question is gone; the dialog stays with the typed name, nothing was written.
         ASSERT_EQ(host->modals().size(), 1u);
         EXPECT_EQ(findByKey<QLineEdit>(top()->card(), "m_inp")->text(), "pump station");
         EXPECT_EQ(store->docs.value("Pump Station"), stored);
         EXPECT_TRUE(sim().isDirty());
         pressKey(Qt::Key_Escape);
         EXPECT_EQ(runSync(std::move(*saving)), std::nullopt);
       }},
      {"delete, asked by a click on a row of the Open dialog",
       [&](QWidget* at) {
         opening.emplace(showOpenDialog(at, sim()));
         flushEvents();
         tap(findByKey(top()->card(), "pi_del_btn"));
       },
       "m_btn_cancel",
       [&] {
         ASSERT_EQ(host->modals().size(), 1u);
         EXPECT_EQ(store->docs.value("Pump Station"), stored);
         pressKey(Qt::Key_Escape);
         runSync(std::move(*opening));
       }},
      // Its first stop is the choice that loses nothing: the first Tab never reaches
      // "Discard it" before the user has seen where the focus is.
      {"recovery offer",
       [&](QWidget*) {
         sim().backupOfferNotifier().setValue(BackupRecoveryInfo{
             "p-1", "/nonexistent/backup.json", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
             "Pump Station", "Pump Station"});
         nextFrame();
       },
       "btn_restore_backup",
       [&] {
         EXPECT_FALSE(host->modalOpen());
         // The restore was tried (its file is gone); the offer was not thrown away.
         EXPECT_EQ(toasts, QStringList{"Could not restore your earlier version."});
         EXPECT_TRUE(sim().backupOfferNotifier().value().has_value());
       }},
  };
  for (const Question& question : questions) {
    SCOPED_TRACE(question.name);
    // It waits on the button the first Tab rings.
    openByPointerTabAndEnter(&opener, question.ask, question.firstTab, question.firstTab);
    question.answered();
    flushEvents();
  }
  timers.advance(1000);
  AuthService::resetInstanceForTests();
}

// The delete question asked from a row of the Open dialog: cancelled, the focus is back on the
// row's button; confirmed, the row is gone and the focus stays in the dialog.
TEST_F(ModalKeyboardTest, AQuestionFromADialogGivesTheFocusBackIntoIt) {
  store->docs.insert("Staircase", bulbDocument("Staircase", "p-stair"));
  auto shown = showOpenDialog(window, sim());
  flushEvents();
  QWidget* dialog = host->modals().back()->card();
  auto* del = findByKey(dialog, "pi_del_btn");
  ASSERT_TRUE(del);
  for (int i = 0; i < 8 && QApplication::focusWidget() != del->parentWidget(); ++i) {
    pressKey(Qt::Key_Tab);
  }
  pressKey(Qt::Key_Right);
  ASSERT_EQ(QApplication::focusWidget(), del);

  pressKey(Qt::Key_Return);
  flushEvents();
  ASSERT_EQ(host->modals().size(), 2u);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "m_btn_cancel");
  EXPECT_TRUE(KeyboardTap::of(QApplication::focusWidget())->ringShown());
  pressKey(Qt::Key_Escape);
  flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), del);
  EXPECT_TRUE(KeyboardTap::of(del)->ringShown());

  pressKey(Qt::Key_Return);
  flushEvents();
  pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "m_btn_confirm");
  pressKey(Qt::Key_Space);
  flushEvents();
  EXPECT_FALSE(store->docs.contains("Staircase"));
  ASSERT_EQ(host->modals().size(), 1u);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "open_modal_close");
  pressKey(Qt::Key_Escape);
  runSync(std::move(shown));
}

// The Open dialog's list is one Tab stop: Up and Down go from row to row, Right and Left
// between a row and its delete button, and Tab leaves the list in one press.
TEST_F(ModalKeyboardTest, TheOpenDialogsRowsAreOneTabStopWalkedWithTheArrows) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    store->docs.insert(name, bulbDocument(name, std::string("p-") + name));
  }
  auto shown = showOpenDialog(window, sim());
  flushEvents();
  QWidget* dialog = host->modals().back()->card();
  const QList<QWidget*> items = dialog->findChildren<QWidget*>("proj_item");
  ASSERT_EQ(items.size(), 3);
  const auto rowOf = [&](QWidget* w) { return items.indexOf(w ? w->parentWidget() : nullptr); };
  const auto focus = [] { return QApplication::focusWidget(); };
  const auto name = [&] { return focus() ? focus()->objectName().toStdString() : "(nothing)"; };

  const std::vector<TabStop> lap = walkTabs(12);
  std::vector<std::string> names;
  for (const QString& stop : stopNames(lap)) names.push_back(stop.toStdString());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"k_modal_close", "open_modal_close", "proj_item"}));

  for (int i = 0; i < 4 && focus() != items[0]; ++i) pressKey(Qt::Key_Tab);
  ASSERT_EQ(focus(), items[0]);
  struct Step {
    Qt::Key key;
    const char* trace;
    int row;
    const char* widget;
  };
  const Step steps[] = {{Qt::Key_Down, "Down", 1, "proj_item"},
                        {Qt::Key_Down, "Down", 2, "proj_item"},
                        {Qt::Key_Down, "Down at the end", 2, "proj_item"},
                        {Qt::Key_Right, "Right", 2, "pi_del_btn"},
                        {Qt::Key_Up, "Up", 1, "pi_del_btn"},
                        {Qt::Key_Left, "Left", 1, "proj_item"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.trace);
    pressKey(step.key);
    EXPECT_EQ(name(), step.widget);
    const int row =
        step.widget == std::string("proj_item") ? items.indexOf(focus()) : rowOf(focus());
    EXPECT_EQ(row, step.row);
    EXPECT_TRUE(KeyboardTap::of(focus()) && KeyboardTap::of(focus())->ringShown());
  }
  pressKey(Qt::Key_Tab);
  EXPECT_FALSE(items.contains(focus()) || rowOf(focus()) >= 0) << name();
  pressKey(Qt::Key_Backtab);
  EXPECT_EQ(focus(), items[1]) << "back on the row the keys left";

  // The delete button reached by the keys asks about its own row.
  pressKey(Qt::Key_Right);
  pressKey(Qt::Key_Return);
  flushEvents();
  ASSERT_EQ(host->modals().size(), 2u);
  auto* message = findByKey<QLabel>(host->modals().back()->card(), "confirm_modal_message");
  ASSERT_TRUE(message);
  const QString second = findByKey<QLabel>(items[1], "proj_item_name")->text();
  EXPECT_EQ(message->text(), "\"" + second + "\" will be permanently deleted.");
  pressKey(Qt::Key_Escape);
  flushEvents();
  EXPECT_EQ(rowOf(focus()), 1);
  pressKey(Qt::Key_Escape);
  runSync(std::move(shown));
  nextFrame();
}

}  // namespace
}  // namespace korvane
