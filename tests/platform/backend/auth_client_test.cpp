/*
 * Runs the auth client, and the REST client that sends its token, against a fake backend on the
 * loopback interface. Most tests share a fixture: the fake records each request and can be told to
 * fail, drop or redirect the next one, the secret store shows what was persisted, and a listener
 * collects the auth events. Time is simulated, so expiry and refresh are reached by advancing a
 * clock or timers instead of waiting. Restarting the client on the same store shows what survives
 * from one run to the next.
 */
#include "platform/backend/auth_client.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <vector>

#include "core/error_hooks.h"
#include "core/log.h"
#include "platform/backend/backend_client.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/memory_secret_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeJson;
using testing::LoopbackBackend;
using testing::MemorySecretStore;
using testing::RecordedRequest;
using testing::runSync;

constexpr int kLimitMs = 5000;
constexpr std::int64_t kHourMs = 3'600'000;
const QString kRedirect = QStringLiteral("app.korvan.simulator://login-callback");
// Taken from the client's own constants, so the tests look under the very keys it writes.
const QString kSessionKey = QString::fromLatin1(AuthClient::kSessionKey);
const QString kVerifierKey = QString::fromLatin1(AuthClient::kCodeVerifierKey);

FakeJson bodyOf(const RecordedRequest& request) {
  // With exceptions switched off, a body that is not JSON gives a discarded value, and the
  // mismatch shows up in the caller's expectation instead of as a parse exception.
  return FakeJson::parse(request.body.toStdString(), nullptr, false);
}

std::string str(const QString& text) { return text.toStdString(); }

class AuthClientTest : public ::testing::Test {
 protected:
  void SetUp() override { listen(); }

  void listen() {
    // A new subscriber is told the current state at once, which is why a fresh fixture's event
    // list begins with InitialSession.
    subscription = auth().onAuthStateChange([this](const AuthState& state) {
      events.push_back(state.event);
      // Keeps both tokens of each state seen, so that the log test can later search for them.
      // restart() clears the events but not this list.
      if (state.session) seenTokens << state.session->accessToken << state.session->refreshToken;
    });
  }

  // The application closes and starts again with the same keyring.
  void restart(std::optional<AuthClientOptions> options = std::nullopt) {
    // The old subscription ends before the list is cleared, so the old client can add nothing to
    // the new run's events. Listening again has to come after the restart, because it subscribes
    // to the client the backend holds at that moment.
    subscription.reset();
    events.clear();
    backend.restart(options);
    listen();
  }

  // Looked up on each call, so tests go on with the backend's current client after restart().
  AuthClient& auth() { return *backend.auth; }
  BackendClient& rest() { return *backend.rest; }
  testing::FakeBackend& fake() { return backend.fake; }
  // Needs at least one recorded request; constLast() must not be called on an empty list.
  const RecordedRequest& lastRequest() { return fake().requests().constLast(); }

  // Takes the path without its "/auth/v1" prefix. An empty grant counts requests of any grant
  // type; otherwise the grant_type parameter must match, which separates refreshes from password
  // sign-ins on "/token".
  int requestsTo(const QString& path, const QString& grant = {}) {
    int count = 0;
    for (const RecordedRequest& request : fake().requests()) {
      if (request.path == QStringLiteral("/auth/v1") + path &&
          (grant.isEmpty() || request.param(QStringLiteral("grant_type")) == grant)) {
        ++count;
      }
    }
    return count;
  }

  AuthSession givenGuest() {
    const AuthResponse response = runSync(auth().signInAnonymously());
    // A guest sign-up is expected to answer with a session at once, so the optional is
    // dereferenced without a check.
    return *response.session;
  }

  AuthSession givenEmailUser(const QString& email = QStringLiteral("ada@example.org")) {
    fake().addEmailUser(email, QStringLiteral("correct horse"));
    return *runSync(auth().signInWithPassword(email, QStringLiteral("correct horse"))).session;
  }

  void waitForRefreshToSettle() {
    // A refresh started by a timer gives the test no task to run to its end, so its flag is
    // polled. This returns at once when none is running, which also suits tests that expect no
    // refresh.
    EXPECT_TRUE(testing::waitUntil([this] { return !auth().isRefreshing(); }));
  }

  // Background refresh is off by default, so a refresh happens only when a test asks for it or a
  // request needs it. The timer tests restart with it on.
  testing::LoopbackAuth backend{{.autoRefresh = false}, kLimitMs};
  // Bound to a member of backend, so it has to be declared after it: members are initialised in
  // order of declaration.
  MemorySecretStore& secrets = backend.secrets;
  std::vector<AuthEvent> events;
  QStringList seenTokens;
  // Declared last and therefore destroyed first, while the lists its callback writes to still
  // exist.
  Subscription subscription;
};

// ---- What each call sends and reads back

TEST_F(AuthClientTest, AGuestSignUpSendsTheKeyAndKeepsTheSession) {
  const AuthSession session = givenGuest();

  EXPECT_EQ(lastRequest().method, "POST");
  EXPECT_EQ(lastRequest().path, "/auth/v1/signup");
  EXPECT_EQ(lastRequest().header("apikey"), testing::FakeBackend::kPublishableKey);
  // Nobody is signed in yet, so the publishable key also stands in as the bearer token.
  EXPECT_EQ(lastRequest().header("authorization"),
            QByteArray("Bearer ") + testing::FakeBackend::kPublishableKey);
  EXPECT_EQ(bodyOf(lastRequest()), FakeJson::parse(R"({"data":{}})"));
  EXPECT_TRUE(session.user.isAnonymous);
  EXPECT_TRUE(session.user.email.isEmpty());
  // The expiry is counted from the simulated clock, which makes an exact comparison possible.
  EXPECT_EQ(session.expiresAtMs, backend.clock.nowMs() + kHourMs);
  EXPECT_EQ(events, (std::vector{AuthEvent::InitialSession, AuthEvent::SignedIn}));
  EXPECT_EQ(auth().currentSession()->userId, session.user.id);
  EXPECT_TRUE(secrets.contains(kSessionKey));

  // The REST client sends the session's token.
  runSync(rest().from("profiles").select());
  // From now on the bearer is the session's access token in place of the key.
  EXPECT_EQ(lastRequest().header("authorization"), "Bearer " + session.accessToken.toUtf8());
}

TEST_F(AuthClientTest, AnEmailSignUpSendsPasswordMetadataRedirectAndChallenge) {
  SignUpOptions options{QStringLiteral("ada+sim@example.org"), QStringLiteral("s3cret-pass"),
                        FakeJson{{"display_name", "Ada"}}, kRedirect};
  const AuthResponse response = runSync(auth().signUp(options));

  EXPECT_EQ(lastRequest().path, "/auth/v1/signup");
  EXPECT_EQ(lastRequest().param("redirect_to"), kRedirect);
  const FakeJson body = bodyOf(lastRequest());
  EXPECT_EQ(body["email"], "ada+sim@example.org");
  EXPECT_EQ(body["password"], "s3cret-pass");
  EXPECT_EQ(body["data"], FakeJson({{"display_name", "Ada"}}));
  EXPECT_EQ(body["code_challenge_method"], "s256");
  // The challenge sent must derive from the verifier kept in the store, or the code from the
  // confirmation link could not be exchanged later.
  EXPECT_EQ(QString::fromStdString(body["code_challenge"]),
            codeChallengeFor(secrets.value(kVerifierKey)));
  // Waiting for confirmation: a user, no session, nobody signed in.
  EXPECT_FALSE(response.session);
  ASSERT_TRUE(response.user);
  EXPECT_EQ(response.user->email, "ada+sim@example.org");
  EXPECT_FALSE(response.user->emailConfirmedAt);
  EXPECT_FALSE(response.user->identities.isEmpty());
  EXPECT_EQ(response.user->userMetadata["display_name"], "Ada");
  EXPECT_FALSE(auth().session());
  EXPECT_EQ(fake().sentEmails().constLast().redirectTo, kRedirect);

  // Without metadata none is sent; a registered address answers a user without identities.
  fake().addEmailUser(QStringLiteral("known@example.org"), QStringLiteral("whatever1"));
  const AuthResponse known =
      runSync(auth().signUp({QStringLiteral("known@example.org"), QStringLiteral("another-1")}));
  EXPECT_FALSE(bodyOf(lastRequest()).contains("data"));
  EXPECT_FALSE(lastRequest().hasParam("redirect_to"));
  // No exception marks this case, so the empty identity list is how a caller can tell that the
  // address was already registered.
  EXPECT_TRUE(known.user->identities.isEmpty());
}

TEST_F(AuthClientTest, APasswordGrantSignsInOrFailsWithTheServicesStatusAndCode) {
  fake().addEmailUser(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
  try {
    runSync(auth().signInWithPassword(QStringLiteral("ada@example.org"), QStringLiteral("wrong")));
    // Caught by hand instead of with EXPECT_THROW, because the status, code and message of the
    // error are checked too.
    FAIL() << "a wrong password signed in";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.status(), 400);
    EXPECT_EQ(error.code(), "invalid_credentials");
    EXPECT_EQ(error.message(), "Invalid login credentials");
  }
  EXPECT_EQ(lastRequest().param("grant_type"), "password");
  EXPECT_EQ(bodyOf(lastRequest()),
            FakeJson::parse(R"({"email":"ada@example.org","password":"wrong"})"));

  const AuthResponse response = runSync(auth().signInWithPassword(QStringLiteral("ada@example.org"),
                                                                  QStringLiteral("correct horse")));
  ASSERT_TRUE(response.session);
  EXPECT_FALSE(response.user->isAnonymous);
  EXPECT_TRUE(response.user->emailConfirmedAt);
  EXPECT_EQ(events.back(), AuthEvent::SignedIn);
}

TEST_F(AuthClientTest, AnswersAreSortedIntoAuthErrorsAndRetryableFailures) {
  struct Case {
    const char* name;
    int status;  // 0: the connection is cut
    QByteArray body;
    bool retryable;
    int wantStatus;
    QString wantCode;
    QString wantMessage;
  };
  // The code and message come from whichever error form the body has; without one, the HTTP reason
  // phrase becomes the message, as for the HTML page. Statuses 502, 503 and 504 and a cut
  // connection count as retryable, while a plain 500 does not.
  const std::vector<Case> cases = {
      {"current form", 401, R"({"code":401,"error_code":"bad_jwt","msg":"invalid JWT"})", false,
       401, "bad_jwt", "invalid JWT"},
      {"older form", 400, R"({"error":"invalid_grant","error_description":"Bad grant"})", false,
       400, "invalid_grant", "Bad grant"},
      {"no error object", 500, "<html>oops</html>", false, 500, "", "Internal Server Error"},
      {"bad gateway", 502, "", true, 502, "", "Bad Gateway"},
      {"unavailable", 503, R"({"msg":"down"})", true, 503, "", "down"},
      {"gateway timeout", 504, "", true, 504, "", ""},
      {"cut connection", 0, "", true, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.status == 0) {
      fake().dropNext();
    } else {
      fake().failNext(c.status, c.body);
    }
    try {
      runSync(auth().signInWithPassword(QStringLiteral("a@example.org"), QStringLiteral("pw")));
      // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no failure";
    } catch (const AuthRetryableFetchError& error) {
      EXPECT_TRUE(c.retryable);
      // Code and message are not compared for retryable failures, so the texts in those rows of
      // the table have no effect.
      EXPECT_EQ(error.status(), c.wantStatus);
    } catch (const AuthError& error) {
      EXPECT_FALSE(c.retryable);
      EXPECT_EQ(error.status(), c.wantStatus);
      EXPECT_EQ(error.code(), c.wantCode);
      EXPECT_EQ(error.message(), c.wantMessage);
    }
  }
}

TEST_F(AuthClientTest, CallsThatNeedASessionFailWithoutOne) {
  EXPECT_THROW(runSync(auth().getUser()), AuthSessionMissing);
  EXPECT_THROW(runSync(auth().updateUser({.password = QStringLiteral("abcdefgh")})),
               AuthSessionMissing);
  EXPECT_THROW(runSync(auth().refreshSession()), AuthSessionMissing);
  // The missing session is noticed before anything is sent.
  EXPECT_TRUE(fake().requests().isEmpty());
}

TEST_F(AuthClientTest, TheUserIsReadAndUpdatedWithTheAccessToken) {
  const AuthSession session = givenGuest();
  const auto user = runSync(auth().getUser());
  EXPECT_EQ(lastRequest().method, "GET");
  EXPECT_EQ(lastRequest().path, "/auth/v1/user");
  // The user endpoint identifies the caller by the access token; the key alone would not say whose
  // user is meant.
  EXPECT_EQ(lastRequest().header("authorization"), "Bearer " + session.accessToken.toUtf8());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id, session.user.id);

  // A guest upgrade: new address, password and name; the guest keeps its id until confirmed.
  const AuthUser updated = runSync(
      auth().updateUser({QStringLiteral("grace@example.org"), QStringLiteral("new-password"),
                         FakeJson{{"display_name", "Grace"}}},
                        kRedirect));
  EXPECT_EQ(lastRequest().method, "PUT");
  EXPECT_EQ(lastRequest().param("redirect_to"), kRedirect);
  const FakeJson body = bodyOf(lastRequest());
  EXPECT_EQ(body["email"], "grace@example.org");
  EXPECT_EQ(body["password"], "new-password");
  EXPECT_EQ(body["data"], FakeJson({{"display_name", "Grace"}}));
  // Changing the address also leads to an e-mailed link, so this call keeps a verifier just as a
  // sign-up does.
  EXPECT_EQ(QString::fromStdString(body["code_challenge"]),
            codeChallengeFor(secrets.value(kVerifierKey)));
  EXPECT_EQ(updated.id, session.user.id);
  // The address waits in newEmail, and the user stays anonymous until the link is opened.
  EXPECT_EQ(updated.newEmail, "grace@example.org");
  EXPECT_TRUE(updated.isAnonymous);
  // The answer also replaces the user inside the client's own session, not just the value returned
  // to the caller.
  EXPECT_EQ(auth().user()->newEmail, "grace@example.org");
  EXPECT_EQ(events.back(), AuthEvent::UserUpdated);

  // The confirmation link makes the guest an e-mail user under the same id.
  const QString code = fake().mintLinkCode(QStringLiteral("grace@example.org"));
  // Works because updateUser() above left its verifier in the store; the exchange sends it
  // together with the code.
  runSync(auth().getSessionFromUrl(QUrl(kRedirect + "?code=" + code)));
  EXPECT_EQ(auth().user()->id, session.user.id);
  EXPECT_FALSE(auth().user()->isAnonymous);
  EXPECT_EQ(auth().user()->email, "grace@example.org");
}

TEST_F(AuthClientTest, SignOutEndsThisDevicesSessionOnly) {
  const AuthSession session = givenGuest();
  runSync(auth().recoverPassword(QStringLiteral("x@example.org")));  // leaves a verifier
  runSync(auth().signOut());

  EXPECT_EQ(lastRequest().path, "/auth/v1/logout");
  // The local scope ends this session and leaves the user's sessions on other devices alone.
  EXPECT_EQ(lastRequest().param("scope"), "local");
  EXPECT_EQ(lastRequest().header("authorization"), "Bearer " + session.accessToken.toUtf8());
  EXPECT_FALSE(auth().session());
  EXPECT_EQ(events.back(), AuthEvent::SignedOut);
  // An empty store means that the verifier left by the recovery request is gone as well as the
  // session.
  EXPECT_TRUE(secrets.values().isEmpty());
  // The service has ended it: its refresh token no longer works.
  EXPECT_THROW(runSync(auth().setSessionFromRefreshToken(session.refreshToken)), AuthError);
}

TEST_F(AuthClientTest, SignOutOfASessionTheServiceForgotSucceedsAndADroppedOneKeepsIt) {
  givenGuest();
  fake().dropNext();
  // Without an answer it is unknown whether the service ended the session, so it is kept and
  // signing out can be tried again.
  EXPECT_THROW(runSync(auth().signOut()), AuthRetryableFetchError);
  EXPECT_TRUE(auth().session());
  EXPECT_TRUE(secrets.contains(kSessionKey));

  // A session the service no longer knows is already over, so this refusal counts as a successful
  // sign-out.
  fake().failNext(403, R"({"code":403,"error_code":"session_not_found","msg":"gone"})");
  runSync(auth().signOut());
  EXPECT_FALSE(auth().session());
  EXPECT_FALSE(secrets.contains(kSessionKey));
  EXPECT_EQ(events.back(), AuthEvent::SignedOut);
}

TEST_F(AuthClientTest, RecoverAndResendSendTheirEmailsAndTheRateLimitIsAnAuthError) {
  fake().addEmailUser(QStringLiteral("ada@example.org"), QStringLiteral("pw-123456"), false);
  runSync(auth().recoverPassword(QStringLiteral("ada@example.org"), kRedirect));
  EXPECT_EQ(lastRequest().path, "/auth/v1/recover");
  EXPECT_EQ(lastRequest().param("redirect_to"), kRedirect);
  EXPECT_EQ(bodyOf(lastRequest())["email"], "ada@example.org");
  // The suffix marks what the verifier was made for. It is how the later exchange can announce a
  // password recovery instead of an ordinary sign-in.
  EXPECT_TRUE(secrets.value(kVerifierKey).endsWith("/PASSWORD_RECOVERY"));

  runSync(auth().resendSignUpConfirmation(QStringLiteral("ada@example.org"), kRedirect));
  EXPECT_EQ(lastRequest().path, "/auth/v1/resend");
  // Comparing the whole body also shows that a resend carries no code challenge.
  EXPECT_EQ(bodyOf(lastRequest()),
            FakeJson::parse(R"({"type":"signup","email":"ada@example.org"})"));
  // One e-mail from the recovery and one from the resend.
  EXPECT_EQ(fake().sentEmails().size(), 2);

  fake().setResendRateLimited(true);
  try {
    runSync(auth().resendSignUpConfirmation(QStringLiteral("ada@example.org")));
    FAIL() << "the rate limit let the e-mail through";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.status(), 429);
    EXPECT_EQ(error.code(), "over_email_send_rate_limit");
  }
}

// ---- Sign-in links

TEST_F(AuthClientTest, ALinkCodeIsExchangedForASessionAlsoAfterARestart) {
  runSync(auth().signUp(
      {QStringLiteral("ada@example.org"), QStringLiteral("pw-123456"), std::nullopt, kRedirect}));
  // Read now, because a successful exchange removes it from the store.
  const QString verifier = secrets.value(kVerifierKey);
  restart();  // the link arrives in a later run

  const QString code = fake().mintLinkCode(QStringLiteral("ada@example.org"));
  const AuthResponse response =
      runSync(auth().getSessionFromUrl(QUrl(kRedirect + "?code=" + code)));

  EXPECT_EQ(lastRequest().param("grant_type"), "pkce");
  EXPECT_EQ(bodyOf(lastRequest()),
            FakeJson({{"auth_code", str(code)}, {"code_verifier", str(verifier)}}));
  ASSERT_TRUE(response.session);
  EXPECT_TRUE(response.user->emailConfirmedAt);
  EXPECT_EQ(events.back(), AuthEvent::SignedIn);
  EXPECT_FALSE(secrets.contains(kVerifierKey));  // spent

  // The same code again fails, whether the verifier is gone or a new one is kept.
  EXPECT_THROW(runSync(auth().getSessionFromUrl(QUrl(kRedirect + "?code=" + code))), AuthError);
  // Puts a new verifier in the store, so this attempt has one to send and the refusal comes from
  // the service, with its status 404.
  runSync(auth().recoverPassword(QStringLiteral("ada@example.org")));
  try {
    runSync(auth().exchangeCodeForSession(code));
    FAIL() << "a used code was taken again";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.status(), 404);
    EXPECT_EQ(error.code(), "flow_state_not_found");
  }
}

TEST_F(AuthClientTest, ACodeInTheFragmentWorksAndALinkThatGotNoAnswerCanBeOpenedAgain) {
  runSync(auth().signUp({QStringLiteral("ada@example.org"), QStringLiteral("pw-123456")}));
  const QString code = fake().mintLinkCode(QStringLiteral("ada@example.org"));
  // The code stands after "#" here, not in the query, and has to be found there as well.
  const QUrl link(kRedirect + "#code=" + code);

  fake().dropNext();
  EXPECT_THROW(runSync(auth().getSessionFromUrl(link)), AuthRetryableFetchError);
  // A dropped exchange must not spend the verifier, or opening the same link again could not
  // succeed.
  EXPECT_TRUE(secrets.contains(kVerifierKey));
  runSync(auth().getSessionFromUrl(link));
  EXPECT_EQ(auth().user()->email, "ada@example.org");
}

TEST_F(AuthClientTest, ALinkWithAnErrorFailsWithItsCodeAndDescription) {
  // The same error comes once in the query, with "+" for spaces, and once in the fragment, with
  // "%20". Both must decode to the same message.
  const QStringList links = {
      kRedirect +
          "?error=access_denied&error_code=otp_expired&error_description=Email+link+is+"
          "invalid+or+has+expired",
      kRedirect +
          "#error=access_denied&error_code=otp_expired&error_description=Email%20link%20"
          "is%20invalid%20or%20has%20expired",
  };
  for (const QString& link : links) {
    SCOPED_TRACE(link.toStdString());
    try {
      runSync(auth().getSessionFromUrl(QUrl(link)));
      ADD_FAILURE() << "a link with an error signed in";
    } catch (const AuthError& error) {
      // The error was read from the link itself, so there is no HTTP status to report.
      EXPECT_EQ(error.status(), 0);
      EXPECT_EQ(error.code(), "otp_expired");
      EXPECT_EQ(error.message(), "Email link is invalid or has expired");
    }
  }
  // A link with neither a code nor an error is refused too.
  EXPECT_THROW(runSync(auth().getSessionFromUrl(QUrl(kRedirect))), AuthError);
  EXPECT_TRUE(fake().requests().isEmpty());
}

TEST_F(AuthClientTest, ARecoveryLinksExchangeEmitsPasswordRecovery) {
  fake().addEmailUser(QStringLiteral("ada@example.org"), QStringLiteral("pw-123456"));
  runSync(auth().recoverPassword(QStringLiteral("ada@example.org"), kRedirect));
  const QString code = fake().mintLinkCode(QStringLiteral("ada@example.org"));

  runSync(auth().getSessionFromUrl(QUrl(kRedirect + "?code=" + code)));

  EXPECT_EQ(events.back(), AuthEvent::PasswordRecovery);
  // The recovery event replaces SignedIn and does not come in addition to it, so a listener can
  // tell the two apart.
  EXPECT_EQ(std::count(events.begin(), events.end(), AuthEvent::SignedIn), 0);
  EXPECT_EQ(auth().user()->email, "ada@example.org");
}

// ---- Refresh

TEST_F(AuthClientTest, ConcurrentRequestsNearExpiryCauseOneRefresh) {
  const AuthSession first = givenGuest();
  // The timer test below narrows the margin down: no refresh with 120 s left, one with 90 s left.
  // A minute is therefore inside it.
  backend.clock.advanceMs(kHourMs - 60'000);  // a minute left: inside the margin

  // All three calls are created before the first is run to its end, so they meet the same ageing
  // token and have to share one refresh.
  auto a = rest().from("profiles").select();
  auto b = rest().from("projects").select();
  auto c = auth().getUser();
  runSync(std::move(a));
  runSync(std::move(b));
  runSync(std::move(c));

  EXPECT_EQ(requestsTo("/token", "refresh_token"), 1);
  EXPECT_NE(auth().session()->accessToken, first.accessToken);
  EXPECT_EQ(auth().session()->user.id, first.user.id);
  EXPECT_EQ(std::count(events.begin(), events.end(), AuthEvent::TokenRefreshed), 1);
  for (const RecordedRequest& request : fake().requests()) {
    // Picks the three calls out of the recorded requests, leaving aside the sign-up and the
    // refresh. Each must carry the renewed token, which shows that they waited for it.
    if (request.path.startsWith(u"/rest/") || request.path == u"/auth/v1/user") {
      EXPECT_EQ(request.header("authorization"),
                "Bearer " + auth().session()->accessToken.toUtf8());
    }
  }
  // The used refresh token is spent.
  EXPECT_THROW(runSync(auth().setSessionFromRefreshToken(first.refreshToken)), AuthError);
}

TEST_F(AuthClientTest, ARefreshThatMeetsADroppedConnectionKeepsTheSession) {
  const AuthSession session = givenGuest();
  fake().dropNext();
  EXPECT_THROW(runSync(auth().refreshSession()), AuthRetryableFetchError);
  EXPECT_EQ(auth().session()->refreshToken, session.refreshToken);
  EXPECT_TRUE(secrets.contains(kSessionKey));
  // The failed refresh emitted nothing, so the last event is still the one from signing in.
  EXPECT_EQ(events.back(), AuthEvent::SignedIn);

  // Past its expiry and still offline, the token is not sent: the REST call fails as offline.
  backend.clock.advanceMs(kHourMs);
  fake().dropNext();
  const int before = fake().requests().size();
  // The refresh fails inside a REST call here, so the caller sees a NetworkError and not the auth
  // client's retryable type.
  EXPECT_THROW(runSync(rest().from("profiles").select()), NetworkError);
  EXPECT_EQ(fake().requests().size(), before + 1);  // the refresh alone
  EXPECT_EQ(fake().expiredTokenRequests(), 0);
  runSync(rest().from("profiles").select());  // back online: renewed, then sent
  EXPECT_EQ(auth().session()->user.id, session.user.id);
}

// A backend (or whoever answers for it) redirecting to another origin must not receive the
// bearer, the key, a refresh token or a password there.
TEST_F(AuthClientTest, NoCredentialFollowsARedirectToAnotherOrigin) {
  const AuthSession session = givenGuest();
  fake().addEmailUser(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
  // A second server on its own port is a different origin. It would answer any request with
  // success, so its empty request list at the end is what proves that nothing was sent there.
  testing::LoopbackHttpServer elsewhere(backend.timers, [](const RecordedRequest&) {
    return testing::LoopbackHttpServer::Answer{.body = "{}"};
  });
  ASSERT_TRUE(elsewhere.start());
  // Statuses 307 and 308 tell a client to repeat the same method and body, so following one would
  // pass on the password or refresh token itself.
  const auto redirectTo = [&](int status, const char* path) {
    fake().redirectNext(status, elsewhere.url().toUtf8() + path);
  };

  redirectTo(307, "/auth/v1/token?grant_type=refresh_token");
  // A redirect counts as retryable, not as a refusal, so the session is kept.
  EXPECT_THROW(runSync(auth().refreshSession()), AuthRetryableFetchError);
  redirectTo(307, "/auth/v1/token?grant_type=password");
  EXPECT_THROW(runSync(auth().signInWithPassword(QStringLiteral("ada@example.org"),
                                                 QStringLiteral("correct horse"))),
               AuthRetryableFetchError);
  redirectTo(308, "/rest/v1/profiles");
  try {
    runSync(rest().from("profiles").select());
    ADD_FAILURE() << "a redirected request succeeded";
  } catch (const NetworkError& error) {
    EXPECT_TRUE(error.message().contains("redirected to another origin")) << str(error.message());
  }

  EXPECT_TRUE(elsewhere.requests().isEmpty());
  EXPECT_EQ(auth().session()->refreshToken, session.refreshToken);
}

TEST_F(AuthClientTest, ARefusedRefreshTokenSignsOutAndRemovesTheStoredSession) {
  const AuthSession session = givenGuest();
  // With its user deleted, the service refuses the refresh token with a definite answer, unlike a
  // dropped connection.
  fake().deleteUser(session.user.id);
  // The access token has now expired, so the REST call has to refresh before it can be sent.
  backend.clock.advanceMs(kHourMs);

  try {
    runSync(rest().from("profiles").select());
    FAIL() << "a request went out without its session";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.status(), 400);
    EXPECT_EQ(error.code(), "refresh_token_not_found");
    // Met by a caller's request, not the timer: unmarked, so the hooks would report it.
    EXPECT_FALSE(error.raisedByBackgroundRefresh());
  }
  // A definite refusal cannot be cured by trying again, so both the session in memory and the
  // stored one are dropped.
  EXPECT_FALSE(auth().session());
  EXPECT_FALSE(secrets.contains(kSessionKey));
  EXPECT_EQ(events.back(), AuthEvent::SignedOut);
  EXPECT_EQ(fake().expiredTokenRequests(), 0);
}

TEST_F(AuthClientTest, TheTimerRefreshesWhenLessThanTheMarginRemains) {
  restart(AuthClientOptions{.autoRefresh = true});
  givenGuest();
  // This is 3480 s, or 116 checks of 30 s, and none of them may refresh while 120 s or more
  // remain.
  backend.timers.advance(kHourMs - 120'000);  // checks every 30 s; 120 s remain
  waitForRefreshToSettle();
  EXPECT_EQ(requestsTo("/token", "refresh_token"), 0);
  backend.timers.advance(30'000);  // 90 s remain
  waitForRefreshToSettle();
  EXPECT_EQ(requestsTo("/token", "refresh_token"), 1);
  // The new expiry is a full hour from the present time, so it belongs to the renewed token.
  EXPECT_EQ(auth().session()->expiresAtMs, backend.clock.nowMs() + kHourMs);
}

TEST_F(AuthClientTest, ATimerRefreshFailureReachesTheHooksMarkedAsBackgroundWork) {
  QList<bool> marks;
  ErrorHooks::setHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const AuthError& authError) {
      marks << authError.raisedByBackgroundRefresh();
    } catch (...) {
      // Any other exception is recorded as unmarked, so it shows up as a mismatch in the list
      // below.
      marks << false;
    }
  });
  restart(AuthClientOptions{.autoRefresh = true});
  const AuthSession session = givenGuest();
  fake().deleteUser(session.user.id);

  // 3600 - 90 = 3510 s, or 117 checks; the last one finds 90 s left and tries to refresh.
  backend.timers.advance(kHourMs - 90'000);  // the check that finds the token near its end
  waitForRefreshToSettle();
  // The handler refers to a local variable, so it has to be removed before the test ends.
  ErrorHooks::resetForTests();

  // Exactly one entry: the failure is reported once and carries the background mark.
  EXPECT_EQ(marks, (QList<bool>{true}));
  EXPECT_FALSE(auth().session());
}

// ---- Persistence

TEST_F(AuthClientTest, ARestartADayLaterRefreshesBeforeAskingForTheUser) {
  const AuthSession session = givenEmailUser();
  backend.clock.advanceMs(24 * kHourMs);
  // Leaves only the later run's requests, so that they can be checked by position below.
  fake().clearRequests();
  restart();

  EXPECT_EQ(events, (std::vector{AuthEvent::InitialSession}));
  EXPECT_EQ(auth().session()->user.id, session.user.id);  // known offline, before any request
  EXPECT_EQ(auth().session()->user.email, "ada@example.org");
  const auto user = runSync(auth().getUser());

  // Stops the test on a wrong count, since the next lines index into the list.
  ASSERT_EQ(fake().requests().size(), 2);
  EXPECT_EQ(fake().requests()[0].param("grant_type"), "refresh_token");
  EXPECT_EQ(fake().requests()[1].path, "/auth/v1/user");
  EXPECT_EQ(user->id, session.user.id);
  EXPECT_EQ(fake().expiredTokenRequests(), 0);
}

TEST_F(AuthClientTest, OfflineAtStartTheStoredSessionStays) {
  const AuthSession session = givenGuest();
  backend.clock.advanceMs(24 * kHourMs);
  // Set before the restart, so the new client finds an expired token and no network from its very
  // start.
  fake().setOffline(true);
  restart(AuthClientOptions{.autoRefresh = true});
  waitForRefreshToSettle();

  // Being unable to reach the service is not a refusal, so the user stays known.
  EXPECT_EQ(auth().currentSession()->userId, session.user.id);
  EXPECT_TRUE(secrets.contains(kSessionKey));
  EXPECT_EQ(fake().expiredTokenRequests(), 0);
}

TEST_F(AuthClientTest, TheStoredSessionKeepsTheReadFieldsWithinTheCredentialLimit) {
  fake().addEmailUser(QStringLiteral("ada@example.org"), QStringLiteral("pw-123456"));
  runSync(
      auth().signInWithPassword(QStringLiteral("ada@example.org"), QStringLiteral("pw-123456")));
  runSync(auth().updateUser({.metadata = FakeJson{{"display_name", "Ada"}}}));
  // Converted first because the limit is in bytes: a QString's own size counts UTF-16 units, which
  // can be fewer than its UTF-8 bytes.
  EXPECT_LE(secrets.value(kSessionKey).toUtf8().size(), AuthClient::kPersistedSessionLimitBytes);
  restart();
  // After the restart the user can only come from the store, so these fields must have been
  // persisted.
  EXPECT_EQ(auth().user()->userMetadata["display_name"], "Ada");
  EXPECT_TRUE(auth().user()->emailConfirmedAt);
  EXPECT_FALSE(auth().user()->isAnonymous);

  // A name too long for the limit is left out; the session is still remembered.
  runSync(auth().updateUser({.metadata = FakeJson{{"display_name", std::string(3000, 'x')}}}));
  EXPECT_LE(secrets.value(kSessionKey).toUtf8().size(), AuthClient::kPersistedSessionLimitBytes);
  restart();
  // The user is dereferenced next, so a session that was lost must end the test here.
  ASSERT_TRUE(auth().user());
  EXPECT_FALSE(auth().user()->userMetadata.contains("display_name"));
}

TEST(AuthClientWithoutKeyringTest, TheSessionLivesInMemoryOnlyAndOneLineSaysSo) {
  LoopbackBackend backend{kLimitMs};
  // This store is created as unavailable. The fixture's store works, so the clients are built by
  // hand here.
  MemorySecretStore noKeyring(false);
  LogCapture log;
  QString userId;
  {
    // Limited to this block so that the first client is gone before the second one starts, like
    // two separate runs.
    AuthClient auth(backend.fake.config(kLimitMs), noKeyring, backend.clock, backend.timers,
                    {.autoRefresh = false});
    runSync(auth.initialize());
    EXPECT_FALSE(auth.persistsSessions());
    userId = runSync(auth.signInAnonymously()).user->id;
    // A link asked for in this run still works in it.
    runSync(auth.updateUser({.email = QStringLiteral("ada@example.org")}));
    const QString code = backend.fake.mintLinkCode(QStringLiteral("ada@example.org"));
    // The verifier from updateUser() cannot have come from the keyring, so the client must have
    // held it in memory.
    runSync(auth.exchangeCodeForSession(code));
    EXPECT_EQ(auth.user()->id, userId);
  }
  AuthClient later(backend.fake.config(kLimitMs), noKeyring, backend.clock, backend.timers,
                   {.autoRefresh = false});
  runSync(later.initialize());
  // Both clients were given the same store, yet nothing reached the second one.
  EXPECT_FALSE(later.session());
  EXPECT_EQ(log.lines().filter("sign-in will not be remembered").size(), 2);  // once a run
}

// ---- The auth-state stream

TEST_F(AuthClientTest, ANewSubscriberGetsTheLatestStateAtOnce) {
  const AuthSession session = givenGuest();
  std::vector<AuthState> got;
  Subscription late = auth().onAuthStateChange([&](const AuthState& s) { got.push_back(s); });
  // Checked straight after subscribing, with nothing run in between: the first state is delivered
  // during the subscription itself.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event, AuthEvent::SignedIn);
  EXPECT_EQ(got[0].session->user.id, session.user.id);
  runSync(auth().signOut());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].event, AuthEvent::SignedOut);
  EXPECT_FALSE(got[1].session);
}

// ---- Logs

TEST_F(AuthClientTest, LogsOfAFullFlowHoldNoSecret) {
  // Created before the first call so that it captures the log of the whole flow.
  LogCapture log;
  const QString password = QStringLiteral("pw-secret-4711");
  givenGuest();
  runSync(auth().updateUser({QStringLiteral("ada@example.org"), password}, kRedirect));
  // Read while it is still stored; the exchange two lines further on spends it.
  const QString verifier = secrets.value(kVerifierKey);
  const QString code = fake().mintLinkCode(QStringLiteral("ada@example.org"));
  runSync(auth().getSessionFromUrl(QUrl(kRedirect + "?code=" + code)));
  backend.clock.advanceMs(kHourMs);
  // The token has expired, so this refreshes and brings a second pair of tokens into seenTokens.
  runSync(rest().from("profiles").select());  // refresh first
  fake().dropNext();
  EXPECT_THROW(runSync(auth().refreshSession()), AuthRetryableFetchError);
  runSync(auth().signOut());
  // From here on failing calls are included, since error messages could also repeat what was sent.
  EXPECT_THROW(runSync(auth().exchangeCodeForSession(code)), AuthError);
  EXPECT_THROW(runSync(auth().signInWithPassword(QStringLiteral("ada@example.org"),
                                                 QStringLiteral("wrong-pw-0815"))),
               AuthError);
  runSync(auth().signInWithPassword(QStringLiteral("ada@example.org"), password));

  // Without any log lines the search below would pass while checking nothing.
  ASSERT_FALSE(log.lines().isEmpty());
  QStringList secretTexts = seenTokens;
  secretTexts << password << QStringLiteral("wrong-pw-0815") << code << verifier
              << testing::FakeBackend::kPublishableKey;
  for (const QString& secret : secretTexts) {
    // Every line contains the empty string, so an empty entry would be reported as a leak. It
    // would also mean that a value was never captured.
    ASSERT_FALSE(secret.isEmpty());
    for (const QString& line : log.lines()) {
      EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
  }
}

}  // namespace
}  // namespace korvane
