// The pending sign-up page: its texts with and without an address, the resend button's cooldown
// and refusals, "Reset password instead" (told outcomes and dropped requests), its links, a build
// without an account server, and screenshots at two zooms.
#include "screens/account/recover_screen.h"

#include <gtest/gtest.h>

#include "core/completion.h"
#include "platform/backend/backend_errors.h"
#include "screens/account/account_page_fixture.h"
#include "screens/account/auth_messages.h"
#include "services/auth_service.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Exercises the pending sign-up page by setting state on the fixture's auth object and watching
// how the page reacts. The address, cooldown and server flag are set before open(), and later
// changes reach the open page through auth.notify(). Requests show up in auth.calls, navigation in
// wentTo and outcomes in the toast. A gate can hold a request open so that its in-between state
// can be checked.
constexpr char kEmail[] = "x@y.z";

class RecoverScreenTest : public testing::AccountPageTest {
 protected:
  // The base fixture is set up first, then every test starts as a guest with a pending address. A
  // test that needs another state changes auth before it calls open().
  void SetUp() override {
    AccountPageTest::SetUp();
    auth.givenGuest();
    auth.pendingEmail = kEmail;
  }
  RecoverScreen* open() {
    screen = show(new RecoverScreen(auth, recorder()));
    return screen;
  }
  QString resendLabelShown() const { return screen->card()->resendButton()->button()->label(); }
  QPointer<RecoverScreen> screen;
};

TEST_F(RecoverScreenTest, WithAnAddressTheTextNamesItAndTheLinksLeave) {
  open();
  EXPECT_EQ(text(screen, "recover_title"), "Signup in progress");
  EXPECT_EQ(text(screen, "recover_body"),
            "You already started a signup with x@y.z. The verification link is still pending.");
  // The recorder only notes each path and the page stays up, so three taps in a row work and
  // wentTo lists them in tap order.
  tapKey(screen, "recover_other_email");
  tapKey(screen, "recover_sign_in");
  tapKey(screen, "shell_logo");
  EXPECT_EQ(wentTo, (QStringList{"/signup", "/signin", "/"}));
}

TEST_F(RecoverScreenTest, WithoutAnAddressNeitherButtonDoesAnything) {
  auth.pendingEmail.reset();
  open();
  EXPECT_EQ(text(screen, "recover_body"),
            "You already started a signup with this email. The verification link is still "
            "pending.");
  tapKey(screen, "recover_resend");
  tapKey(screen, "recover_reset");
  EXPECT_TRUE(auth.calls.isEmpty());
  // Without an address the taps are silent: no request, no toast and no navigation.
  EXPECT_EQ(window->overlays()->toast(), nullptr);
  EXPECT_TRUE(wentTo.isEmpty());
}

TEST_F(RecoverScreenTest, ResendCountsTheCooldownDownAndARateLimitSaysAlreadySent) {
  auth.cooldownSecs = 3;
  open();
  EXPECT_EQ(resendLabelShown(), "Resend in 3s");
  EXPECT_TRUE(screen->card()->resendButton()->busy());
  // Calling resend() directly bypasses the button, which shows that the page itself refuses while
  // the cooldown runs.
  screen->resend();
  EXPECT_TRUE(auth.calls.isEmpty());
  // The seconds come from auth: the label moves from 3 to 2 to 1 only because the test sets each
  // value and notifies.
  for (int left : {2, 1}) {
    auth.cooldownSecs = left;
    auth.notify();
    EXPECT_EQ(resendLabelShown(), QString("Resend in %1s").arg(left));
  }
  auth.cooldownSecs = 0;
  auth.notify();
  EXPECT_EQ(resendLabelShown(), "Resend verification email");
  EXPECT_FALSE(screen->card()->resendButton()->busy());

  // The gate keeps the request unfinished, so the "Sending…" label and resending() can be seen
  // before complete() lets the prepared failure through.
  Completion<void> gate;
  auth.gate = &gate;
  auth.emailFailure = std::make_exception_ptr(ResendCooldownException(60, true));
  tapKey(screen, "recover_resend");
  EXPECT_EQ(resendLabelShown(), "Sending…");
  EXPECT_TRUE(screen->resending());
  gate.complete();
  flushEvents();
  // The gate is a local of this test, so the pointer is cleared before the next request could wait
  // on it.
  auth.gate = nullptr;
  EXPECT_EQ(auth.calls, QStringList{"resendVerificationEmail x@y.z"});
  EXPECT_EQ(toastText(), "Email already sent — check your inbox (including spam).");
  EXPECT_TRUE(toastIs(KToastType::info));
  EXPECT_FALSE(screen->resending());

  clearToast();
  // emailFailure is not reset here, so the success toast relies on the failure being used up by
  // the first request.
  tapKey(screen, "recover_resend");
  EXPECT_EQ(toastText(), "Verification email sent.");
}

TEST_F(RecoverScreenTest, ResetPasswordInsteadSaysSentAndLeavesUnlessTheRequestWasLost) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    std::optional<QString> errorToast;  // none: the neutral toast and "/signin"
  };
  // A refusal such as "User not found" with 400 gives the same neutral toast as a real send, so
  // the page does not reveal whether the account exists. A dropped connection or a 429 means no
  // mail went out, so those rows expect an error toast and no navigation.
  const Case cases[] = {
      {"sent", nullptr, std::nullopt},
      {"refused", std::make_exception_ptr(AuthError("User not found", 400)), std::nullopt},
      {"dropped connection",
       std::make_exception_ptr(AuthRetryableFetchError("Network unreachable")),
       QString(kResetNetworkMessage)},
      {"rate limit", std::make_exception_ptr(AuthError("Too many", 429)),
       QString(kResetRateLimitMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Toast, calls and paths are cleared for each row, since the expectations compare whole lists
    // and a leftover toast could pass for a new one.
    clearToast();
    auth.calls.clear();
    wentTo.clear();
    auth.emailFailure = c.failure;
    open();
    tapKey(screen, "recover_reset");
    EXPECT_EQ(auth.calls, QStringList{"sendPasswordReset x@y.z"});
    if (c.errorToast) {
      EXPECT_EQ(toastText(), *c.errorToast);
      EXPECT_TRUE(toastIs(KToastType::error));
      EXPECT_TRUE(wentTo.isEmpty());
      continue;
    }
    EXPECT_EQ(toastText(), "If an account exists, a reset link has been sent.");
    EXPECT_TRUE(toastIs(KToastType::info));
    EXPECT_EQ(wentTo, QStringList{"/signin"});
    // The two steps pin the toast's lifetime at exactly 4000 on the test timers: still up at 3999,
    // gone one tick later.
    timers.advance(3999);
    EXPECT_NE(window->overlays()->toast(), nullptr);
    timers.advance(1);
    EXPECT_EQ(window->overlays()->toast(), nullptr);
  }
}

TEST_F(RecoverScreenTest, OnlyWithoutAnAccountServerThePageSaysSoAndItsButtonsAreDisabled) {
  // The order matters: the loop ends with the page that has no server, and the checks after it use
  // that page.
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "no server");
    auth.backendConfigured = server;
    open();
    expectNoServerNote(screen, server, "recover_resend");
    EXPECT_EQ(screen->card()->resendButton()->button()->isEnabled(), server);
    EXPECT_EQ(findByKey(screen, "recover_reset")->isEnabled(), server);
  }

  // Neither button nor call sends anything; the links to the other forms stay.
  tapKey(screen, "recover_resend");
  tapKey(screen, "recover_reset");
  // The direct calls go past the disabled buttons, so the two methods must refuse on their own.
  screen->resend();
  screen->resetPassword();
  EXPECT_TRUE(auth.calls.isEmpty());
  EXPECT_EQ(window->overlays()->toast(), nullptr);
  EXPECT_FALSE(screen->resending());
  EXPECT_TRUE(wentTo.isEmpty());
  tapKey(screen, "recover_other_email");
  tapKey(screen, "recover_sign_in");
  EXPECT_EQ(wentTo, (QStringList{"/signup", "/signin"}));
}

TEST_F(RecoverScreenTest, Screenshots) {
  for (const double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window->setZoom(zoom);
    auth.cooldownSecs = 42;
    open();
    EXPECT_FALSE(testing::grabToPng(window.get(), "recover_cooldown_" + suffix).isEmpty());
    auth.backendConfigured = false;
    auth.cooldownSecs = 0;
    open();
    EXPECT_FALSE(testing::grabToPng(window.get(), "recover_no_server_" + suffix).isEmpty());
    // The server is switched back on for the next zoom, whose first picture needs the running
    // cooldown.
    auth.backendConfigured = true;
  }
}

}  // namespace
}  // namespace korvane
