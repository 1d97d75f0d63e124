// The update check's four dialogs, the version gate and the load report: texts, buttons, the
// download link handed to the launcher, and the required update that cannot be dismissed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "support/fake_clock.h"
#include "support/qt/fake_app_version_reader.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/fake_url_launcher.h"
#include "support/qt/loopback_http_server.h"
#include "support/qt/run_sync.h"
#include "support/ui/modal_keys.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/dialogs/load_report_dialogs.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/dialogs/update_flow.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Names the page after its route path and gives it no parent here. Both routes use this one
// builder, so the path is the only difference between the two pages.
QWidget* emptyPage(Router&, const RouteState& state) {
  auto* page = new QWidget;
  page->setObjectName(state.path);
  return page;
}

// A window whose router holds two pages, so a system back that got through would show, and a
// loopback update site.
class UpdateFlowTest : public WidgetTest {
 protected:
  // The order matters: the router must have its page in the window before the window is shown, and
  // the site must be started before its address is read for `flow`. Pushing "/second" over
  // "/first" leaves a page underneath that a leaked system back would uncover.
  void SetUp() override {
    WidgetTest::SetUp();
    RouterConfig config;
    config.routes = {{"/first", emptyPage}, {"/second", emptyPage}};
    config.initialLocation = "/first";
    config.timers = &timers;
    router = std::make_unique<Router>(std::move(config));
    window.setPage(router->view());
    router->push("/second");
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(site.start());
    flow.reader = &reader;
    flow.launcher = &launcher;
    flow.check.host = site.url().mid(QStringLiteral("http://").size());
    flow.check.plainHttp = true;
    flow.check.timers = &timers;
  }
  // Takes things down from the top: open dialogs first, then the router with its pages, then the
  // events both left queued. The fake timers run out last, because closing the pages can leave
  // steps that still wait on them.
  void TearDown() override {
    for (ModalRoute* route : host()->modals()) route->pop();
    router.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    WidgetTest::TearDown();
  }

  // Looked up afresh on each call, so no test keeps a pointer to the overlay; the result is null
  // if the window has no overlay host.
  OverlayHost* host() { return window.findChild<OverlayHost*>(); }
  QWidget* caller() { return window.page(); }
  // Null while no dialog with that key is open, so the tests use this both to reach the dialog and
  // to prove that it has closed. The outcome dialogs share the default key, so the title has to
  // tell them apart.
  QWidget* card(const char* key = "update_flow_modal") { return findByKey(&window, key); }
  // A missing label gives an empty string, so a comparison with an expected text fails with a
  // readable message instead of crashing on a null pointer.
  QString text(QWidget* root, const char* key) {
    auto* label = findByKey<QLabel>(root, key);
    return label ? label->text() : QString();
  }
  // The flush lets work queued by the tap, such as closing this dialog or opening the next, finish
  // before the caller's next expectation.
  void press(QWidget* root, const char* key) {
    tap(findByKey(root, key));
    flushEvents();
  }
  // Opens the dialog for a ready-made outcome, skipping the version reader and the site. The
  // fixture's launcher is passed in, so a pressed download link is recorded there.
  void show(const UpdateResult& outcome, AppVersion current = {"1.4.0", "12"}) {
    showUpdateFlowResult(caller(), outcome, current, &launcher);
    flushEvents();
  }
  // Takes the whole path: version reader, site, outcome, dialog. It returns with the dialog still
  // open, so the awaited check does not wait for the user's answer.
  void check() {
    runSync(runPlatformUpdateCheck(caller(), flow));
    flushEvents();
  }

  // Members are built in this order and destroyed in reverse. The clock must come before the
  // timers that hold its address, and the timers before the site that is built with them.
  FakeClock clock;
  FakeTimerSource timers{&clock};
  AppWindow window;
  std::unique_ptr<Router> router;
  FakeAppVersionReader reader;
  FakeUrlLauncher launcher;
  UpdateFlowOptions flow;
  // Offers 1.4.0 until a test replaces it. The site's handler reads this member at the time of the
  // request, so a new value takes effect at the next check.
  QByteArray manifest = R"({"windows":{"version":"1.4.0","url":"https://example.com/k.exe"}})";
  LoopbackHttpServer site{timers, [this](const RecordedRequest&) {
                            return LoopbackHttpServer::Answer{200, manifest};
                          }};
};

TEST_F(UpdateFlowTest, TheCheckShowsTheOutcomeWithTheRunningVersion) {
  // The manifest offers 1.4.0 as well; equal versions count as up to date, not as an update.
  reader.version = {"1.4.0", "12"};
  check();
  ASSERT_TRUE(card());
  EXPECT_EQ(text(card(), "update_flow_title"), "You're up to date");
  EXPECT_EQ(text(card(), "update_flow_message"), "You're on the latest version, 1.4.0 (build 12).");
  press(card(), "update_flow_dismiss");
  EXPECT_FALSE(card());

  // 2.0.0 is above the running 1.4.0, so the second check must now offer it. This also shows that
  // the first answer is not kept for later checks.
  manifest = R"({"windows":{"version":"2.0.0","url":"https://example.com/k.exe"}})";
  check();
  EXPECT_EQ(text(card(), "update_flow_title"), "Update available");
  press(card(), "update_flow_update");
  // Comparing the whole list proves that the link was opened exactly once and that the earlier
  // up-to-date dialog opened nothing.
  EXPECT_EQ(launcher.requested, QList<QUrl>({QUrl("https://example.com/k.exe")}));
  EXPECT_FALSE(card());
}

TEST_F(UpdateFlowTest, TextsOfEachOutcomeWithAndWithoutTheVersionPart) {
  const AppVersion known{"1.4.0", "12"};
  // An empty version stands for one that is not known: the "You're on ..." part must then drop out
  // whole, without leaving an empty "(build )" behind.
  const AppVersion unknown{};
  const QString tip = "Tip: update your other devices too to keep them in sync.";
  // The separators change with the version part, so the messages are spelled out in full. For an
  // available update the tip follows a blank line when the version is known and a single space
  // when it is not; for a required one the support sentence moves from its own line to the same
  // line.
  struct Case {
    UpdateResult outcome;
    AppVersion current;
    QString title, message;
  } cases[] = {
      {UpdateUpToDate{}, unknown, "You're up to date", "You're on the latest version."},
      {UpdateAvailable{"2.0.0", "u"}, known, "Update available",
       "Version 2.0.0 is available. You're on 1.4.0 (build 12).\n\n" + tip},
      {UpdateAvailable{"2.0.0", "u"}, unknown, "Update available",
       "Version 2.0.0 is available. " + tip},
      {UpdateMandatory{"3.0.0", "u"}, known, "Update required",
       "Version 3.0.0 is required. You're on 1.4.0 (build 12).\nThis version is no longer "
       "supported.\n\n" +
           tip},
      {UpdateMandatory{"3.0.0", "u"}, unknown, "Update required",
       "Version 3.0.0 is required. This version is no longer supported.\n\n" + tip},
      {UpdateError{}, known, "Couldn't check right now",
       "We couldn't reach the update service. Please try again later."},
      {UpdateNoService{}, known, "No update service",
       "This copy of Korvane has no update service: download new versions from where you got "
       "it."},
  };
  // Asks the text function directly without opening a dialog, so all the wordings are checked
  // apart from layout and buttons.
  for (const Case& c : cases) {
    const UpdateFlowTexts texts = updateFlowTexts(c.outcome, c.current);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.message, c.message);
  }
}

TEST_F(UpdateFlowTest, AFailingVersionReaderEndsInTheCheckFailedDialog) {
  reader.fail = true;
  check();
  ASSERT_TRUE(card());
  EXPECT_EQ(text(card(), "update_flow_title"), "Couldn't check right now");
  // The version is read before the site is asked, so a failed read ends the check with no request
  // sent.
  EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(UpdateFlowTest, EmptyLinkOpensNothingAndARefusedOneEndsInTheCheckFailedDialog) {
  // With an empty link the button still closes the dialog, but the launcher is not called and no
  // failure dialog follows.
  show(UpdateAvailable{"2.0.0", ""});
  press(card(), "update_flow_update");
  EXPECT_FALSE(card());
  EXPECT_TRUE(launcher.requested.isEmpty());

  show(UpdateMandatory{"3.0.0", ""});
  press(card(), "update_flow_update");
  EXPECT_FALSE(card());
  EXPECT_TRUE(launcher.requested.isEmpty());

  // The two outcomes are different types; wrapping both in `UpdateResult` gives the list one
  // element type to loop over.
  for (const UpdateResult& outcome : {UpdateResult(UpdateAvailable{"2.0.0", "file:///C:/x.exe"}),
                                      UpdateResult(UpdateMandatory{"3.0.0", "file:///C:/x.exe"})}) {
    // Cleared on each round, since the comparison below expects this round's link alone.
    launcher.requested.clear();
    show(outcome);
    press(card(), "update_flow_update");
    EXPECT_EQ(launcher.requested, QList<QUrl>({QUrl("file:///C:/x.exe")}));
    // The launcher was asked and refused, so a dialog is open again under the same key. Its title
    // shows that it is the failure dialog and not the first one left standing.
    ASSERT_TRUE(card());
    EXPECT_EQ(text(card(), "update_flow_title"), "Couldn't check right now");
    press(card(), "update_flow_dismiss");
  }
}

TEST_F(UpdateFlowTest, TheRequiredUpdateStaysOnBarrierEscAndBack) {
  show(UpdateMandatory{"3.0.0", "https://example.com/k.exe"});
  ASSERT_TRUE(card());
  EXPECT_EQ(card()->findChildren<QWidget*>("update_flow_dismiss").size(), 0);
  // The point (8, 8) lies in the window's corner, outside the centred card, so the tap lands on
  // the barrier.
  tapAt(&window, QPoint(8, 8));
  pressKey(Qt::Key_Escape, Qt::NoModifier, &window);
  pressKey(Qt::Key_Back, Qt::NoModifier, &window);
  // Alt+Left is the desktop shortcut for going back, so it is tried beside the Back key.
  pressKey(Qt::Key_Left, Qt::AltModifier, &window);
  flushEvents();
  ASSERT_TRUE(card());
  // A back that slipped past the dialog would have popped "/second" and shown "/first", even with
  // the dialog still open.
  EXPECT_EQ(router->location(), "/second");
  press(card(), "update_flow_update");
  EXPECT_FALSE(card());
  EXPECT_EQ(launcher.requested.size(), 1);

  // The other dialogs go on a tap outside.
  show(UpdateUpToDate{});
  tapAt(&window, QPoint(8, 8));
  flushEvents();
  EXPECT_FALSE(card());
}

// Asked by a click, each outcome's dialog waits on its first button without the ring; the first
// Tab rings that button and Enter acts there.
TEST_F(UpdateFlowTest, TheFirstTabRingsEachOutcomesFirstButtonAndEnterActsThere) {
  // Qt gives keyboard focus to widgets of the active window, so without this the Tab and Enter
  // keys would have no focused button to act on.
  QApplication::setActiveWindow(&window);
  // Lives on the stack as a child of the fixture's window. It is destroyed at the end of the test
  // body, before the window, and so takes itself off its parent in time.
  QPushButton opener("Check", &window);
  opener.setGeometry(10, 10, 80, 30);
  opener.show();
  KeyboardTap::attach(&opener);
  struct Case {
    const char* name;
    UpdateResult outcome;
    const char* firstTab;
    int launches;  // the download link opened by Enter there
  };
  // The available update has a link too, yet expects 0 launches, because its first button is the
  // dismissing one. The required update has no such button, so the first Tab reaches the download
  // and Enter opens it once.
  const Case cases[] = {
      {"up to date", UpdateUpToDate{}, "update_flow_dismiss", 0},
      {"available", UpdateAvailable{"2.0.0", "https://example.com/k.exe"}, "update_flow_dismiss",
       0},
      {"required", UpdateMandatory{"3.0.0", "https://example.com/k.exe"}, "update_flow_update", 1},
      {"failed", UpdateError{}, "update_flow_dismiss", 0},
      {"no update service", UpdateNoService{}, "update_flow_dismiss", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launcher.requested.clear();
    // The dialog is opened from the opener's click, since a pointer opening is what must leave the
    // first button without a ring until Tab is pressed.
    openByPointerTabAndEnter(
        &opener, [&](QWidget*) { show(c.outcome); }, c.firstTab);
    EXPECT_FALSE(card());
    EXPECT_EQ(launcher.requested.size(), c.launches);
  }
}

TEST_F(UpdateFlowTest, TheButtonsWrapWhenTheRowHasNoRoom) {
  show(UpdateAvailable{"2.0.0", "https://example.com/k.exe"});
  auto* row = findByKey<QWidget>(card(), "update_flow_buttons");
  // The cast is unchecked: the widget under this key has to stay a `WrapButtonRow`, or the calls
  // below are undefined.
  auto* wrap = static_cast<WrapButtonRow*>(row);
  EXPECT_FALSE(wrap->wrapped());
  // The height at the width the dialog gave the row is the one-line measure; at 60 pixels the two
  // buttons no longer fit side by side, so the height asked for must grow.
  const int oneLine = wrap->heightForWidth(row->width());
  EXPECT_GT(wrap->heightForWidth(60), oneLine);
  // Resized by hand, past the dialog's own layout, so that the row really places its buttons for
  // 60 pixels. The dismissing button must end up above the update button.
  wrap->resize(60, wrap->heightForWidth(60));
  EXPECT_TRUE(wrap->wrapped());
  QWidget* later = findByKey(row, "update_flow_dismiss");
  QWidget* update = findByKey(row, "update_flow_update");
  EXPECT_LT(later->geometry().bottom(), update->geometry().top());
}

TEST_F(UpdateFlowTest, TheGateChecksForUpdatesAfterClosing) {
  // Makes the check after the gate end in a known dialog without needing an answer from the site.
  reader.fail = true;
  // The result is kept while the dialog is open and is waited for only after the tap; waiting here
  // would block on an answer that nobody gives.
  auto gate = showVersionGateDialog(caller(), flow);
  flushEvents();
  QWidget* modal = card("version_gate_modal");
  ASSERT_TRUE(modal);
  EXPECT_EQ(text(modal, "update_flow_title"), "Update Required");
  EXPECT_EQ(text(modal, "update_flow_message"), VersionGateModal::kMessage);
  // The button is taken by position, so the gate's first `MBtn` must remain the one that starts
  // the check.
  tap(modal->findChildren<MBtn*>().at(0));
  flushEvents();
  runSync(std::move(gate));
  flushEvents();
  EXPECT_FALSE(card("version_gate_modal"));
  ASSERT_TRUE(card());
  EXPECT_EQ(text(card(), "update_flow_title"), "Couldn't check right now");
}

TEST_F(UpdateFlowTest, WithoutAnUpdateHostEachWayToTheCheckSaysSoAndOffersNoRetry) {
  // An empty host is the sole change to the fixture's options, and it alone leads to the "No
  // update service" outcome.
  flow.check.host.clear();
  // The `newerVersion` entry puts the report in its blocked form, the one with the "Check for
  // updates" button pressed below.
  const MigrationReport blocked{{{"c5", "Timer", MigrationKind::newerVersion, 0}}};
  // Closes the dialog at the end, so the next way in starts from a clear window. A failed ASSERT
  // here leaves this lambda, not the whole test.
  auto expectNoService = [this] {
    ASSERT_TRUE(card());
    EXPECT_EQ(text(card(), "update_flow_title"), "No update service");
    EXPECT_EQ(text(card(), "update_flow_message"), kNoUpdateService);
    // Only the way out: nothing to try again.
    QWidget* buttons = findByKey(card(), "update_flow_buttons");
    // Counts direct children, because widgets nested inside the button itself would otherwise
    // raise the number.
    EXPECT_EQ(buttons->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(findByKey(buttons, "update_flow_dismiss"));
    press(card(), "update_flow_dismiss");
    EXPECT_FALSE(card());
  };

  // Settings' "Check for updates".
  check();
  expectNoService();

  // The version gate's.
  auto gate = showVersionGateDialog(caller(), flow);
  flushEvents();
  tap(card("version_gate_modal")->findChildren<MBtn*>().at(0));
  flushEvents();
  runSync(std::move(gate));
  flushEvents();
  expectNoService();

  // The migration report's.
  auto reporting = showMigrationReportDialog(caller(), blocked, flow);
  flushEvents();
  press(card("migration_report_modal"), "migration_check_updates");
  runSync(std::move(reporting));
  flushEvents();
  expectNoService();

  EXPECT_TRUE(site.requests().isEmpty()) << "nothing is asked of any host";
}

TEST_F(UpdateFlowTest, ReportLinesByKind) {
  using E = ComponentMigrationEntry;
  // Covers the singular and plural of "wire", a nameless component shown by its id, and a name
  // with markup that must come through unchanged. A silent entry gives an empty line text.
  struct Case {
    E entry;
    const char* label;
  } cases[] = {
      {{"c1", "Relay K1", MigrationKind::wiresDropped, 1},
       "• \"Relay K1\" — terminals updated, 1 wire removed. Please reconnect."},
      {{"c2", "Lamp", MigrationKind::wiresDropped, 2},
       "• \"Lamp\" — terminals updated, 2 wires removed. Please reconnect."},
      {{"7", "", MigrationKind::failed, 0}, "• component #7 — could not be loaded."},
      {{"c3", "<b>x</b>", MigrationKind::newerVersion, 0},
       "• \"<b>x</b>\" — needs a newer app version."},
      {{"c4", "Quiet", MigrationKind::silent, 0}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MigrationReportModal::label(c.entry), QString::fromUtf8(c.label));
  }
}

TEST_F(UpdateFlowTest, ReportFormsAndAnswers) {
  // The silent entry is there to be left out: three entries must give two lines.
  const MigrationReport normal{{{"c1", "Relay", MigrationKind::wiresDropped, 2},
                                {"c2", "Hidden", MigrationKind::silent, 0},
                                {"9", "", MigrationKind::failed, 0}}};
  // One added `newerVersion` entry is enough to turn the whole report into its blocked form; the
  // other entries keep their lines.
  MigrationReport blocked = normal;
  blocked.entries.push_back({"c5", "Timer", MigrationKind::newerVersion, 0});

  // Collects the line texts from the dialog open at the time of the call, so it serves both
  // reports. It needs an open report, as the card is used unchecked.
  auto lines = [this] {
    QStringList texts;
    for (auto* label : card("migration_report_modal")->findChildren<QLabel*>("migration_line")) {
      texts << label->text();
    }
    return texts;
  };

  auto proceed = showMigrationReportDialog(caller(), normal, flow);
  flushEvents();
  QWidget* modal = card("migration_report_modal");
  ASSERT_TRUE(modal);
  EXPECT_EQ(text(modal, "k_modal_title"), "Project updated");
  EXPECT_EQ(text(modal, "migration_intro"), MigrationReportModal::kIntro);
  EXPECT_FALSE(findByKey(modal, "migration_warning"));
  EXPECT_FALSE(findByKey(modal, "migration_advice"));
  EXPECT_EQ(lines().size(), 2);
  EXPECT_EQ(findByKey<MBtn>(modal, "migration_proceed")->variant(), MBtnVariant::pri);
  press(modal, "migration_proceed");
  // Proceeding answers true; the button is pressed first so that the wait can end.
  EXPECT_EQ(runSync(std::move(proceed)), std::optional<bool>(true));

  auto checking = showMigrationReportDialog(caller(), blocked, flow);
  flushEvents();
  modal = card("migration_report_modal");
  EXPECT_EQ(text(modal, "k_modal_title"), "Project made in a newer app version");
  EXPECT_EQ(text(modal, "migration_intro"), MigrationReportModal::kBlockedIntro);
  EXPECT_EQ(text(modal, "migration_warning_text"), MigrationReportModal::kWarning);
  EXPECT_EQ(text(modal, "migration_advice"), MigrationReportModal::kAdvice);
  EXPECT_EQ(lines(),
            QStringList({"• \"Relay\" — terminals updated, 2 wires removed. Please reconnect.",
                         "• component #9 — could not be loaded.",
                         "• \"Timer\" — needs a newer app version."}));
  // "Check for updates" closes with no answer and then checks (here the version cannot be read,
  // so the check ends without asking the site).
  reader.fail = true;
  press(modal, "migration_check_updates");
  // The empty optional tells the caller that the user went off to check, which is distinct from
  // the true given by proceeding.
  EXPECT_EQ(runSync(std::move(checking)), std::optional<bool>());
  flushEvents();
  EXPECT_FALSE(card("migration_report_modal"));
  ASSERT_TRUE(card());
  EXPECT_EQ(text(card(), "update_flow_title"), "Couldn't check right now");
}

TEST_F(UpdateFlowTest, PicturesAt100And125Percent) {
  const MigrationReport normal{
      {{"c1", "Relay K1", MigrationKind::wiresDropped, 1}, {"9", "", MigrationKind::failed, 0}}};
  MigrationReport blocked = normal;
  blocked.entries.push_back({"c5", "Timer T2", MigrationKind::newerVersion, 0});
  for (double factor : {1.0, 1.25}) {
    UiScale::setFactor(&window, factor);
    // Any factor other than 1.0 is named "125", so a further factor needs its own suffix or its
    // pictures would overwrite these.
    const QString pct = factor == 1.0 ? "100" : "125";
    // Flushes first so the dialog is laid out when grabbed, then closes it, so the next picture
    // holds one dialog alone.
    auto shoot = [&](const QString& name) {
      flushEvents();
      EXPECT_FALSE(grabToPng(&window, name + "_" + pct).isEmpty());
      for (ModalRoute* route : host()->modals()) route->pop();
      flushEvents();
    };
    // `shoot` pops the dialog without a button being pressed, and that lets the `runSync` after it
    // finish. The two reports below follow the same order.
    auto gate = showVersionGateDialog(caller(), flow);
    shoot("version_gate");
    runSync(std::move(gate));
    auto normalShown = showMigrationReportDialog(caller(), normal, flow);
    shoot("migration_report");
    runSync(std::move(normalShown));
    auto blockedShown = showMigrationReportDialog(caller(), blocked, flow);
    shoot("migration_report_blocked");
    runSync(std::move(blockedShown));
    show(UpdateUpToDate{});
    shoot("update_flow_up_to_date");
    show(UpdateAvailable{"2.0.0", "https://example.com/k.exe"});
    shoot("update_flow_available");
    show(UpdateMandatory{"3.0.0", "https://example.com/k.exe"});
    shoot("update_flow_required");
    show(UpdateError{});
    shoot("update_flow_failed");
    show(UpdateNoService{});
    shoot("update_flow_no_service");
  }
}

}  // namespace
}  // namespace korvane
