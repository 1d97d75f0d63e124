// The verification page: the manual check's roads, the resend button's cooldown and refusals,
// the way back to a guest session (cancel link and logo), a build without an account server, and
// screenshots at two zooms.
#include "screens/account/verify_screen.h"

#include <gtest/gtest.h>

#include "platform/backend/backend_errors.h"
#include "screens/account/account_page_fixture.h"
#include "screens/account/auth_messages.h"
#include "services/auth_service.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {
namespace {

using testing::FakeAuthService;
using testing::findByKey;
using testing::flushEvents;

// Plays the user on the verification page and checks what it asks of the fake auth service, which
// toast it raises, where it goes and what it leaves in the preferences. A test sets up the fake's
// session, addresses, cooldown and failures, then opens a page on them. Later changes to the
// cooldown or the shown address reach an open page through auth.notify(). The service, its
// recorded calls, wentTo and the preferences outlast a single page, so tests that open several
// reset what the next pass compares.
class VerifyScreenTest : public testing::AccountPageTest {
 protected:
  VerifyScreen* open() {
    screen = show(new VerifyScreen(auth, *prefs, recorder()));
    return screen;
  }
  QString resendLabelShown() const { return screen->card()->resendButton()->button()->label(); }
  // A QPointer turns null once its page is destroyed, so opening a second page in the same test
  // cannot leave this one dangling.
  QPointer<VerifyScreen> screen;
};

TEST_F(VerifyScreenTest, TheCheckGoesToSignInWithoutAUserAndOtherwiseRefreshesAndReports) {
  auth.givenNobody();
  open();
  // With nobody signed in there is no session to refresh, so the tap must lead straight to
  // sign-in; the empty call list proves no refresh was tried.
  tapKey(screen, "verify_check");
  EXPECT_EQ(wentTo, QStringList{"/signin"});
  EXPECT_TRUE(auth.calls.isEmpty());

  // Not confirmed yet after the refresh: an info toast and the button back to its label.
  auth.givenUnconfirmedAccount();
  tapKey(screen, "verify_check");
  EXPECT_EQ(auth.calls, QStringList{"refreshSession"});
  EXPECT_EQ(toastText(), "Not yet verified. Check your inbox.");
  EXPECT_TRUE(toastIs(KToastType::info));
  EXPECT_FALSE(screen->checking());
  EXPECT_EQ(screen->card()->checkButton()->button()->label(), "I've verified — sign in");
  EXPECT_FALSE(screen->card()->checkButton()->busy());
  EXPECT_FALSE(prefs->hasCompletedOnboarding());

  clearToast();
  // The failure is not reset before the confirmed check below, which relies on it applying to this
  // tap only.
  auth.refreshFailure = std::make_exception_ptr(std::runtime_error("offline"));
  tapKey(screen, "verify_check");
  EXPECT_EQ(toastText(), "Could not check. Try again.");
  EXPECT_TRUE(toastIs(KToastType::error));
  EXPECT_FALSE(screen->checking());

  // Confirmed by the refresh: onboarding is recorded with the held display name.
  clearToast();
  auth.name = "Ann";
  // The confirmed user arrives only with the refresh. Until the tap the session still holds the
  // unconfirmed one, so the page has to read the user again after refreshing.
  auth.refreshedUser = FakeAuthService::makeUser("user-1", "ann@example.com", false, true);
  tapKey(screen, "verify_check");
  EXPECT_TRUE(prefs->hasCompletedOnboarding());
  EXPECT_EQ(prefs->accountState(), AccountState::authFree);
  EXPECT_EQ(prefs->userName(), QString("Ann"));
  EXPECT_EQ(window->overlays()->toast(), nullptr);
  // The test does not clear wentTo, so the list must look as it did after the first tap: a
  // confirmed check records onboarding but adds no navigation of its own.
  EXPECT_EQ(wentTo, QStringList{"/signin"});
}

TEST_F(VerifyScreenTest, TheEmailShownFollowsTheSessionAndThePendingAddress) {
  auth.givenNobody();
  auth.pendingEmail = "pending@example.com";
  open();
  EXPECT_EQ(screen->email(), QString("pending@example.com"));
  EXPECT_TRUE(text(screen, "verify_body")
                  .startsWith("A verification link was sent to "
                              "pending@example.com. Tap the link"));
  // The test leaves the pending address set here, so the session's own address has to win over it.
  auth.givenUnconfirmedAccount();
  auth.notify();
  EXPECT_EQ(screen->email(), QString("ann@example.com"));
  EXPECT_TRUE(text(screen, "verify_body").contains("sent to ann@example.com."));
  auth.givenGuest();
  // Both sources must be gone before the neutral wording shows: a guest has no address, and the
  // pending one is dropped here. The page then reports nullopt, not an empty string.
  auth.pendingEmail.reset();
  auth.notify();
  EXPECT_EQ(screen->email(), std::nullopt);
  EXPECT_TRUE(
      text(screen, "verify_body").startsWith("A verification link was sent to your email."));
}

TEST_F(VerifyScreenTest, TheResendButtonCountsTheCooldownDownAndIgnoresTapsMeanwhile) {
  auth.givenUnconfirmedAccount();
  auth.cooldownSecs = 59;
  open();
  // Steps through 59, 58 and so on to 1 without a clock: each pass sets the seconds left and
  // notifies by hand. The ASSERTs end the test at the first wrong second instead of repeating the
  // failure for the rest.
  for (int left = 59; left > 0; --left) {
    auth.cooldownSecs = left;
    auth.notify();
    ASSERT_EQ(resendLabelShown(), QString("Resend in %1s").arg(left));
    ASSERT_TRUE(screen->card()->resendButton()->busy());
  }
  EXPECT_DOUBLE_EQ(screen->card()->resendButton()->button()->fadeOpacity(), BusyCta::kBusyOpacity);
  // The cooldown still stands at 1 second. A direct call goes past the button, so the page itself
  // has to refuse it, not just the busy look.
  screen->resend();
  EXPECT_TRUE(auth.calls.isEmpty());

  auth.cooldownSecs = 0;
  auth.notify();
  EXPECT_EQ(resendLabelShown(), "Resend verification email");
  EXPECT_FALSE(screen->card()->resendButton()->busy());
  tapKey(screen, "verify_resend");
  // One entry is enough to show that the call made during the cooldown never reached the service.
  EXPECT_EQ(auth.calls, QStringList{"resendVerificationEmail ann@example.com"});
  EXPECT_EQ(toastText(), "Verification email sent.");
  EXPECT_TRUE(toastIs(KToastType::success));
  EXPECT_FALSE(screen->resending());
}

TEST_F(VerifyScreenTest, ResendRefusalsAndAMissingAddressBecomeTheirToasts) {
  struct Case {
    const char* name;
    // Held as an exception_ptr so that unrelated exception types fit in one table.
    std::exception_ptr failure;
    QString toast;
    KToastType kind;
  };
  // The flag of the cooldown exception picks the wording: with true the 60 seconds are not
  // mentioned, with false the 12 appear as "Please wait 12s". Both are information; other
  // exceptions give the general error.
  const Case cases[] = {
      {"server rate limit", std::make_exception_ptr(ResendCooldownException(60, true)),
       "Email already sent — check your inbox (including spam).", KToastType::info},
      {"local cooldown", std::make_exception_ptr(ResendCooldownException(12, false)),
       "Please wait 12s before resending.", KToastType::info},
      {"other failure", std::make_exception_ptr(std::runtime_error("boom")),
       "Failed to resend. Try again.", KToastType::error},
  };
  auth.givenUnconfirmedAccount();
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearToast();
    auth.emailFailure = c.failure;
    screen->resend();
    flushEvents();
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_TRUE(toastIs(c.kind));
    EXPECT_FALSE(screen->resending());
    // Even the cooldown refusals leave the plain label: the countdown follows the service's
    // cooldown, not the seconds carried by the exception.
    EXPECT_EQ(resendLabelShown(), "Resend verification email");
  }

  clearToast();
  auth.calls.clear();
  auth.givenGuest();
  auth.notify();
  screen->resend();
  EXPECT_EQ(toastText(), "No email on file. Try signing up again.");
  EXPECT_TRUE(toastIs(KToastType::error));
  EXPECT_TRUE(auth.calls.isEmpty());
}

TEST_F(VerifyScreenTest, CancellingReturnsAGuestOrAnEmailUserToTheLandingPage) {
  // A guest keeps the session and only drops the pending address; the logo does the same.
  for (const char* key : {"verify_cancel", "shell_logo"}) {
    SCOPED_TRACE(key);
    auth.calls.clear();
    wentTo.clear();
    auth.givenGuest();
    // Set again on each pass, because cancelling on the previous one dropped it.
    auth.pendingEmail = "ann@example.com";
    open();
    tapKey(screen, key);
    EXPECT_EQ(auth.calls, QStringList{"cancelPendingUpgrade"});
    EXPECT_EQ(auth.pendingEmail, std::nullopt);
    EXPECT_EQ(wentTo, QStringList{"/"});
  }

  // An e-mail user signs out to a guest and the onboarding preferences are cleared.
  for (const char* key : {"verify_cancel", "shell_logo"}) {
    SCOPED_TRACE(key);
    // Cancelling clears the onboarding, so it is completed anew for each key; otherwise the check
    // below would hold on the second pass without the page doing anything.
    testing::runSync(prefs->completeOnboarding(AccountState::authFree, QString("Ann")));
    auth.calls.clear();
    wentTo.clear();
    auth.givenUnconfirmedAccount();
    open();
    tapKey(screen, key);
    EXPECT_EQ(auth.calls, QStringList{"signOutToGuest"});
    EXPECT_FALSE(prefs->hasCompletedOnboarding());
    EXPECT_EQ(wentTo, QStringList{"/"});
  }
}

TEST_F(VerifyScreenTest, AFailingSignOutToastsAndTheUserStays) {
  for (const bool guest : {true, false}) {
    SCOPED_TRACE(guest ? "guest" : "e-mail user");
    testing::runSync(prefs->completeOnboarding(AccountState::authFree, QString("Ann")));
    guest ? auth.givenGuest() : auth.givenUnconfirmedAccount();
    // Both kinds of user must run into this failure: the guest's cancel reports it in the same
    // words as the e-mail user's sign-out.
    auth.signOutFailure = std::make_exception_ptr(AuthRetryableFetchError("Network unreachable"));
    clearToast();
    open();
    tapKey(screen, "verify_cancel");
    EXPECT_EQ(toastText(), "Could not sign out: Network unreachable");
    EXPECT_TRUE(toastIs(KToastType::error));
    EXPECT_TRUE(wentTo.isEmpty());
    // The preferences may be cleared only after the sign-out succeeds, or a user who is still
    // signed in would lose the completed onboarding.
    EXPECT_TRUE(prefs->hasCompletedOnboarding());
  }
}

TEST_F(VerifyScreenTest, OnlyWithoutAnAccountServerThePageSaysSoAndItsButtonsAreDisabled) {
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "no server");
    auth.backendConfigured = server;
    auth.givenUnconfirmedAccount();
    auth.calls.clear();
    open();
    expectNoServerNote(screen, server, "verify_check");
    EXPECT_EQ(screen->card()->checkButton()->button()->isEnabled(), server);
    EXPECT_EQ(screen->card()->resendButton()->button()->isEnabled(), server);
    if (server) continue;

    // Nothing is asked of a server that is not there, by tap or by call.
    tapKey(screen, "verify_check");
    tapKey(screen, "verify_resend");
    // A disabled button stops taps only, so the direct call checks that the page also refuses by
    // itself, without a toast.
    screen->resend();
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_EQ(window->overlays()->toast(), nullptr);
    EXPECT_FALSE(screen->resending());
    EXPECT_TRUE(wentTo.isEmpty());

    // The way back to a guest stays.
    tapKey(screen, "verify_cancel");
    EXPECT_EQ(wentTo, QStringList{"/"});
  }
}

TEST_F(VerifyScreenTest, Screenshots) {
  auth.givenUnconfirmedAccount();
  for (const double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window->setZoom(zoom);
    auth.cooldownSecs = 0;
    open();
    EXPECT_FALSE(testing::grabToPng(window.get(), "verify_" + suffix).isEmpty());
    auth.cooldownSecs = 59;
    auth.notify();
    flushEvents();
    // The pictures are not compared with anything here; the test only requires that each grab
    // gives a result.
    EXPECT_FALSE(testing::grabToPng(window.get(), "verify_cooldown_" + suffix).isEmpty());
    auth.backendConfigured = false;
    auth.cooldownSecs = 0;
    open();
    EXPECT_FALSE(testing::grabToPng(window.get(), "verify_no_server_" + suffix).isEmpty());
    // Put back for the next zoom, whose first picture shows the page with a server.
    auth.backendConfigured = true;
  }
}

}  // namespace
}  // namespace korvane
