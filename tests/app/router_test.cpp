/*
 * Drives the application's real router through its public calls and checks location, page identity
 * and page lifetime after each step. The fixture builds it over in-memory preferences, a scripted
 * account service and a timer source that moves when told, so redirects and transitions happen at
 * known points. The root stack holds top-level pages or one frame entry, and the frame holds a
 * separate stack for each tab visited. Many tests keep a QPointer to a page and flush events
 * before reading it, which tells a kept page from a rebuilt or destroyed one. A last group turns
 * the animations on and measures them.
 */
#include "ui/navigation/router.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "app/router_config.h"
#include "core/log.h"
#include "screens/account/auth_screen.h"
#include "screens/account/new_password_screen.h"
#include "screens/account/recover_screen.h"
#include "screens/account/verify_screen.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calculators_screen.h"
#include "screens/dashboard/dashboard_widgets.h"
#include "screens/settings/settings_screen.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/prefs/prefs.h"

namespace korvane {
namespace {

using testing::FakeAuthService;
using testing::FakeTimerSource;
using testing::flushEvents;
using testing::runSync;

// The application's router over placeholder pages, with a guest who finished onboarding unless
// a test says otherwise; animations land at once (WidgetTest).
class RouterTest : public testing::WidgetTest {
 protected:
  // The account is set before any router exists, because the first redirect already reads it when
  // the router is built.
  void SetUp() override {
    WidgetTest::SetUp();
    prefs = runSync(AppPrefsNotifier::load(store));
    auth.givenGuest();
  }
  // The router goes first, while the preferences, account service and timers it was given are
  // still alive. The flush then lets deferred deletions of its pages run.
  void TearDown() override {
    router.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    WidgetTest::TearDown();
  }

  // Needs the preferences loaded by SetUp. Account state that should shape the first location must
  // be set before this call.
  Router& start() {
    router = buildRouter(*prefs, auth, {.timers = &timers});
    router->view()->resize(900, 700);
    return *router;
  }
  // Onboarding is stored before the router is built, so the guest is led from "/" to /main at once
  // and tests begin there.
  Router& startOnboarded() {
    runSync(prefs->completeOnboarding(AccountState::guest));
    return start();
  }

  // The page on screen by its objectName (placeholders carry their path).
  QString shownPage() const {
    QWidget* page = router->currentPage();
    return page ? page->objectName() : QString("<none>");
  }

  // Members are destroyed in reverse order, so the router, declared last, goes before the objects
  // it refers to.
  testing::FakeKeyValueStore store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  FakeAuthService auth;
  FakeTimerSource timers;
  std::unique_ptr<Router> router;
};

TEST_F(RouterTest, StartAtTheLandingPageLeadsAReturningGuestToMain) {
  startOnboarded();
  EXPECT_EQ(router->location(), "/main");
  EXPECT_EQ(shownPage(), "/main");
  // One entry means the redirect took the place of the landing page instead of stacking /main over
  // it, so there is nothing to pop to.
  EXPECT_EQ(router->rootLocations(), QStringList{"/main"});
  EXPECT_FALSE(router->canPop());
}

TEST_F(RouterTest, FreshVisitorStaysOnTheLandingPage) {
  auth.givenNobody();
  start();
  EXPECT_EQ(router->location(), "/");
  EXPECT_EQ(shownPage(), "home_screen");
}

TEST_F(RouterTest, RefreshAloneMovesAJustConfirmedAccountFromVerifyToMain) {
  auth.givenUnconfirmedAccount();
  start();
  ASSERT_EQ(router->location(), "/verify");
  router->go("/settings");
  EXPECT_EQ(router->location(), "/verify") << "held there until confirmed";

  // The new state is set first and announced after, so the redirects run by notify already read a
  // confirmed account.
  auth.givenConfirmedAccount();
  auth.notify();
  EXPECT_EQ(router->location(), "/main");
}

TEST_F(RouterTest, PreferenceNotificationsReRunTheRedirectsToo) {
  start();
  // This guest has not finished onboarding, so the landing page holds until the preferences
  // change.
  ASSERT_EQ(router->location(), "/");
  runSync(prefs->completeOnboarding(AccountState::guest));
  EXPECT_EQ(router->location(), "/main");
}

TEST_F(RouterTest, PasswordRecoveryLinkHoldsTheUserOnNewPassword) {
  auth.givenConfirmedAccount();
  startOnboarded();
  router->go("/calculators/ohms_law");
  auth.recovery = true;
  auth.notify();
  EXPECT_EQ(router->location(), "/new-password");
  EXPECT_EQ(router->shell(), nullptr) << "the tab frame left with the go";
  // A push runs through the same redirects as a go, so it cannot stack a page over the recovery.
  router->push("/settings");
  EXPECT_EQ(router->location(), "/new-password");
}

TEST_F(RouterTest, TheAccountPagesAreBuiltAndTheLogoCannotLeaveARecovery) {
  auth.givenUnconfirmedAccount();
  start();
  EXPECT_TRUE(qobject_cast<VerifyScreen*>(router->currentPage()));
  auth.givenGuest();
  // A pending address moves a guest on from "/" alone, so /recover still opens.
  auth.pendingEmail = "ann@example.com";
  router->go("/recover");
  EXPECT_TRUE(qobject_cast<RecoverScreen*>(router->currentPage()));

  auth.recovery = true;
  auth.notify();
  ASSERT_EQ(router->location(), "/new-password");
  router->view()->show();
  auto* logo = testing::findByKey<QWidget>(router->currentPage(), "shell_logo");
  ASSERT_TRUE(logo);
  // The recovery holds every path on the new-password page, so the tap must end where it began.
  testing::tap(logo);
  testing::flushEvents();
  EXPECT_EQ(router->location(), "/new-password");
  EXPECT_TRUE(qobject_cast<NewPasswordScreen*>(router->currentPage()));
}

TEST_F(RouterTest, UnknownCalculatorEndsOnTheIndex) {
  startOnboarded();
  router->go("/calculators/nope");
  EXPECT_EQ(router->location(), "/calculators");
  // The unknown id leaves no entry of its own behind: the tab holds the index once.
  EXPECT_EQ(router->branchLocations(routes::kCalculatorsTab), QStringList{"/calculators"});
  EXPECT_TRUE(qobject_cast<CalculatorsScreen*>(router->currentPage()));

  // Falling back to the index while it is already on top must not stack a second copy, which
  // canPop would reveal.
  router->push("/calculators/");  // no id at all
  EXPECT_EQ(router->location(), "/calculators");
  EXPECT_FALSE(router->canPop());
}

TEST_F(RouterTest, CalculatorPageStacksOverTheIndexAndPopReturnsToIt) {
  startOnboarded();
  router->go("/calculators");
  // A QPointer becomes null when its widget is destroyed, so it can prove later that the same page
  // object came back.
  QPointer<QWidget> index = router->currentPage();

  router->push("/calculators/ohms_law");
  auto* page = qobject_cast<CalcScreen*>(router->currentPage());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->meta().id, "ohms_law");
  EXPECT_TRUE(router->canPop());

  router->pop();
  EXPECT_EQ(router->location(), "/calculators");
  EXPECT_EQ(router->currentPage(), index.data());
  // Deferred deletions run here, so the check after it would catch an index page that was only
  // waiting to be deleted.
  flushEvents();
  EXPECT_TRUE(index);

  // A go to the calculator builds the index under it.
  router->go("/calculators/power");
  // The stack had just the index after the pop. The go names only the calculator, yet the tab ends
  // with two entries, the index below and the calculator above.
  EXPECT_EQ(router->branchLocations(routes::kCalculatorsTab),
            (QStringList{"/calculators", "/calculators/power"}));
  EXPECT_EQ(router->branchLocations(routes::kCalculatorsTab).size(), 2);
  router->pop();
  EXPECT_EQ(router->currentPage(), index.data()) << "the index page was kept by its key";
}

TEST_F(RouterTest, TileOfTheIndexPushesItsCalculator) {
  startOnboarded();
  router->go("/calculators");
  auto* screen = qobject_cast<CalculatorsScreen*>(router->currentPage());
  ASSERT_TRUE(screen);
  router->view()->show();
  // The registry's first calculator is expected to be ohms_law, so a new order of tiles changes
  // the location checked below.
  testing::tap(screen->grid()->tiles().front());
  EXPECT_EQ(router->location(), "/calculators/ohms_law");
}

TEST_F(RouterTest, TabRoutePushedFromMainStacksTheFrameAndPopReturnsToMain) {
  startOnboarded();
  QPointer<QWidget> main = router->currentPage();
  router->push("/projects");
  // The root stack counts the whole frame as one entry, whichever tab is shown, while location
  // reports the page inside it.
  EXPECT_EQ(router->rootLocations(), (QStringList{"/main", "<shell>"}));
  EXPECT_EQ(router->location(), "/projects");
  ASSERT_TRUE(router->shell());
  EXPECT_EQ(router->shell()->currentIndex(), routes::kSimulatorTab);
  // The tab holds a single page, so it is the frame itself that can be popped, back to /main.
  EXPECT_TRUE(router->canPop());
  QPointer<QWidget> projects = router->currentPage();

  router->pop();
  EXPECT_EQ(router->location(), "/main");
  EXPECT_EQ(router->currentPage(), main.data());
  EXPECT_EQ(router->shell(), nullptr);
  flushEvents();
  EXPECT_FALSE(projects) << "the frame and its pages went with the pop";
}

TEST_F(RouterTest, TabKeepsItsStackAndPagesWhileAnotherTabIsShown) {
  startOnboarded();
  router->go("/calculators");
  router->push("/calculators/ohms_law");
  // The index is covered by the calculator page and is not the current page, so it is looked up by
  // type inside its tab.
  QPointer<QWidget> index =
      router->shell()->navigator(routes::kCalculatorsTab)->findChild<CalculatorsScreen*>();
  QPointer<QWidget> calc = router->currentPage();
  EXPECT_EQ(router->shell()->navigator(routes::kSettingsTab), nullptr) << "built at first visit";

  router->goBranch(routes::kSettingsTab);
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_NE(router->shell()->navigator(routes::kSettingsTab), nullptr);
  router->goBranch(routes::kSimulatorTab);
  EXPECT_EQ(router->location(), "/projects");
  // Going to a page in another tab must leave the calculators stack alone, just as a plain tab
  // switch does.
  router->go("/settings");
  flushEvents();

  // Switching back shows the top of the tab's stack, the calculator, and not its first page.
  router->goBranch(routes::kCalculatorsTab);
  EXPECT_EQ(router->location(), "/calculators/ohms_law");
  EXPECT_EQ(router->currentPage(), calc.data());
  EXPECT_TRUE(index);
  EXPECT_EQ(router->branchLocations(routes::kSimulatorTab), QStringList{"/projects"});
}

TEST_F(RouterTest, GoAndPushReplacementDestroyThePagesTheyDrop) {
  startOnboarded();
  router->go("/projects");
  router->push("/simulator");
  // The simulator tab now holds /projects below and /simulator on top. The lower page is found by
  // its object name.
  QPointer<QWidget> projects =
      router->shell()->navigator(routes::kSimulatorTab)->findChild<QWidget*>("projects_screen");
  QPointer<QWidget> simulator = router->currentPage();
  ASSERT_EQ(shownPage(), "simulator_page");

  // Leaving the simulator for another tab by replacement drops it (and its circuit).
  router->pushReplacement("/settings");
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_EQ(router->branchLocations(routes::kSimulatorTab), QStringList{"/projects"});
  flushEvents();
  EXPECT_FALSE(simulator);
  EXPECT_TRUE(projects);

  // A top-level go drops the frame with every tab.
  QPointer<QWidget> settings = router->currentPage();
  router->go("/contact");
  flushEvents();
  EXPECT_FALSE(settings);
  EXPECT_FALSE(projects);
  EXPECT_EQ(router->rootLocations(), QStringList{"/contact"});

  // A replaced top-level page goes too.
  QPointer<QWidget> contact = router->currentPage();
  router->pushReplacement("/main");
  flushEvents();
  EXPECT_FALSE(contact);
  EXPECT_EQ(router->rootLocations(), QStringList{"/main"});
}

// Every tab entry of the frame replaces the page on top, also a tab's only page.
TEST_F(RouterTest, PushReplacementFromATabsOnlyPageEmptiesItAndItStartsAfreshLater) {
  startOnboarded();
  router->go("/projects");
  QPointer<QWidget> projects = router->currentPage();
  // With its only page replaced, the tab's stack is empty, not reset to its first page. The later
  // visit builds a new /projects.
  router->pushReplacement("/settings");
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_TRUE(router->branchLocations(routes::kSimulatorTab).isEmpty());
  flushEvents();
  EXPECT_FALSE(projects);
  router->goBranch(routes::kSimulatorTab);
  EXPECT_EQ(router->location(), "/projects");
  EXPECT_EQ(shownPage(), "projects_screen");
}

TEST_F(RouterTest, GoKeepsPagesOfTheSameKeyAndReplacesTheRestOfThatTabOnly) {
  startOnboarded();
  router->go("/calculators/ohms_law");
  QPointer<QWidget> calc = router->currentPage();
  router->goBranch(routes::kSettingsTab);
  QPointer<QWidget> settings = router->currentPage();

  // The calculators tab goes from index and ohms_law to the index alone. The settings page, in a
  // hidden tab, must survive the change.
  router->go("/calculators");
  flushEvents();
  EXPECT_FALSE(calc);
  EXPECT_TRUE(settings) << "other tabs keep theirs";
  router->go("/settings");
  EXPECT_EQ(router->currentPage(), settings.data()) << "same key, same page";
}

TEST_F(RouterTest, UnnamedSimulatorPageSurvivesResizeAndRefreshButNotANewNavigation) {
  startOnboarded();
  router->go("/simulator");
  QPointer<QWidget> sim = router->currentPage();
  router->view()->show();
  router->view()->resize(1280, 800);
  flushEvents();
  // Both notifications run the redirects again with the location unchanged. A rebuild here would
  // throw away the circuit on the page.
  auth.notify();
  runSync(prefs->setZoomLevel(1.1));
  flushEvents();
  EXPECT_EQ(router->currentPage(), sim.data());
  EXPECT_EQ(sim->size(), sim->parentWidget()->size()) << "laid out anew, not rebuilt";

  // The path is the same as before, yet without a name the page gets no lasting key, so the old
  // one is dropped.
  router->go("/simulator");
  flushEvents();
  EXPECT_FALSE(sim) << "an unnamed simulator is a fresh page on every navigation";
}

TEST_F(RouterTest, NamedSimulatorPageIsKeyedByItsProjectName) {
  startOnboarded();
  // The second argument travels as the router's extra value. Here it also decides the page's key,
  // so equal names reuse the page and another name replaces it.
  router->go("/simulator", QString("Pump room"));
  QPointer<QWidget> pump = router->currentPage();
  router->go("/simulator", QString("Pump room"));
  EXPECT_EQ(router->currentPage(), pump.data());
  EXPECT_EQ(router->extra().toString(), "Pump room");
  router->go("/simulator", QString("Boiler"));
  flushEvents();
  EXPECT_FALSE(pump);
  EXPECT_EQ(router->extra().toString(), "Boiler");
}

TEST_F(RouterTest, GuardRefusesSystemBackButNotPop) {
  startOnboarded();
  router->push("/contact");
  QWidget* contact = router->currentPage();
  int refused = 0;
  bool allow = false;
  // The guard returns whether the page may close. The counter rises on each ask, whatever the
  // answer, and it is compared only while allow is false.
  router->addPopGuard(contact, [&] {
    ++refused;
    return allow;
  });
  router->view()->show();

  // Alt+Left, the mouse's back button and the Back key each count as system back and ask the guard
  // once, which makes three.
  QTest::keyClick(router->view(), Qt::Key_Left, Qt::AltModifier);
  QTest::mouseClick(contact, Qt::BackButton);
  QTest::keyClick(router->view(), Qt::Key_Back);
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(router->location(), "/contact");

  QTest::keyClick(router->view(), Qt::Key_Escape);
  EXPECT_EQ(refused, 3) << "Esc is not system back";
  EXPECT_EQ(router->location(), "/contact");

  allow = true;
  // maybePop asks the guard, which now agrees, and reports that the page was popped.
  EXPECT_TRUE(router->maybePop());
  EXPECT_EQ(router->location(), "/main");

  router->push("/contact");
  // This guard would refuse any request, so reaching /main shows that pop does not consult it.
  router->addPopGuard(router->currentPage(), [] { return false; });
  router->pop();
  EXPECT_EQ(router->location(), "/main") << "a programmatic pop asks no guard";
}

TEST_F(RouterTest, OnlyTheTopmostGuardOnScreenIsAsked) {
  startOnboarded();
  router->go("/calculators");
  QWidget* index = router->currentPage();
  int indexAsked = 0;
  router->addPopGuard(index, [&] {
    ++indexAsked;
    return false;
  });
  router->push("/calculators/ohms_law");
  QWidget* calc = router->currentPage();
  // As a child of the calculator page the overlay counts as being on screen, and its guard is the
  // last one registered.
  auto* overlay = new QWidget(calc);  // an overlay opened on the page registers later
  bool overlayAsked = false;
  router->addPopGuard(overlay, [&] {
    overlayAsked = true;
    return false;
  });
  EXPECT_FALSE(router->maybePop());
  EXPECT_TRUE(overlayAsked);

  // The guard must go with its widget. The calculator page has none of its own, and the index lies
  // hidden below it, so nothing is left to refuse.
  delete overlay;
  EXPECT_TRUE(router->maybePop()) << "the hidden index page's guard is not asked";
  EXPECT_EQ(indexAsked, 0);
  EXPECT_EQ(router->location(), "/calculators");
  // The index is on top again, so its guard is asked for the first time and keeps the page.
  EXPECT_FALSE(router->maybePop());
  EXPECT_EQ(indexAsked, 1);
}

TEST_F(RouterTest, PushForResultCompletesWithThePoppedValue) {
  startOnboarded();
  // The task finishes when the page leaves the stack, and the value given to pop becomes its
  // result.
  auto answer = router->pushForResult("/contact");
  router->pop(QString("sent"));
  EXPECT_EQ(runSync(std::move(answer)).toString(), "sent");

  // A page removed by a go has no answer to give. Its task still completes, with an invalid value,
  // so a caller waiting on it is not left hanging.
  auto dropped = router->pushForResult("/contact");
  router->go("/main");
  EXPECT_FALSE(runSync(std::move(dropped)).isValid());
}

TEST_F(RouterTest, UnknownLocationIsRefusedAndLogged) {
  startOnboarded();
  LogCapture log;
  int changes = 0;
  // Connected after the start, so the count leaves out the first navigation. A refused location
  // must not announce a change, while the push below announces one.
  QObject::connect(router.get(), &Router::changed, [&] { ++changes; });
  router->go("/nowhere");
  EXPECT_EQ(router->location(), "/main");
  EXPECT_TRUE(log.contains("[router] no route for /nowhere"));
  EXPECT_EQ(changes, 0);
  router->push("/contact");
  EXPECT_EQ(changes, 1);
}

TEST_F(RouterTest, RouterIsFoundFromAnyOfItsPages) {
  startOnboarded();
  router->go("/settings");
  EXPECT_EQ(Router::of(router->currentPage()), router.get());
  // A widget outside the router's tree gets null, so callers of Router::of have to expect it.
  QWidget stray;
  EXPECT_EQ(Router::of(&stray), nullptr);
}

TEST_F(RouterTest, TheAccountRoutesShowTheAuthPageInTheirModeAndBackEndsOnTheLandingPage) {
  start();  // a guest who has not finished onboarding stays on "/"
  router->go("/signin");
  flushEvents();
  auto* signIn = qobject_cast<AuthScreen*>(router->currentPage());
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->mode(), AuthMode::signIn);

  router->push("/signup");
  flushEvents();
  auto* signUp = qobject_cast<AuthScreen*>(router->currentPage());
  ASSERT_NE(signUp, nullptr);
  EXPECT_EQ(signUp->mode(), AuthMode::signUp);
  signUp->back();  // something below: popped
  flushEvents();
  EXPECT_EQ(router->location(), "/signin");

  // The go to /signin left a single entry, so back falls through to "/", where a guest without
  // onboarding may stay.
  qobject_cast<AuthScreen*>(router->currentPage())->back();  // nothing below
  flushEvents();
  EXPECT_EQ(router->location(), "/");
}

TEST_F(RouterTest, ThePagesFollowWhetherThisCopyHasAnAccountServer) {
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "no server");
    auth.backendConfigured = server;
    // The old router is destroyed before the next one is built. Plain assignment would build the
    // second while the first was still alive.
    router.reset();
    startOnboarded();
    flushEvents();
    auto* strip =
        dynamic_cast<StatusStrip*>(testing::findByKey(router->currentPage(), "status_strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->lead(), server ? "Create free account" : "Guest mode");
    router->go("/signup");
    flushEvents();
    auto* note = testing::findByKey(router->currentPage(), "no_account_server");
    ASSERT_NE(note, nullptr);
    // The view is not shown in this test, so isVisible would be false in both rounds. isVisibleTo
    // asks whether the note would show along with its page.
    EXPECT_EQ(note->isVisibleTo(router->currentPage()), !server);
  }
}

TEST_F(RouterTest, TheSidebarReachesTheSettingsTab) {
  auth.givenNobody();
  start();
  router->go("/calculators");
  router->view()->show();
  auto* tab = testing::findByKey<QWidget>(router->view(), "sidebar_nav_settings");
  ASSERT_TRUE(tab);
  // A visitor without an account may open the settings, so no redirect interferes with the tap.
  testing::tap(tab);
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_NE(dynamic_cast<SettingsScreen*>(router->currentPage()), nullptr);
}

TEST_F(RouterTest, PicturesOfTheLandingPageAndTheFrame) {
  auth.givenNobody();
  start();
  router->view()->resize(1100, 700);
  // The check is just that a picture was produced. Its contents are not compared with anything.
  EXPECT_FALSE(testing::grabToPng(router->view(), "router_landing").isEmpty());
  router->go("/calculators");
  EXPECT_FALSE(testing::grabToPng(router->view(), "router_calculators_tab").isEmpty());
}

// Transitions at duration factor 1, timed by the fake timer source.
class RouterTransitionTest : public RouterTest {
 protected:
  // The factor is raised after the start, so the first navigation lands at once and each test
  // begins with no transition running.
  void SetUp() override {
    RouterTest::SetUp();
    startOnboarded();
    anim::setDurationFactor(1);
  }

  // Valid only while the frame is on the stack, and null for a tab that has not been visited.
  NavigatorView* tab(int index) const { return router->shell()->navigator(index); }

  // Runs exactly `ms` on the fake timers: still running 1 ms before, done at `ms`.
  void expectLasts(NavigatorView* nav, int ms) {
    // A fatal check needs a void function and leaves this helper alone, so the calling test goes
    // on after a failure. On success the transition has ended and the next navigation starts from
    // rest.
    ASSERT_TRUE(nav->transitionRunning());
    EXPECT_EQ(nav->lastTransition().durationMs, ms);
    timers.advance(ms - 1);
    EXPECT_TRUE(nav->transitionRunning());
    timers.advance(1);
    EXPECT_FALSE(nav->transitionRunning());
  }
};

TEST_F(RouterTransitionTest, EachRouteTakesItsConfiguredTimes) {
  // The frame appears at once over the dashboard.
  router->push("/projects");
  EXPECT_FALSE(router->view()->transitionRunning());
  EXPECT_EQ(router->view()->lastTransition().name, "tab frame");

  router->push("/simulator");
  EXPECT_EQ(tab(0)->lastTransition().name, "simulator fade");
  expectLasts(tab(0), 250);
  router->pop();
  // The pop plays the simulator's transition backwards and has its own time: 250 ms in, 300 ms
  // out.
  EXPECT_FALSE(tab(0)->lastTransition().forward);
  expectLasts(tab(0), 300);

  router->goBranch(routes::kCalculatorsTab);
  router->push("/calculators/ohms_law");
  EXPECT_EQ(tab(1)->lastTransition().name, "toolkit default");
  expectLasts(tab(1), 300);
  router->pop();
  expectLasts(tab(1), 300);

  // The simulator tab is back to /projects alone, so the next pop removes the frame. It came in
  // without a transition but takes 220 ms to leave.
  router->goBranch(routes::kSimulatorTab);
  router->pop();  // the frame slides out to the right
  EXPECT_EQ(router->view()->lastTransition().name, "tab frame");
  EXPECT_FALSE(router->view()->lastTransition().forward);
  expectLasts(router->view(), 220);
  EXPECT_EQ(router->location(), "/main");

  router->push("/contact");
  expectLasts(router->view(), 300);
}

TEST_F(RouterTransitionTest, FadeInsideATabTakes200Forward) {
  // The second go counts as a forward move to /projects although it takes the simulator off the
  // screen, so the forward time applies.
  router->go("/simulator");
  router->go("/projects");
  EXPECT_EQ(tab(0)->lastTransition().name, "fade");
  EXPECT_TRUE(tab(0)->lastTransition().forward);
  expectLasts(tab(0), 200);
}

TEST_F(RouterTransitionTest, DurationFactorScalesTheTimes) {
  // Half of the 200 ms fade gives the 100 ms expected below.
  anim::setDurationFactor(0.5);
  router->go("/simulator");
  router->go("/projects");
  expectLasts(tab(0), 100);
}

}  // namespace
}  // namespace korvane
