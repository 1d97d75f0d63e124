#include "app/shell_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/log.h"
#include "data/storage/sync_telemetry.h"
#include "guest_shell_fixture.h"
#include "services/scheme_registrar.h"
#include "services/windows_single_instance.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/qt/fake_connectivity_monitor.h"
#include "support/qt/fake_deep_link_source.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_method_channel.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/shell_style.h"
#include "workspace/dialogs/unsaved_changes.h"
#include "workspace/dialogs/unsaved_changes_dialog.h"

namespace korvane {
namespace {

using testing::FakeAuthService;
using testing::findByKey;
using testing::flushEvents;
using testing::runSync;

// Shared by the tests of the code exchange. The failure test also looks for its code, abc123, in
// the log, so the two must be changed together.
constexpr char kCodeLink[] = "app.korvan.simulator://login-callback?code=abc123";

// Local stores in a temporary folder; every guest or account gets a mirror, which counts its
// drains and deactivations.
class CountingStores final : public ProjectStoreFactory {
 public:
  explicit CountingStores(QString root) : root_(std::move(root)) {}

  int drains = 0;
  int deactivations = 0;

  std::shared_ptr<SaveStorage> makeLocal(std::optional<QString> userId) override {
    // Every local store gets the same root folder, whoever the user is, and that folder is the
    // fixture's temporary one.
    return std::make_shared<LocalSaveStorage>(std::move(userId), LocalStoreOptions{.root = root_});
  }
  bool canMirror() const override { return true; }
  // The mirror keeps a plain reference to this factory for its counts, so the factory must outlive
  // each mirror it hands out.
  std::unique_ptr<CloudMirror> makeMirror(std::shared_ptr<SaveStorage> local) override {
    return std::make_unique<Mirror>(*this, std::move(local));
  }
  QString rootDirectory() override { return root_; }
  QString folderOf(SaveStorage&) override { return root_; }
  // Both migrations report success at once, so a start is not held up by them.
  QCoro::Task<bool> migrateToPartition(QString, QString) override { co_return true; }
  QCoro::Task<bool> migrateToUuidNaming(QString) override { co_return true; }

 private:
  class Mirror final : public CloudMirror {
   public:
    Mirror(CountingStores& owner, std::shared_ptr<SaveStorage> store)
        : owner_(owner), store_(std::move(store)) {}
    std::shared_ptr<SaveStorage> store() const override { return store_; }
    // Activation and background sync do nothing. The tests count the two calls that follow a
    // resume and a closed shell.
    void activateCloud() override {}
    void startBackgroundSync() override {}
    void deactivateCloud() override { ++owner_.deactivations; }
    void drainIfOnline() override { ++owner_.drains; }

   private:
    CountingStores& owner_;
    std::shared_ptr<SaveStorage> store_;
  };

  QString root_;
};

class CountingRegistrar final : public SchemeRegistrar {
 public:
  int registrations = 0;
  bool fails = false;
  void registerSchemes() override {
    // Counted before the throw, so a failing attempt is counted as well.
    ++registrations;
    if (fails) throw std::runtime_error("the registry refused");
  }
};

// The root view over fakes: a guest by default, the router's animations at once (WidgetTest),
// the toasts' timers and the launch link's frame on a fake timer source.
class ShellAppTest : public testing::GuestSessionTest<> {
 protected:
  // The telemetry is one instance for the process, so records from an earlier test could otherwise
  // satisfy the check on the resume record.
  void SetUp() override {
    GuestSessionTest::SetUp();
    SyncTelemetry::resetForTests();
  }

  // The shell goes first because it uses the members below. The presenter and the single instance
  // are shared by the process, so they are put back here: a presenter set by a test captures its
  // fixture and must not outlive it.
  void TearDown() override {
    app.reset();
    flushEvents();
    timers.runOut();  // the closed shell's detached steps end
    flushEvents();
    unsavedChangesPresenter() = showUnsavedChangesDialog;
    WindowsSingleInstance::instance().resetForTesting();
    GuestSessionTest::TearDown();
  }

  // The shell before its preferences have loaded.
  ShellApp& create(std::optional<QUrl> launchLink = std::nullopt) {
    // Replacing the link source destroys the one an earlier shell was given, so a test that starts
    // twice resets the shell first.
    links = std::make_unique<testing::FakeDeepLinkSource>(std::move(launchLink));
    // The options hold plain pointers to members of the fixture, which stays their owner and has
    // to keep them alive as long as the shell.
    app = std::make_unique<ShellApp>(ShellAppOptions{.prefsStore = &store,
                                                     .stores = &stores,
                                                     .auth = &auth,
                                                     .links = links.get(),
                                                     .connectivity = &connectivity,
                                                     .schemes = &schemes,
                                                     .singleInstanceChannel = &channel,
                                                     .lifecycle = &lifecycle,
                                                     .storeHolder = &holder,
                                                     .timers = &timers});
    app->resize(1000, 760);
    return *app;
  }

  // The shell with its preferences loaded and the first frame's queued work done.
  ShellApp& start(std::optional<QUrl> launchLink = std::nullopt) {
    create(std::move(launchLink));
    // Loading finishes within this flush because the window is not shown. A shown window waits for
    // one more frame.
    flushEvents();
    EXPECT_TRUE(app->isLoaded());
    // Timers with no delay fire here, among them the one that hands on a launch link. The flush
    // after it finishes what they queued.
    timers.advance(0);
    flushEvents();
    return *app;
  }

  // Writes the stored values directly, so it must run before the shell loads its preferences.
  void givenSignedInAccount() {
    auth.givenConfirmedAccount();
    runSync(store.writeInt(prefkeys::kAccountState, int(AccountState::authFree)));
    runSync(store.writeBool(prefkeys::kHasCompletedOnboarding, true));
  }

  // No toast gives an empty string, so one helper serves for the wording and for the absence of a
  // toast.
  QString toast() const {
    QWidget* shown = app->overlays()->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }

  int callsOf(const QString& name) const {
    int n = 0;
    // A recorded call is a name, optionally followed by a space and its arguments. The space
    // matters: a count of signOut takes in "signOut" but not "signOutToGuest".
    for (const QString& call : auth.calls) n += call == name || call.startsWith(name + ' ');
    return n;
  }

  testing::FakeKeyValueStore store;
  testing::FakeTimerSource timers;
  std::unique_ptr<testing::FakeDeepLinkSource> links;
  testing::FakeConnectivityMonitor connectivity;
  testing::FakeMethodChannel channel{WindowsSingleInstance::kChannelName};
  AppLifecycle lifecycle;
  StoreHolder holder;
  CountingStores stores{dir.path()};
  CountingRegistrar schemes;
  // Declared last and so destroyed first, before the services whose addresses it holds.
  std::unique_ptr<ShellApp> app;
};

QRgb pixelAt(QWidget* widget, QPoint p) { return widget->grab().toImage().pixel(p); }

TEST_F(ShellAppTest, BlankUntitledPageUntilThePreferencesLoadThenKorvaneAtTheStoredZoom) {
  // Stored before the shell exists, so the zoom must arrive through loading and not through a
  // change notice.
  runSync(store.writeDouble(prefkeys::kZoomLevel, 1.25));
  create();
  EXPECT_FALSE(app->isLoaded());
  EXPECT_EQ(app->windowTitle(), "");
  EXPECT_EQ(app->page()->objectName(), "blank_page");
  // The point is the centre of the 1000 by 760 window, and the colour is the palette's window
  // colour tested further down.
  EXPECT_EQ(pixelAt(app.get(), {500, 380}), 0xFFF0F2F5);
  EXPECT_EQ(schemes.registrations, 0);

  flushEvents();
  ASSERT_TRUE(app->isLoaded());
  EXPECT_EQ(app->windowTitle(), "Korvane");
  EXPECT_EQ(app->page(), app->router()->view());
  EXPECT_EQ(app->router()->location(), "/");
  EXPECT_DOUBLE_EQ(app->zoomRoot()->scale(), 1.25);
  auto* headline = findByKey(app->router()->currentPage(), "headline");
  ASSERT_TRUE(headline);
  // The scale is read from a widget deep in the page, which shows that the zoom reached the page
  // and not just its root.
  EXPECT_DOUBLE_EQ(UiScale::of(headline), 1.25) << "pages built before the move";
  EXPECT_EQ(AppPrefsScope::maybeOf(app->router()->currentPage()), app->prefs());
  EXPECT_EQ(schemes.registrations, 1);

  // No restart and no flush: the change takes effect as soon as the preference is set.
  runSync(app->prefs()->setZoomLevel(0.8));
  EXPECT_DOUBLE_EQ(app->zoomRoot()->scale(), 0.8) << "the zoom follows the preferences";
}

// Counts the paints of a widget and those inside it.
class PaintCounter : public QObject {
 public:
  // A filter on the application sees the events of all its widgets, including children created
  // later. Qt removes it when this object is destroyed.
  explicit PaintCounter(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      // The comparison adds 0 or 1, so paints outside the watched tree leave the count alone.
      paints += w == root_ || root_->isAncestorOf(w);
    }
    // False passes the event on, so counting does not stop the painting.
    return false;
  }

 private:
  QWidget* root_;
};

TEST_F(ShellAppTest, TheShownWindowAnswersBetweenBuildingThePageAndPaintingIt) {
  create();
  app->show();
  flushEvents();  // the blank frame, and the preferences
  ASSERT_FALSE(app->isLoaded()) << "the page waits a frame after the blank one";
  // One frame later the page is built. The counter is created only now because the router's view
  // did not exist before.
  timers.advance(TimerSource::kFrameIntervalMs);
  ASSERT_TRUE(app->isLoaded());
  PaintCounter counter(app->router()->view());
  flushEvents();
  // repaint paints at once instead of queueing. A count of zero even so means the page is being
  // held back, not merely waiting its turn.
  app->repaint();
  EXPECT_EQ(counter.paints, 0) << "built, not yet painted: the event loop runs in between";
  timers.advance(1);
  EXPECT_GT(counter.paints, 0) << "painted when its timer comes, not behind what is posted";
}

TEST_F(ShellAppTest, APageWhoseLaterStepFailsIsPaintedAllTheSame) {
  // Registering the schemes throws after the page has been built. The page must not stay hidden
  // because of it.
  schemes.fails = true;
  create();
  app->show();
  flushEvents();
  timers.advance(TimerSource::kFrameIntervalMs);  // the failure is reported, as any step's
  ASSERT_TRUE(app->isLoaded());
  PaintCounter counter(app->router()->view());
  timers.advance(1);
  EXPECT_GT(counter.paints, 0);
}

TEST_F(ShellAppTest, ThemeGivesThePaletteAndTheBodyFont) {
  create();
  EXPECT_EQ(app->palette().color(QPalette::Window).rgba(), 0xFFF0F2F5);
  EXPECT_EQ(app->palette().color(QPalette::Highlight).rgba(), 0xFF1348D0);
  EXPECT_EQ(app->palette().color(QPalette::Base).rgba(), 0xFFFFFFFF);
  EXPECT_EQ(app->font().family(), "Manrope");
  // Its scroll bars are the program's own: no arrows, a thumb darker than the track.
  EXPECT_TRUE(dynamic_cast<ShellStyle*>(QApplication::style()));
}

TEST_F(ShellAppTest, LostSessionOfAnAccountExpiresOnceForFourSecondsAndLandsOnTheLandingPage) {
  // The stored state says that an account was signed in, which is what makes the later loss of the
  // user an expiry.
  givenSignedInAccount();
  start();
  ASSERT_EQ(app->router()->location(), "/main");

  auth.givenNobody();
  auth.notify();
  EXPECT_EQ(toast(), "Session expired. Please sign in again.");
  // An onboarded visitor would be led from "/" to /main, so staying here shows that the onboarding
  // flag was cleared with the account.
  EXPECT_EQ(app->router()->location(), "/");
  EXPECT_FALSE(store.contains(prefkeys::kAccountState));
  EXPECT_EQ(app->prefs()->accountState(), AccountState::guest);
  EXPECT_EQ(callsOf("returnToGuestOrMint"), 1);

  // The toast lasts 4000 ms: it is still up after 3999 and gone 1 ms later.
  timers.advance(3999);
  EXPECT_FALSE(toast().isEmpty());
  timers.advance(1);
  EXPECT_TRUE(toast().isEmpty());

  // Further notices without a user bring neither a second toast nor a second request for a guest.
  auth.notify();
  auth.notify();
  EXPECT_TRUE(toast().isEmpty());
  EXPECT_EQ(callsOf("returnToGuestOrMint"), 1);
}

TEST_F(ShellAppTest, SignOutsThatMeanToLoseTheUserShowNoExpiry) {
  // The sidebar: the preferences log out first, then the account signs out to a guest.
  givenSignedInAccount();
  start();
  // The order is the point: with the account state already cleared by the logout, the sign-out
  // that follows finds no account to expire.
  runSync(app->prefs()->logout());
  runSync(auth.signOutToGuest());
  EXPECT_TRUE(toast().isEmpty());
  EXPECT_EQ(callsOf("returnToGuestOrMint"), 0);

  // An account deletion under way, the account state still stored.
  app.reset();
  givenSignedInAccount();
  start();
  // Set before the user disappears, so the notice finds the deletion under way and leaves the
  // stored account state alone.
  auth.deletingAccount = true;
  auth.givenNobody();
  auth.notify();
  EXPECT_TRUE(toast().isEmpty());
  EXPECT_EQ(app->prefs()->accountState(), AccountState::authFree);
}

TEST(DeepLinkErrorMessage, ReadsTheQueryThenTheFragment) {
  const QString expired = "This link has expired. Request a new one.";
  const QString invalid = "This link is no longer valid. Try again.";
  struct Case {
    const char* link;
    std::optional<QString> message;
  };
  // The code otp_expired gives the expired text and other codes the general one. With a code in
  // both places the query wins: "other" in the query beats otp_expired in the fragment. Links
  // without an error give no message.
  const std::vector<Case> cases = {
      {"app.korvan.simulator://login-callback#error=access_denied&error_code=otp_expired", expired},
      {"app.korvan.simulator://login-callback?error_code=otp_expired", expired},
      {"app.korvan.simulator://login-callback#error=access_denied&error_code=bad_jwt", invalid},
      {"app.korvan.simulator://login-callback?error_code=other#error_code=otp_expired", invalid},
      {"app.korvan.simulator://login-callback?code=abc", std::nullopt},
      {"app.korvan.simulator://login-callback#access_token=x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deepLinkErrorMessage(QUrl(c.link)), c.message) << c.link;
  }
}

TEST(DeepLinkErrorMessage, OnlyCallbackLinksWithACodeAnErrorOrAFragmentAreAuthLinks) {
  EXPECT_TRUE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://login-callback?code=1")));
  EXPECT_TRUE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://login-callback?error=x")));
  EXPECT_TRUE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://login-callback#a=b")));
  // The right scheme and host are not enough, and a state parameter does not help. The last two
  // links carry a code but have the wrong host or the wrong scheme.
  EXPECT_FALSE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://login-callback")));
  EXPECT_FALSE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://login-callback?state=1")));
  EXPECT_FALSE(ShellApp::isAuthUri(QUrl("app.korvan.simulator://elsewhere?code=1")));
  EXPECT_FALSE(ShellApp::isAuthUri(QUrl("korvan://login-callback?code=1")));
}

TEST_F(ShellAppTest, ErrorLinksShowTheirMessageAndALaunchLinkWaitsForTheFirstFrame) {
  create(QUrl("app.korvan.simulator://login-callback#error=access_denied&error_code=otp_expired"));
  flushEvents();
  ASSERT_TRUE(app->isLoaded());
  EXPECT_TRUE(toast().isEmpty()) << "not before the router's first frame";
  // This tick is the first frame. The launch link waits for it so that its toast appears over a
  // page that is already there.
  timers.advance(0);
  flushEvents();
  EXPECT_EQ(toast(), "This link has expired. Request a new one.");

  // A link that arrives while the shell is running needs no timer, just the flush.
  links->offerLink("app.korvan.simulator://login-callback#error=access_denied&error_code=nope");
  flushEvents();
  EXPECT_EQ(toast(), "This link is no longer valid. Try again.");
  // A link that reports an error has no code to exchange, so the account service is not called.
  EXPECT_EQ(callsOf("completeSessionFromUrl"), 0);
}

TEST_F(ShellAppTest, TheSameCodeLinkFromLaunchAndFromTheSingleInstanceIsExchangedOnce) {
  create(QUrl(kCodeLink));
  // Before the shell has loaded, the channel has no handler: the call finds nobody.
  channel.receive("onUri", "korvane app.korvan.simulator://login-callback?code=early");
  flushEvents();
  timers.advance(0);
  flushEvents();
  // The whole call list is compared, so the early link, sent before anyone listened, is shown to
  // be lost and not delivered late.
  EXPECT_EQ(auth.calls, QStringList{QString("completeSessionFromUrl ") + kCodeLink});

  // The message has the form of a command line, the program's name and then the link. Its link was
  // already handled at launch and must not use up the code a second time.
  channel.receive("onUri", std::string("korvane ") + kCodeLink);
  flushEvents();
  EXPECT_EQ(callsOf("completeSessionFromUrl"), 1);

  // One link is a callback with nothing in it, the other has a foreign scheme. Both are dropped
  // without a toast.
  for (const char* ignored : {"app.korvan.simulator://login-callback", "korvan://x"}) {
    links->offerLink(ignored);
    flushEvents();
  }
  EXPECT_EQ(callsOf("completeSessionFromUrl"), 1);
  EXPECT_TRUE(toast().isEmpty());
}

TEST_F(ShellAppTest, FailedExchangeIsLoggedAndToastedAndNotTriedAgain) {
  start();
  auth.failExchange = true;
  LogCapture log;
  links->offerLink(kCodeLink);
  flushEvents();
  // The log line keeps the status and the error code, enough to tell failures apart without the
  // server's message or the link's code.
  EXPECT_TRUE(
      log.contains("[deep-link] Windows session exchange failed (no session "
                   "established): AuthError: status 404, code flow_state_not_found"))
      << log.lines().join('\n').toStdString();
  EXPECT_FALSE(log.contains("invalid flow state")) << "the server's own words stay out";
  EXPECT_FALSE(log.contains("abc123")) << "the one-time code stays out of the log";
  EXPECT_EQ(toast(), "Could not complete sign-in. Please try again.");

  // The link stays remembered after a failure, so offering it again does not send the same code
  // twice.
  links->offerLink(kCodeLink);
  flushEvents();
  EXPECT_EQ(callsOf("completeSessionFromUrl"), 1);
}

TEST_F(ShellAppTest, VerifiedGuestUpgradeClearsThePendingAddressNamesTheAccountAndGoesToMainOnce) {
  // Builds the guest from the confirmed account so that both share one id, then takes away its
  // confirmation. The equal id is what makes the later change an upgrade and not a new sign-in.
  auth.givenConfirmedAccount();
  auth.name = "Ann";
  auth.user->isAnonymous = true;  // the guest of the same id, before the upgrade
  auth.user->emailConfirmedAt.reset();
  auth.pendingEmail = "ann@example.com";
  start();
  ASSERT_EQ(app->router()->location(), "/verify");

  auth.givenConfirmedAccount();
  auth.pendingEmail.reset();
  auth.notify();
  // Comparing the full list fixes the order too: the pending address is cleared before the name is
  // sent.
  EXPECT_EQ(auth.calls, (QStringList{"clearPendingVerification", "updateDisplayName Ann"}));
  EXPECT_EQ(app->router()->location(), "/main");
  EXPECT_EQ(app->prefs()->accountState(), AccountState::authFree) << "onboarding completed";

  // A later notice for the same account must not repeat the steps or pull the user back to /main.
  app->router()->go("/settings");
  auth.notify();
  EXPECT_EQ(callsOf("clearPendingVerification"), 1);
  EXPECT_EQ(app->router()->location(), "/settings");
}

TEST_F(ShellAppTest, SignInOfAnotherAccountIsNoUpgrade) {
  start();                       // guest-1
  auth.givenConfirmedAccount();  // user-1
  auth.notify();
  // The id changed from guest-1 to user-1, so none of the upgrade steps may run.
  EXPECT_EQ(callsOf("clearPendingVerification"), 0);
  EXPECT_EQ(callsOf("updateDisplayName"), 0);
}

TEST_F(ShellAppTest, ResumeRefreshesOnlyAGuestAwaitingVerificationAndDrainsTheMirror) {
  struct Case {
    const char* name;
    bool guest;
    bool pending;
    int refreshes;
  };
  // Being a guest and having a pending address must both hold before a refresh is made. The second
  // and third cases each lack one of the two.
  for (const Case& c : {Case{"pending guest", true, true, 1}, Case{"guest", true, false, 0},
                        Case{"pending account", false, true, 0}}) {
    // The account service is shared by the rounds, so calls left from the last one would spoil the
    // counts.
    auth.calls.clear();
    if (c.guest)
      auth.givenGuest();
    else
      auth.givenUnconfirmedAccount();
    auth.pendingEmail = c.pending ? std::optional<QString>("ann@example.com") : std::nullopt;
    start();
    // Taken after the start, so drains made while starting do not count.
    const int drainsBefore = stores.drains;
    lifecycle.fire(AppLifecycleState::inactive);
    EXPECT_EQ(stores.drains, drainsBefore) << c.name;
    lifecycle.fire(AppLifecycleState::resumed);
    EXPECT_EQ(callsOf("refreshSession"), c.refreshes) << c.name;
    EXPECT_EQ(callsOf("signOut"), 0) << c.name;
    // The resume drains the mirror once in all three cases, whether or not the session was
    // refreshed.
    EXPECT_EQ(stores.drains, drainsBefore + 1) << c.name;
    app.reset();
  }
  ASSERT_FALSE(SyncTelemetry::instance().records().empty());
  EXPECT_EQ(SyncTelemetry::instance().records().back().event, "resume_trigger");
}

TEST_F(ShellAppTest, ResumeSignsOutAUserWithoutASession) {
  start();
  // The user stays set while the session is gone. A resume ends that mismatch by signing out.
  auth.hasSession = false;
  lifecycle.fire(AppLifecycleState::resumed);
  EXPECT_EQ(callsOf("signOut"), 1);
}

TEST_F(ShellAppTest, RegainedConnectivityAsksForAGuestSession) {
  start();
  connectivity.setKinds({"none"});
  EXPECT_EQ(callsOf("ensureAnonymousSession"), 0);
  connectivity.setKinds({"wifi"});
  EXPECT_EQ(callsOf("ensureAnonymousSession"), 1);
  // A list counts as online when it holds a kind other than "none". The shell asks again here
  // although wifi was already up, so it does not wait for a drop in between.
  connectivity.setKinds({"none", "mobile"});
  EXPECT_EQ(callsOf("ensureAnonymousSession"), 2);
}

TEST_F(ShellAppTest, DisposeDeactivatesTheMirrorAndStopsListening) {
  start();
  app.reset();
  EXPECT_EQ(stores.deactivations, 1);
  // The services outlive the shell, so these events would reach any listener left connected. The
  // empty call list shows there is none.
  auth.notify();
  lifecycle.fire(AppLifecycleState::resumed);
  links->offerLink(kCodeLink);
  flushEvents();
  EXPECT_EQ(auth.calls, QStringList{});
}

TEST_F(ShellAppTest, PressOutsideTheFocusedFieldTakesItsFocus) {
  start();
  app->show();
  // A widget gets keyboard focus only in the active window, so without this the first focus check
  // could fail.
  QApplication::setActiveWindow(app.get());
  auto* field = new QLineEdit(app->router()->currentPage());
  field->setGeometry(10, 10, 200, 30);
  field->show();
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  // The field spans 200 by 30 from (10, 10), so (20, 20) falls inside it and (600, 500) well
  // outside.
  testing::tapAt(app.get(), {20, 20});
  EXPECT_TRUE(field->hasFocus()) << "a press on the field keeps it";
  testing::tapAt(app.get(), {600, 500});
  EXPECT_FALSE(field->hasFocus());
}

// ---- closing with unsaved changes

class ShellCloseTest : public ShellAppTest {
 protected:
  // The window must be shown, because the tests read a successful close from its visibility.
  void SetUp() override {
    ShellAppTest::SetUp();
    start();
    app->show();
  }

  // Puts a coroutine that answers at once in place of the dialog and counts the questions. An
  // empty result stands for a dialog dismissed by its barrier. The answer lives in the stored
  // lambda, so set a new one only after the last close has settled.
  void answer(std::optional<UnsavedChangesResult> result) {
    unsavedChangesPresenter() =
        [this, result](QWidget*) -> QCoro::Task<std::optional<UnsavedChangesResult>> {
      ++asked;
      co_return result;
    };
  }

  // The question is asynchronous, so the first close can be refused and repeated once the answer
  // is in. The flush lets that finish before visibility is read.
  bool closeAndSettle() {
    app->close();
    flushEvents();
    return !app->isVisible();
  }

  int asked = 0;
};

TEST_F(ShellCloseTest, CleanCircuitClosesAtOnce) {
  // Cancel would keep the window open if the question were asked, so the close itself shows that
  // it was not.
  answer(UnsavedChangesResult::cancel);
  EXPECT_TRUE(closeAndSettle());
  EXPECT_EQ(asked, 0);
}

TEST_F(ShellCloseTest, DirtyCircuitAsksCancelAndTheBarrierStayDiscardCloses) {
  simIsDirty().setValue(true);
  // Both answers leave the circuit dirty, so each new close asks again, which makes two questions
  // by the end of the loop.
  for (auto stay :
       {std::optional(UnsavedChangesResult::cancel), std::optional<UnsavedChangesResult>()}) {
    answer(stay);
    EXPECT_FALSE(closeAndSettle());
  }
  EXPECT_EQ(asked, 2);
  answer(UnsavedChangesResult::discard);
  EXPECT_TRUE(closeAndSettle());
}

TEST_F(ShellCloseTest, SaveClosesOnlyWhenTheSaveSucceeds) {
  simIsDirty().setValue(true);
  answer(UnsavedChangesResult::save);

  simSaveHook() = []() -> QCoro::Task<void> {
    // The co_return after the throw is not reached but makes the lambda a coroutine. The exception
    // is then kept in the task and comes out when it is awaited, not at the call.
    throw SaveCancelledException();
    co_return;
  };
  EXPECT_FALSE(closeAndSettle());
  // Cancelling the save was the user's choice, so the window stays open without an error message.
  EXPECT_TRUE(toast().isEmpty());

  simSaveHook() = []() -> QCoro::Task<void> {
    throw std::runtime_error("disk full");
    co_return;
  };
  EXPECT_FALSE(closeAndSettle());
  // Any other failure keeps the window open as well, but shows the exception's text.
  EXPECT_EQ(toast(), "Could not save project: disk full");

  int saves = 0;
  simSaveHook() = [&saves]() -> QCoro::Task<void> {
    ++saves;
    co_return;
  };
  EXPECT_TRUE(closeAndSettle());
  EXPECT_EQ(saves, 1);
}

TEST_F(ShellCloseTest, DirtyCloseAsksWithTheUnsavedChangesDialog) {
  simIsDirty().setValue(true);
  // No scripted answer is set, so the presenter restored by TearDown shows the real dialog.
  app->close();
  flushEvents();
  auto* card = findByKey<UnsavedChangesDialog>(app.get(), "unsaved_changes_dialog");
  ASSERT_TRUE(card);
  EXPECT_EQ(findByKey<QLabel>(card, "unsaved_title")->text(), "Unsaved changes");
  EXPECT_EQ(findByKey<QLabel>(card, "unsaved_message")->text(),
            "Save changes to this circuit before leaving?");
  testing::grabToPng(app.get(), "shell_app_unsaved_question");
  app->close();  // a second request while it asks opens nothing more
  flushEvents();
  // The second close request must join the question already open, or two answers could compete.
  EXPECT_EQ(app->overlays()->modals().size(), 1u);

  testing::tap(findByKey(card, "unsaved_discard"));
  flushEvents();
  EXPECT_FALSE(app->isVisible());
}

TEST_F(ShellAppTest, PicturesOfTheBlankAndTheLoadedFrame) {
  for (double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    // Written before the shell is created, so the loaded picture is drawn at this zoom from the
    // start.
    runSync(store.writeDouble(prefkeys::kZoomLevel, zoom));
    create();
    EXPECT_FALSE(testing::grabToPng(app.get(), "shell_app_blank_" + suffix).isEmpty());
    flushEvents();
    timers.advance(0);
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(app.get(), "shell_app_loaded_" + suffix).isEmpty());
    // Needed before the next round, where create replaces the link source this shell still points
    // to.
    app.reset();
    flushEvents();
  }
}

}  // namespace
}  // namespace korvane
