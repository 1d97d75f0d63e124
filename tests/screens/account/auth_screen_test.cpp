// The sign-in and sign-up page against a fake account service and real preferences: the texts
// of both modes, the checks made before anything is sent, the sign-up's three roads, the
// refusal table, the resend link, the reset dialog, the busy guard and a build without an
// account server; plus screenshots of both modes, an error and the dialog at two zooms.
#include "screens/account/auth_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <ostream>

#include "core/completion.h"
#include "platform/backend/backend_errors.h"
#include "screens/account/auth_card.h"
#include "screens/account/auth_messages.h"
#include "screens/account/forgot_password_modal.h"
#include "screens/account/form_field.h"
#include "services/auth_service.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::tap;

constexpr char kEmail[] = "ann@example.com";
constexpr char kAlreadyRegistered[] =
    "This email is already registered. Sign in below or reset your password.";

// Opens one AuthScreen in a real window, with the account service, the storage and the timers
// replaced by fakes. Tests act through widget keys and then read the outcome from auth.calls,
// wentTo, pops or the texts on screen. The helpers look widgets up in the current screen, so
// open() has to come first.
class AuthScreenTest : public testing::WidgetTest {
 protected:
  // The defaults are a configured server and a signed-in guest; tests that need otherwise change
  // auth before pressing. The preferences must be loaded before open(), which dereferences prefs,
  // and the overlays get the fake timers so that a toast ends only when a test advances them.
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    auth.backendConfigured = true;
    auth.givenGuest();
    prefs = testing::runSync(AppPrefsNotifier::load(store));
    window = std::make_unique<AppWindow>();
    window->overlays()->setTimerSource(timers);
    window->resize(1100, 860);
    window->show();
  }
  // The window goes first because its page works with auth and prefs. Flushing the events lets
  // pending deletions run while those members are still alive.
  void TearDown() override {
    window.reset();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    WidgetTest::TearDown();
  }

  // The window takes the page over and removes the previous one, so a test may call this
  // repeatedly. The callbacks read canPop when they are called, which lets a test change it after
  // the page is open.
  AuthScreen* open(AuthMode mode) {
    screen = new AuthScreen(mode, auth, *prefs,
                            {.go = [this](const QString& path) { wentTo << path; },
                             .canPop = [this] { return canPop; },
                             .pop = [this] { ++pops; }});
    window->setPage(screen);
    flushEvents();
    return screen;
  }

  FormField* field(const char* key) const { return findByKey<FormField>(screen, key); }
  // A hidden label reads as an empty string, the same as a missing one, so comparing with "" means
  // that the user sees no such text. Visibility is asked relative to the screen, not the desktop.
  QString text(const char* key) const {
    auto* label = findByKey<QLabel>(screen, key);
    return label && label->isVisibleTo(screen) ? label->text() : QString();
  }
  bool shown(const char* key) const {
    auto* widget = findByKey(screen, key);
    return widget && widget->isVisibleTo(screen);
  }
  // Sets the name field as well, so leaving the name out clears a name typed earlier. In sign-in
  // mode that field is hidden but still exists.
  void fill(const QString& email, const QString& password, const QString& name = {}) {
    field("email_field")->setText(email);
    field("password_field")->setText(password);
    field("name_field")->setText(name);
  }
  // Goes through the button, so a disabled button swallows the press. Tests that must get past the
  // button call screen->submit() directly.
  void pressSubmit() {
    tap(screen->card()->submitButton()->button());
    flushEvents();
  }
  // The assertion leaves only this helper, not the calling test: a missing widget is reported, and
  // the test then carries on with its next line.
  void tapKey(QWidget* root, const char* key) {
    auto* widget = findByKey(root, key);
    ASSERT_NE(widget, nullptr) << key;
    tap(widget);
    flushEvents();
  }
  // The toast shown now: its message and whether its icon is the kind's.
  QString toastText() const {
    auto* label = findByKey<QLabel>(window->overlays()->toast(), "k_toast_message");
    return label ? label->text() : QString();
  }
  bool toastIs(KToastType kind) const {
    auto* icon = findByKey<QLabel>(window->overlays()->toast(), "k_toast_icon");
    return icon && icon->text() == icons::text(toastLook(kind).icon);
  }
  ForgotPasswordModal* modal() const {
    return findByKey<ForgotPasswordModal>(window.get(), "forgot_password_modal");
  }
  // The exception is stored under the type passed in, so callers hand over the concrete error,
  // such as AuthError, for the page to tell refusals from network failures.
  void failNextWith(auto error) { auth.emailFailure = std::make_exception_ptr(error); }

  testing::FakeAuthService auth;
  testing::FakeKeyValueStore store;
  testing::FakeTimerSource timers;
  std::unique_ptr<AppPrefsNotifier> prefs;
  std::unique_ptr<AppWindow> window;
  // Becomes null by itself when the window deletes the page, which is how a test can tell that the
  // page is really gone.
  QPointer<AuthScreen> screen;
  QStringList wentTo;
  bool canPop = false;
  int pops = 0;
};

TEST_F(AuthScreenTest, EachModeShowsItsTextsAndTheToggleSwitchesInPlaceKeepingTheFields) {
  EXPECT_EQ(toString(AuthMode::signIn), "AuthMode.signIn");
  EXPECT_EQ(toString(AuthMode::signUp), "AuthMode.signUp");

  open(AuthMode::signIn);
  EXPECT_EQ(text("auth_title"), "Welcome back");
  EXPECT_EQ(text("auth_subtitle"), "Sign in to continue building circuits.");
  EXPECT_FALSE(shown("name_field"));
  EXPECT_TRUE(shown("forgot_password_link"));
  EXPECT_EQ(screen->card()->submitButton()->button()->label(), "Sign in");
  EXPECT_EQ(text("mode_toggle_prompt"), "New here?");
  EXPECT_EQ(text("mode_toggle_link"), "Create account");
  EXPECT_EQ(field("password_field")->input()->echoMode(), QLineEdit::Password);

  fill(kEmail, "secret123");
  tapKey(screen, "mode_toggle_link");
  EXPECT_EQ(screen->mode(), AuthMode::signUp);
  EXPECT_EQ(text("auth_title"), "Create your account");
  EXPECT_EQ(text("auth_subtitle"), "Start simulating in under a minute.");
  EXPECT_TRUE(shown("name_field"));
  EXPECT_FALSE(shown("forgot_password_link"));
  EXPECT_EQ(screen->card()->submitButton()->button()->label(), "Create account");
  EXPECT_EQ(text("mode_toggle_prompt"), "Already have an account?");
  EXPECT_EQ(text("mode_toggle_link"), "Sign in");
  // The typed values survive the switch and wentTo stays empty, because the toggle changes the
  // open page instead of navigating to another one.
  EXPECT_EQ(field("email_field")->text(), kEmail);
  EXPECT_EQ(field("password_field")->text(), "secret123");
  EXPECT_TRUE(wentTo.isEmpty());
}

TEST_F(AuthScreenTest, InputProblemsAreShownInPlaceAndNothingIsSent) {
  struct Case {
    AuthMode mode;
    QString email;
    QString password;
    std::optional<QString> form;
    std::optional<QString> emailMessage;
  };
  // Each row expects its message in one place: above the form for missing fields or a short
  // password, at the field for a malformed address. Three blanks count as an empty email, and
  // abc1234 has 7 characters, one short of the 8 that sign-up asks for.
  const Case cases[] = {
      {AuthMode::signIn, "", "secret123", "Please fill in all fields.", {}},
      {AuthMode::signUp, kEmail, "", "Please fill in all fields.", {}},
      {AuthMode::signIn, "   ", "secret123", "Please fill in all fields.", {}},
      {AuthMode::signIn, "a@b", "secret123", {}, "Enter a valid email address."},
      {AuthMode::signUp, "a@b", "secret123", {}, "Enter a valid email address."},
      {AuthMode::signUp, kEmail, "abc1234", "Password must be at least 8 characters.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.email + " / " + c.password).toStdString());
    // A fresh page per row keeps a message of the previous row from passing for this one's.
    open(c.mode);
    fill(c.email, c.password);
    pressSubmit();
    EXPECT_EQ(screen->formMessage(), c.form);
    EXPECT_EQ(field("email_field")->message(), c.emailMessage);
    EXPECT_EQ(text("auth_form_message"), c.form.value_or(QString()));
    EXPECT_FALSE(screen->busy());
  }
  EXPECT_TRUE(auth.calls.isEmpty());
}

TEST_F(AuthScreenTest, SignInTrimsTheEmailButSendsThePasswordAsTypedWithoutALengthRule) {
  open(AuthMode::signIn);
  // Three characters are enough here, because the length rule belongs to sign-up: an existing
  // password has to reach the server whatever its length. The brackets in the recorded call make
  // the blanks around the second password visible.
  fill("  ann@example.com ", "abc");
  pressSubmit();
  fill(kEmail, " secret12 ");
  pressSubmit();
  EXPECT_EQ(auth.calls, (QStringList{"signInWithEmail ann@example.com [abc]",
                                     "signInWithEmail ann@example.com [ secret12 ]"}));
  EXPECT_FALSE(screen->busy());
  EXPECT_EQ(screen->formMessage(), std::nullopt);
}

TEST_F(AuthScreenTest, AConfirmedSignInRecordsOnboardingWithTheDisplayNameAnUnconfirmedOneDoesNot) {
  open(AuthMode::signIn);
  // The last argument is what differs between the two halves: false stands for an unconfirmed
  // address, true for a confirmed one. The second press needs no new fill, since the fields keep
  // their text after a sign-in.
  auth.signedInUser = testing::FakeAuthService::makeUser("user-1", kEmail, false, false);
  fill(kEmail, "secret123");
  pressSubmit();
  EXPECT_FALSE(prefs->hasCompletedOnboarding());

  auth.signedInUser = testing::FakeAuthService::makeUser("user-1", kEmail, false, true);
  auth.name = "Ann";
  pressSubmit();
  EXPECT_TRUE(prefs->hasCompletedOnboarding());
  EXPECT_EQ(prefs->accountState(), AccountState::authFree);
  EXPECT_EQ(prefs->userName(), "Ann");
  EXPECT_FALSE(screen->busy());
}

TEST_F(AuthScreenTest, SignUpTakesTheRoadItsAddressCalls) {
  // Awaiting verification on the server: to the pending page, nothing created.
  open(AuthMode::signUp);
  auth.pendingOnServer = true;
  fill(kEmail, "secret123", "  Ann Lee ");
  pressSubmit();
  EXPECT_EQ(auth.calls, (QStringList{"emailPendingVerification ann@example.com",
                                     "markPendingVerification ann@example.com"}));
  EXPECT_EQ(wentTo, QStringList{"/recover"});

  // This guest's own upgrade to the same address already waits: straight to verification.
  auth.calls.clear();
  wentTo.clear();
  auth.pendingOnServer = false;
  // The typed address now equals the one this guest is already changing to. The same two calls are
  // made as before, but the page goes to /verify instead of /recover, and again no upgrade is
  // sent.
  auth.user->newEmail = kEmail;
  pressSubmit();
  EXPECT_EQ(auth.calls, (QStringList{"emailPendingVerification ann@example.com",
                                     "markPendingVerification ann@example.com"}));
  EXPECT_EQ(wentTo, QStringList{"/verify"});

  // A plain upgrade: the name trimmed, an empty one sent as none.
  auth.calls.clear();
  wentTo.clear();
  // Without clearing this, the next press would take the previous road again and never reach the
  // upgrade.
  auth.user->newEmail.clear();
  pressSubmit();
  fill(kEmail, "secret123", "   ");
  pressSubmit();
  EXPECT_EQ(auth.calls,
            (QStringList{"emailPendingVerification ann@example.com",
                         "upgradeAnonymousAccount ann@example.com [secret123] Ann Lee",
                         "emailPendingVerification ann@example.com",
                         "upgradeAnonymousAccount ann@example.com [secret123] <none>"}));
  EXPECT_EQ(wentTo, (QStringList{"/verify", "/verify"}));
  EXPECT_FALSE(screen->busy());
}

TEST_F(AuthScreenTest, AnEmptyIdentityListMeansAlreadyRegisteredOnlyWhenNoGuestSignedUp) {
  AuthUser registered = testing::FakeAuthService::makeUser("user-9", kEmail, false, false);
  auth.answer.user = registered;  // identities present and empty

  // A guest's upgrade keeps its user without identities: that is no refusal.
  open(AuthMode::signUp);
  fill(kEmail, "secret123");
  pressSubmit();
  EXPECT_EQ(wentTo, QStringList{"/verify"});

  wentTo.clear();
  // With no guest signed in, the same answer means the opposite: an empty identity list is the
  // server's way of saying that the address is taken. The page stays and shows the message.
  auth.givenNobody();
  pressSubmit();
  EXPECT_TRUE(wentTo.isEmpty());
  EXPECT_EQ(text("auth_form_message"), kAlreadyRegistered);
  EXPECT_FALSE(screen->busy());

  // One identity is enough to make the answer a new account, so the page moves on to /verify.
  registered.identities = {{"id-1", "email"}};
  auth.answer.user = registered;
  pressSubmit();
  EXPECT_EQ(wentTo, QStringList{"/verify"});
}

TEST_F(AuthScreenTest, RefusalsBecomeTheTablesFormMessageInAnyLetterCase) {
  // Matching ignores letter case and looks for parts of the server's text. "Less than a minute
  // ago" guards the password rule: "less than" counts only when the message also speaks of a
  // password, so this row falls through to the general text.
  const std::pair<QString, QString> rows[] = {
      {"Invalid LOGIN credentials", "Invalid email or password."},
      {"invalid Credentials", "Invalid email or password."},
      {"Email Not Confirmed", "Please verify your email first. Check your inbox."},
      {"User already registered", kAlreadyRegistered},
      {"A user with this email address has already been registered", kAlreadyRegistered},
      {"EMAIL_EXISTS", kAlreadyRegistered},
      {"This Email Address Is Already in use", kAlreadyRegistered},
      {"email address already taken", kAlreadyRegistered},
      {"Password should be at least 8 characters", "Password must be at least 8 characters."},
      {"PASSWORD MUST contain a digit", "Password must be at least 8 characters."},
      {"Password is less than the minimum", "Password must be at least 8 characters."},
      {"Unable to validate email address: invalid format", "Enter a valid email address."},
      {"Invalid Email", "Enter a valid email address."},
      {"Less than a minute ago", "Something went wrong. Please try again."},
      {"Database error saving new user", "Something went wrong. Please try again."},
  };
  open(AuthMode::signIn);
  fill(kEmail, "secret123");
  for (const auto& [message, shownText] : rows) {
    SCOPED_TRACE(message.toStdString());
    failNextWith(AuthError(message, 400));
    pressSubmit();
    EXPECT_EQ(text("auth_form_message"), shownText);
    // The table is also asked directly, so a wrong row can be told apart from a page that shows
    // the wrong text.
    EXPECT_EQ(authErrorMessage(message), shownText);
    EXPECT_FALSE(screen->busy());
  }
  // An exception that is not an AuthError carries no answer from the server and is reported as a
  // network problem, whatever its own text says.
  failNextWith(std::runtime_error("connection reset"));
  pressSubmit();
  EXPECT_EQ(text("auth_form_message"), "Network error. Check your connection.");
  EXPECT_FALSE(shown("resend_link"));
}

TEST_F(AuthScreenTest, AnUnconfirmedEmailOffersTheResendLinkUntilTheModeIsSwitched) {
  open(AuthMode::signIn);
  fill(kEmail, "secret123");
  failNextWith(AuthError("EMAIL NOT CONFIRMED", 400));
  pressSubmit();
  EXPECT_TRUE(screen->needsVerification());
  EXPECT_TRUE(shown("resend_link"));

  // The link belongs to the latest refusal only: a different one takes it away again.
  failNextWith(AuthError("Invalid login credentials", 400));
  pressSubmit();
  EXPECT_FALSE(shown("resend_link"));

  // Brought back on purpose, so that the mode switch below has a link, a message and a flag to
  // clear.
  failNextWith(AuthError("Email not confirmed", 400));
  pressSubmit();
  ASSERT_TRUE(shown("resend_link"));
  tapKey(screen, "mode_toggle_link");
  EXPECT_FALSE(shown("resend_link"));
  EXPECT_FALSE(shown("auth_form_message"));
  EXPECT_FALSE(screen->needsVerification());
  EXPECT_EQ(screen->formMessage(), std::nullopt);
}

TEST_F(AuthScreenTest, ResendTellsEachOutcomeInItsToast) {
  open(AuthMode::signIn);
  fill(" ann@example.com ", "secret123");
  failNextWith(AuthError("Email not confirmed", 400));
  pressSubmit();
  ASSERT_TRUE(shown("resend_link"));

  struct Case {
    std::exception_ptr failure;
    QString toast;
    KToastType kind;
  };
  // A null failure lets the resend succeed. The cooldown of 42 seconds appears in its text, while
  // the one created with true gets a fixed sentence in which its 60 does not appear. Any other
  // exception gives the error toast.
  const Case cases[] = {
      {nullptr, "Verification email sent.", KToastType::success},
      {std::make_exception_ptr(ResendCooldownException(42, false)),
       "Please wait 42s before resending.", KToastType::info},
      {std::make_exception_ptr(ResendCooldownException(60, true)),
       "Email already sent — check your inbox (including spam).", KToastType::info},
      {std::make_exception_ptr(std::runtime_error("offline")), "Failed to resend. Try again.",
       KToastType::error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast.toStdString());
    auth.emailFailure = c.failure;
    tapKey(screen, "resend_link");
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_TRUE(toastIs(c.kind));
    // The field still holds blanks around the address, so this also shows that the resend trims
    // it.
    EXPECT_EQ(auth.calls.last(), "resendVerificationEmail ann@example.com");
  }
  // The link stays for the next try.
  EXPECT_TRUE(shown("resend_link"));
}

TEST_F(AuthScreenTest, ASecondPressWhileBusyDoesNothingAndALeftPageIsNotTouched) {
  Completion<void> gate;
  // The fake's request stays open until the gate completes, which gives the test time to look at
  // the busy page. The fake holds only a pointer to it.
  auth.gate = &gate;
  open(AuthMode::signIn);
  fill(kEmail, "secret123");
  pressSubmit();
  EXPECT_TRUE(screen->busy());
  EXPECT_EQ(screen->card()->submitButton()->button()->label(), "Signing in…");
  pressSubmit();
  // Calling submit() past the button shows that the guard sits in the page itself. One recorded
  // call means that both extra attempts were dropped.
  screen->submit();
  EXPECT_EQ(auth.calls.size(), 1);
  gate.complete();
  flushEvents();
  EXPECT_FALSE(screen->busy());
  EXPECT_EQ(screen->card()->submitButton()->button()->label(), "Sign in");

  // The page goes while the sign-up waits for the server: nothing navigates afterwards.
  Completion<void> second;
  auth.gate = &second;
  open(AuthMode::signUp);
  fill(kEmail, "secret123");
  pressSubmit();
  EXPECT_EQ(screen->card()->submitButton()->button()->label(), "Creating account…");
  window->setPage(new QWidget);
  flushEvents();
  ASSERT_TRUE(screen.isNull());
  second.complete();
  flushEvents();
  EXPECT_TRUE(wentTo.isEmpty());
  // The page was removed during the first of the sign-up's two requests. That this is still the
  // last call shows that the upgrade was never sent, besides nothing having navigated.
  EXPECT_EQ(auth.calls.last(), "emailPendingVerification ann@example.com");
}

TEST_F(AuthScreenTest, BackPopsWhenItCanElseGoesToTheLandingPageAndTheLogoLeadsThere) {
  open(AuthMode::signIn);
  tapKey(screen, "auth_back");
  EXPECT_EQ(wentTo, QStringList{"/"});
  canPop = true;
  tapKey(screen, "auth_back");
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(wentTo, QStringList{"/"});
  // canPop is still true here, yet the logo goes to the landing page and pops stays untouched:
  // only the back button cares about the history.
  tapKey(screen, "shell_logo");
  EXPECT_EQ(wentTo, (QStringList{"/", "/"}));
}

TEST_F(AuthScreenTest, EnterInAFieldNeverSubmits) {
  open(AuthMode::signIn);
  // Valid input matters: with empty fields a submission would be stopped by the checks, and the
  // empty call list would prove nothing. Return and the keypad's Enter are separate keys in Qt, so
  // both are pressed.
  fill(kEmail, "secret123");
  field("password_field")->input()->setFocus();
  testing::pressKey(Qt::Key_Return);
  testing::pressKey(Qt::Key_Enter);
  flushEvents();
  EXPECT_TRUE(auth.calls.isEmpty());
}

TEST_F(AuthScreenTest, TheResetDialogStartsWithTheTrimmedEmailAndChecksItBeforeSending) {
  open(AuthMode::signIn);
  tapKey(screen, "forgot_password_link");
  ASSERT_NE(modal(), nullptr);
  EXPECT_EQ(modal()->emailField()->text(), "");
  tapKey(modal(), "reset_send");  // empty: nothing, no message
  EXPECT_EQ(modal()->emailField()->message(), std::nullopt);
  tapKey(modal(), "reset_cancel");
  EXPECT_FALSE(window->overlays()->modalOpen());

  field("email_field")->setText("  a@b ");
  // The dialog copies the address when it opens, so it has to be closed and opened again to pick
  // up the new text.
  tapKey(screen, "forgot_password_link");
  ASSERT_NE(modal(), nullptr);
  EXPECT_EQ(modal()->emailField()->text(), "a@b");
  tapKey(modal(), "reset_send");
  EXPECT_EQ(modal()->emailField()->message(), "Enter a valid email address.");
  EXPECT_TRUE(auth.calls.isEmpty());
  EXPECT_EQ(window->overlays()->toast(), nullptr);
}

TEST_F(AuthScreenTest, TheResetDialogNeverTellsWhetherAnAccountExistsButKeepsAFailedRequest) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    std::optional<QString> errorToast;  // none: the neutral toast and closed
  };
  const QString network = kResetNetworkMessage;
  const QString tooMany = kResetRateLimitMessage;
  // A refusal such as "User not found" must look exactly like success, or the dialog would reveal
  // which addresses have accounts. Rate limits may be told, and are recognised by status 429, by
  // the error code or by the message text. A lost connection gets its own message.
  const Case cases[] = {
      {"sent", nullptr, {}},
      {"refused", std::make_exception_ptr(AuthError("User not found", 400)), {}},
      {"no answer", std::make_exception_ptr(AuthRetryableFetchError("timed out", 504)), network},
      {"other failure", std::make_exception_ptr(NetworkError("host unreachable")), network},
      {"429", std::make_exception_ptr(AuthError("slow down", 429)), tooMany},
      {"rate code",
       std::make_exception_ptr(AuthError("Too many", 400, "over_email_send_rate_limit")), tooMany},
      {"rate text", std::make_exception_ptr(AuthError("Email Rate Limit exceeded", 400)), tooMany},
  };
  open(AuthMode::signIn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the toast of the previous row, which could otherwise satisfy the checks of this one.
    window->overlays()->hideToast();
    Completion<void> gate;
    auth.gate = &gate;
    auth.emailFailure = c.failure;
    field("email_field")->setText(kEmail);
    tapKey(screen, "forgot_password_link");
    ASSERT_NE(modal(), nullptr);
    tapKey(modal(), "reset_send");
    EXPECT_TRUE(modal()->sending());
    EXPECT_EQ(modal()->sendButton()->button()->label(), "Sending…");
    gate.complete();
    flushEvents();
    EXPECT_EQ(auth.calls.last(), "sendPasswordReset ann@example.com");
    if (c.errorToast) {
      EXPECT_EQ(toastText(), *c.errorToast);
      EXPECT_TRUE(toastIs(KToastType::error));
      ASSERT_NE(modal(), nullptr);
      EXPECT_TRUE(window->overlays()->modalOpen());
      EXPECT_FALSE(modal()->sending());
      // After an error the dialog stays open for another try, so it is closed by hand before the
      // next row opens its own.
      tapKey(modal(), "reset_cancel");
    } else {
      EXPECT_EQ(toastText(), "If an account exists with that email, a reset link has been sent.");
      EXPECT_TRUE(toastIs(KToastType::info));
      EXPECT_FALSE(window->overlays()->modalOpen());
      // The toast is still there at 3999 on the fake clock and gone at 4000, which pins its
      // lifetime to the exact tick.
      timers.advance(3999);
      EXPECT_NE(window->overlays()->toast(), nullptr);
      timers.advance(1);
      EXPECT_EQ(window->overlays()->toast(), nullptr);
    }
    // The gate is local to this round, so the fake must let go of it before the loop body ends.
    auth.gate = nullptr;
    flushEvents();
  }
}

TEST_F(AuthScreenTest, EachPressClearsTheLastPressMessagesBeforeItsOwnOutcome) {
  struct Case {
    AuthMode mode;
    QString firstPassword;  // refused here, with `stale`
    QString stale;
  };
  const Case cases[] = {
      {AuthMode::signIn, "", "Please fill in all fields."},
      {AuthMode::signUp, "abc1234", "Password must be at least 8 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stale.toStdString());
    open(c.mode);
    // The first press has to fail in the page's own checks, before any request: the sign-in row
    // leaves both fields empty, the sign-up row gives a valid address with 7 characters of
    // password.
    fill(c.firstPassword.isEmpty() ? QString() : QString(kEmail), c.firstPassword);
    pressSubmit();
    ASSERT_EQ(text("auth_form_message"), c.stale);

    Completion<void> gate;
    auth.gate = &gate;
    fill(kEmail, "secret12345");
    pressSubmit();
    EXPECT_TRUE(screen->busy());
    EXPECT_EQ(text("auth_form_message"), "") << "gone as the request starts";
    // Set while the request is already waiting, so the fake has to look at the failure after the
    // gate opens. Until then the empty message can only come from the press itself.
    failNextWith(AuthError("Invalid login credentials", 400));
    gate.complete();
    flushEvents();
    EXPECT_EQ(text("auth_form_message"), "Invalid email or password.");
    auth.gate = nullptr;
  }

  // The reset dialog drops its address message once a valid address is sent.
  open(AuthMode::signIn);
  Completion<void> gate;
  auth.gate = &gate;
  field("email_field")->setText("a@b");
  tapKey(screen, "forgot_password_link");
  ASSERT_NE(modal(), nullptr);
  tapKey(modal(), "reset_send");
  ASSERT_EQ(modal()->emailField()->message(), "Enter a valid email address.");
  // Correcting the address and sending again must remove the old message while the request is
  // still open, not only once it has been answered.
  modal()->emailField()->setText(kEmail);
  tapKey(modal(), "reset_send");
  EXPECT_TRUE(modal()->sending());
  EXPECT_EQ(modal()->emailField()->message(), std::nullopt);
  gate.complete();
  flushEvents();
  auth.gate = nullptr;
}

TEST_F(AuthScreenTest, WithAnAccountServerTheFormsCarryNoNoteAndTheirButtonsWork) {
  for (const AuthMode mode : {AuthMode::signIn, AuthMode::signUp}) {
    open(mode);
    EXPECT_FALSE(shown("no_account_server"));
    EXPECT_TRUE(screen->card()->submitButton()->button()->isEnabled());
  }
  // The loop ends on the sign-up form, which has no link to the reset dialog, so the page is
  // switched to sign-in first.
  tapKey(screen, "mode_toggle_link");
  tapKey(screen, "forgot_password_link");
  ASSERT_NE(modal(), nullptr);
  EXPECT_EQ(findByKey(modal(), "no_account_server"), nullptr);
  EXPECT_TRUE(modal()->sendButton()->button()->isEnabled());
}

TEST_F(AuthScreenTest, WithoutAnAccountServerTheFormsSaySoFromTheStartAndSendNothing) {
  // Set before the pages are opened, because the note and the disabled button are expected from
  // the start.
  auth.backendConfigured = false;
  const QString why = kNoAccountServerMessage;
  for (const AuthMode mode : {AuthMode::signIn, AuthMode::signUp}) {
    SCOPED_TRACE(toString(mode).toStdString());
    open(mode);
    EXPECT_EQ(text("no_account_server"), why);
    auto* note = findByKey(screen, "no_account_server");
    EXPECT_LT(note->mapTo(screen, QPoint()).y(), field("email_field")->mapTo(screen, QPoint()).y())
        << "above the form";
    EXPECT_FALSE(screen->card()->submitButton()->button()->isEnabled());

    // Neither an empty nor a filled form does anything: no check, no message, no toast.
    pressSubmit();
    fill(kEmail, "secret12345", "Ann Lee");
    pressSubmit();
    // The disabled button already stops the two presses above. This call goes round it and shows
    // that submit() itself also refuses to work without a server.
    screen->submit();
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(screen->formMessage(), std::nullopt);
    EXPECT_EQ(text("auth_form_message"), "");
    EXPECT_EQ(window->overlays()->toast(), nullptr);
  }

  // The way out and the mode link stay usable.
  tapKey(screen, "mode_toggle_link");
  EXPECT_EQ(screen->mode(), AuthMode::signIn);
  EXPECT_EQ(text("no_account_server"), why);
  tapKey(screen, "auth_back");
  EXPECT_EQ(wentTo, QStringList{"/"});

  // The reset dialog says the same above its field; its send is disabled, Cancel is not.
  tapKey(screen, "forgot_password_link");
  ASSERT_NE(modal(), nullptr);
  auto* note = findByKey<QLabel>(modal(), "no_account_server");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), why);
  EXPECT_LT(note->mapTo(modal(), QPoint()).y(),
            modal()->emailField()->mapTo(modal(), QPoint()).y());
  EXPECT_FALSE(modal()->sendButton()->button()->isEnabled());
  tapKey(modal(), "reset_send");
  // Called directly as well, since the disabled button keeps the tap above from reaching it. The
  // address in the dialog is valid, so only the missing server can hold it back.
  modal()->send();
  EXPECT_FALSE(modal()->sending());
  EXPECT_EQ(modal()->emailField()->message(), std::nullopt);
  EXPECT_EQ(window->overlays()->toast(), nullptr);
  tapKey(modal(), "reset_cancel");
  EXPECT_FALSE(window->overlays()->modalOpen());

  // Nor does the resend link send anything.
  screen->resendVerification();
  EXPECT_TRUE(auth.calls.isEmpty());
}

// Only a picture that comes back empty fails here; how the pages look is left to whoever opens the
// files. The suffix keeps the two zooms apart, as in auth_sign_in_100 and auth_sign_in_125.
TEST_F(AuthScreenTest, Screenshots) {
  for (const double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window->setZoom(zoom);
    open(AuthMode::signIn);
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_sign_in_" + suffix).isEmpty());
    fill(kEmail, "secret123");
    failNextWith(AuthError("Email not confirmed", 400));
    pressSubmit();
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_sign_in_error_" + suffix).isEmpty());
    tapKey(screen, "forgot_password_link");
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_reset_dialog_" + suffix).isEmpty());
    tapKey(modal(), "reset_cancel");
    open(AuthMode::signUp);
    // The malformed address is deliberate: the sign-up picture then shows a message at the field,
    // while the sign-in error shows one above the form.
    fill("a@b", "secret123", "Ann Lee");
    pressSubmit();
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_sign_up_" + suffix).isEmpty());
    auth.backendConfigured = false;
    open(AuthMode::signIn);
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_no_server_" + suffix).isEmpty());
    tapKey(screen, "forgot_password_link");
    EXPECT_FALSE(testing::grabToPng(window.get(), "auth_reset_no_server_" + suffix).isEmpty());
    tapKey(modal(), "reset_cancel");
    // Restored for the second zoom, whose first pictures again need a page with a working form.
    auth.backendConfigured = true;
  }
}

}  // namespace
}  // namespace korvane
