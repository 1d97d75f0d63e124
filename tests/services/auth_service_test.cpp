// The account and session service against the loopback backend and the real auth client, in
// virtual time: guest sessions made once, restored sessions kept or replaced, the return to a
// set-aside guest, sign-in links and the two sign-outs; and the local guest without a backend.
#include "services/auth_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/backend/backend_errors.h"
#include "platform/ini_key_value_store.h"
#include "services/auth_service_fixture.h"

namespace korvane {
namespace {

using testing::AuthServiceTest;
using testing::both;
using testing::done;
using testing::kDayMs;
using testing::kPendingKey;
using testing::kStashKey;
using testing::runSync;
using testing::waitUntil;

// ---- Guest creation

TEST_F(AuthServiceTest, TwoCallersAtOnceMakeOneGuest) {
  // QCoro tasks start running when they are called, so both calls are under way before both()
  // awaits the first. Awaiting them in turn therefore still tests overlapping callers.
  runSync(both(service->ensureAnonymousSession(), service->ensureAnonymousSession()));

  EXPECT_TRUE(service->isAnonymous());
  EXPECT_EQ(requestsTo("/auth/v1/signup"), 1);
  EXPECT_EQ(crashUsers.back(), userId());  // the signed-in event set the reports' user
}

TEST_F(AuthServiceTest, AWaitingCallerTriesAgainWhenTheFirstCreationFails) {
  backend.fake.dropNext();  // the first sign-up never gets its answer

  runSync(both(service->ensureAnonymousSession(), service->ensureAnonymousSession()));

  EXPECT_TRUE(service->isAnonymous());
  // The dropped request is counted too: one lost sign-up plus one from the caller that was waiting
  // makes 2.
  EXPECT_EQ(requestsTo("/auth/v1/signup"), 2);
  EXPECT_TRUE(log.contains("[auth.ensureAnonymousSession] failed (offline?): "));
}

TEST_F(AuthServiceTest, OfflineAtStartFailsQuietlyWithoutUser) {
  backend.fake.setOffline(true);
  // The failure must stay inside the service: an exception here would leave runSync() and fail the
  // test. Callers learn of it only from the missing user.
  runSync(service->ensureAnonymousSession());
  EXPECT_FALSE(service->currentUser());

  backend.fake.setOffline(false);
  // The same service instance succeeds now, so an earlier failure must not be remembered as final.
  runSync(service->ensureAnonymousSession());
  EXPECT_TRUE(service->isAnonymous());
}

// ---- Restored sessions

struct UserCheckCase {
  // Printed by SCOPED_TRACE, so a failed check names its row.
  const char* name;
  int status;  // 0: the user is really deleted on the server
  // Sent as the answer together with the status; unused when the status is 0.
  const char* body;
  // Whether the guest is expected to be replaced; false means the restored session is kept.
  bool gone;
};

TEST_F(AuthServiceTest, ARestoredSessionIsReplacedOnlyWhenItsUserIsGone) {
  // 401, 403 and 404 count as gone without a telling code. With 400 the error code or the message
  // decides, and the code's case does not matter (User_Banned). Other 400s and the 5xx answers
  // keep the session. The 503 row has to stay last, because the check after the loop reads the log
  // of the last row.
  const UserCheckCase cases[] = {
      {"deleted on the server", 0, "", true},
      {"404", 404, R"({"msg":"Not found"})", true},
      {"user_not_found", 400, R"({"error_code":"user_not_found","msg":"x"})", true},
      {"session_not_found", 400, R"({"error_code":"session_not_found","msg":"x"})", true},
      {"user_banned", 400, R"({"error_code":"User_Banned","msg":"x"})", true},
      {"401", 401, R"({"msg":"x"})", true},
      {"403", 403, R"({"msg":"x"})", true},
      {"message", 400, R"({"msg":"User does not exist"})", true},
      {"other auth error", 400, R"({"error_code":"validation_failed","msg":"bad"})", false},
      {"server fault", 500, R"({"msg":"boom"})", false},
      {"no answer", 503, R"({"msg":"down"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs in through the client, not the service, so that the service first examines this
    // session after the restart.
    runSync(backend.auth->signInAnonymously());
    const QString restored = userId();
    restart();
    // The stored session has to come back unchanged before the check runs; otherwise the id
    // comparison below would prove nothing.
    ASSERT_EQ(userId(), restored);
    // Drops the lines of earlier rows, whose discard message would otherwise satisfy the check in
    // a row that keeps its session.
    log.clear();

    if (c.status == 0) {
      backend.fake.deleteUser(restored);
    } else {
      // Set up after restart(), so that the failure meets the check made by
      // ensureAnonymousSession(). It must not hit the sign-up that follows in the gone rows, which
      // has to succeed.
      backend.fake.failNext(c.status, c.body);
    }
    runSync(service->ensureAnonymousSession());

    ASSERT_TRUE(service->isAnonymous());
    // Anonymous holds in both outcomes, so the id tells them apart. The 404 row gives a new id,
    // true == true; the 500 row keeps the id, false == false.
    EXPECT_EQ(userId() != restored, c.gone);
    EXPECT_EQ(log.contains("[auth.ensureAnonymousSession] restored session is dead (user gone) → "
                           "discard + mint fresh"),
              c.gone);
  }
  EXPECT_TRUE(log.contains("[auth._restoredSessionIsDead] network — keep session: "));
}

TEST_F(AuthServiceTest, TheServerVerdictIsLoggedWithStatusAndCode) {
  runSync(backend.auth->signInAnonymously());
  restart();
  // The code is sent in capitals, while the log line expected below has it in lower case: it is
  // normalised before it is logged.
  backend.fake.failNext(404, R"({"error_code":"USER_NOT_FOUND","msg":"gone"})");

  runSync(service->ensureAnonymousSession());

  EXPECT_TRUE(
      log.contains("[auth._restoredSessionIsDead] server rejected (404/user_not_found): "
                   "userGone=true"));
}

TEST_F(AuthServiceTest, ARestartADayLaterKeepsTheGuest) {
  const QString guest = givenGuest();

  // Moved on before the restart, so the new service starts with a token that is already a day old.
  backend.clock.advanceMs(kDayMs);
  restart();
  runSync(service->ensureAnonymousSession());

  EXPECT_EQ(userId(), guest);
  EXPECT_EQ(requestsTo("/auth/v1/signup"), 1);
  // No request carried a run-out access token, so the renewal has to come before the user check.
  EXPECT_EQ(backend.fake.expiredTokenRequests(), 0);
}

TEST_F(AuthServiceTest, AGuestDeletedWhileTheAppWasClosedIsReplaced) {
  // The loss is found by another route than in the table's first row. There the token is still
  // fresh and the user check reports the deletion; here the session can't even be renewed.
  const QString guest = givenGuest();
  backend.fake.deleteUser(guest);

  backend.clock.advanceMs(kDayMs);  // the restored token has run out: its renewal is refused
  restart();
  runSync(service->ensureAnonymousSession());

  EXPECT_TRUE(service->isAnonymous());
  EXPECT_NE(userId(), guest);
}

// ---- Sign-out to a guest

TEST_F(AuthServiceTest, SignOutToGuestReturnsToTheStashedGuest) {
  const QString guest = givenGuest();
  // Has to come before the other sign-in, because it copies the refresh token of the client's
  // current session.
  givenGuestTokenStashed();
  const QString user = givenVerifiedUserSignedIn();
  // Counts from here, so that the notifications of the setup do not satisfy the check below.
  notifications = 0;

  runSync(service->signOutToGuest());

  // The same id proves a return; isAnonymous() would also be true for a newly made guest.
  EXPECT_EQ(userId(), guest);
  EXPECT_FALSE(backend.secrets.contains(kStashKey));
  EXPECT_FALSE(service->isSigningOutToGuest());
  EXPECT_GE(notifications, 1);
  EXPECT_TRUE(log.contains("[auth.returnToGuestOrMint] returned to stashed guest"));
  EXPECT_TRUE(
      log.contains(QStringLiteral("[auth.signOutToGuest] from %1 → guest %2").arg(user, guest)));
}

TEST_F(AuthServiceTest, SignOutToGuestWithARefusedTokenMintsANewGuest) {
  const QString guest = givenGuest();
  givenGuestTokenStashed();
  // Must run between the stashing and the next sign-in: earlier, the stash would hold the new
  // token; later, the user's session would be refreshed instead.
  runSync(backend.auth->refreshSession());  // rotation: the stashed token is spent now
  givenVerifiedUserSignedIn();

  runSync(service->signOutToGuest());

  EXPECT_TRUE(service->isAnonymous());
  EXPECT_NE(userId(), guest);
  // A refused token is removed, unlike after a network failure, where the next test expects it to
  // be kept.
  EXPECT_FALSE(backend.secrets.contains(kStashKey));
  EXPECT_TRUE(log.contains("→ minting a fresh guest"));
  EXPECT_TRUE(log.contains("[auth.returnToGuestOrMint] minted a fresh guest"));
}

TEST_F(AuthServiceTest, ANetworkFailureAtTheReturnKeepsTheTokenForLater) {
  const QString guest = givenGuest();
  givenGuestTokenStashed();
  const QString stashed = backend.secrets.value(kStashKey);
  givenVerifiedUserSignedIn();
  // The connection goes once the user has been signed out on the server.
  onCrashUserCleared = [this] { backend.fake.setOffline(true); };

  // The failure reaches the caller here, whereas ensureAnonymousSession() logs it and returns. The
  // hook fires inside this call, when the sign-out clears the reports' user, so the return to the
  // guest already runs offline.
  EXPECT_THROW(runSync(service->signOutToGuest()), AuthRetryableFetchError);

  EXPECT_FALSE(service->currentUser());
  // The flag must be reset on the exception path as well, or the service would seem to be signing
  // out for good.
  EXPECT_FALSE(service->isSigningOutToGuest());
  EXPECT_EQ(backend.secrets.value(kStashKey), stashed);
  // A network failure must not fall back to a new guest, as a refused token does; that would
  // abandon the stashed one.
  EXPECT_EQ(requestsTo("/auth/v1/signup"), 1);  // the first guest only

  // Removed first, or another clearing of the reports' user would cut the connection again.
  onCrashUserCleared = nullptr;
  backend.fake.setOffline(false);
  // The stashed token is tried before a sign-up: the old id comes back and the stash is emptied.
  runSync(service->ensureAnonymousSession());
  EXPECT_EQ(userId(), guest);
  EXPECT_FALSE(backend.secrets.contains(kStashKey));
}

TEST_F(AuthServiceTest, SignOutToGuestWhileAGuestDoesNothing) {
  const QString guest = givenGuest();
  // The guest's own sign-up is already recorded; without this the empty list below could not show
  // that nothing was sent.
  backend.fake.clearRequests();
  notifications = 0;

  runSync(service->signOutToGuest());

  EXPECT_EQ(userId(), guest);
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(backend.fake.requests().isEmpty());
  EXPECT_TRUE(log.contains("[auth.signOutToGuest] already a guest — no-op"));
}

// ---- Sign-in links, recovery and sign-out

TEST_F(AuthServiceTest, ARecoveryLinkSetsRecoveryUntilSignOut) {
  const QString email = QStringLiteral("ada@example.com");
  const QString user = givenVerifiedUserSignedIn(email);
  // Signed out first, so that the user found later can only come from the link.
  runSync(backend.auth->signOut());
  runSync(backend.auth->recoverPassword(email, kAuthCallbackUrl));
  const QString code = backend.fake.mintLinkCode(email);
  ASSERT_FALSE(code.isEmpty());

  runSync(service->completeSessionFromUrl(
      QUrl(QStringLiteral("app.korvan.simulator://login-callback?code=") + code)));
  // The flag may be set after completeSessionFromUrl() has returned, so the test polls for it.
  ASSERT_TRUE(waitUntil([&] { return service->isPasswordRecovery(); }));
  EXPECT_EQ(userId(), user);
  EXPECT_EQ(crashUsers.back(), user);

  runSync(service->signOut());
  EXPECT_FALSE(service->isPasswordRecovery());
  EXPECT_FALSE(service->currentUser());
}

TEST_F(AuthServiceTest, AGoodSignInLinkSignsIn) {
  const QString email = QStringLiteral("new@example.com");
  SignUpOptions signUp{email, QStringLiteral("secret-pass-1"), std::nullopt, kAuthCallbackUrl};
  runSync(backend.auth->signUp(signUp));
  const QString code = backend.fake.mintLinkCode(email);

  runSync(service->completeSessionFromUrl(
      QUrl(QStringLiteral("app.korvan.simulator://login-callback?code=") + code)));

  ASSERT_TRUE(service->currentUser());
  EXPECT_EQ(service->currentUser()->email, email);
  // The link has the same form as the recovery link above. Only the request made before it
  // differs, so recovery can't be concluded from the URL alone.
  EXPECT_FALSE(service->isPasswordRecovery());
}

TEST_F(AuthServiceTest, ABadLinkFailsWithoutAUserAndWhileAGuest) {
  // Two ways to fail: this code has to be refused at the exchange, while the second link has no
  // code and carries the error in its query.
  const QUrl bad(QStringLiteral("app.korvan.simulator://login-callback?code=never-issued"));
  const QUrl expired(QStringLiteral(
      "app.korvan.simulator://login-callback?error=access_denied&error_code=otp_expired"));

  EXPECT_THROW(runSync(service->completeSessionFromUrl(bad)), AuthError);
  EXPECT_FALSE(service->currentUser());

  const QString guest = givenGuest();
  EXPECT_THROW(runSync(service->completeSessionFromUrl(bad)), AuthError);
  EXPECT_THROW(runSync(service->completeSessionFromUrl(expired)), AuthError);
  // A failed link must leave the guest's session in place.
  EXPECT_EQ(userId(), guest);
}

TEST_F(AuthServiceTest, SignOutClearsTheLocalAccountState) {
  const QString email = QStringLiteral("ada@example.com");
  // Written before restart(), because init() reads the stored address at the start.
  runSync(prefs.writeText(kPendingKey, email));
  restart();  // nobody signed in: the address is restored
  ASSERT_EQ(service->pendingVerificationEmail(), email);
  givenVerifiedUserSignedIn(email);
  runSync(backend.auth->recoverPassword(email, kAuthCallbackUrl));
  runSync(service->completeSessionFromUrl(
      QUrl(QStringLiteral("app.korvan.simulator://login-callback?code=") +
           backend.fake.mintLinkCode(email))));
  // Both values can arrive late and must be set before the sign-out; otherwise the checks below
  // would pass with nothing cleared.
  ASSERT_TRUE(waitUntil(
      [&] { return service->displayName().has_value() && service->isPasswordRecovery(); }));
  notifications = 0;

  runSync(service->signOut());

  EXPECT_FALSE(service->currentUser());
  EXPECT_FALSE(service->displayName());
  EXPECT_FALSE(service->pendingVerificationEmail());
  EXPECT_FALSE(service->isPasswordRecovery());
  EXPECT_FALSE(prefs.contains(kPendingKey));
  EXPECT_EQ(crashUsers.back(), std::nullopt);
  EXPECT_GE(notifications, 1);
}

// ---- Start

TEST_F(AuthServiceTest, APendingAddressIsRestoredUnlessTheUserIsVerified) {
  const QString address = QStringLiteral("waiting@example.com");
  runSync(prefs.writeText(kPendingKey, address));

  restart();  // nobody signed in
  EXPECT_EQ(service->pendingVerificationEmail(), address);

  givenGuest();
  restart();
  // A guest does not count as verified, so the address is still restored.
  EXPECT_EQ(service->pendingVerificationEmail(), address);

  givenVerifiedUserSignedIn();
  restart();
  EXPECT_FALSE(service->pendingVerificationEmail());
  EXPECT_EQ(prefs.readText(kPendingKey), address);  // left for later
}

TEST_F(AuthServiceTest, AVerifiedUserGetsTheProfileNameOrTheMailboxName) {
  const QString first = givenVerifiedUserSignedIn(QStringLiteral("grace.h@example.com"));
  // Seeded before the restart, which loads the name. The null name makes the service fall back to
  // the part before the @, "grace.h".
  backend.fake.seed("profiles", {{"id", first.toStdString()}, {"display_name", nullptr}});
  restart();
  ASSERT_TRUE(waitUntil([&] { return service->displayName().has_value(); }));
  EXPECT_EQ(service->displayName(), QStringLiteral("grace.h"));

  runSync(service->signOut());
  const QString second = givenVerifiedUserSignedIn(QStringLiteral("linus@example.com"));
  backend.fake.seed("profiles", {{"id", second.toStdString()}, {"display_name", "Linus T"}});
  restart();
  // Waits for the exact name, since has_value() would already accept a fallback such as "linus".
  ASSERT_TRUE(waitUntil([&] { return service->displayName() == QStringLiteral("Linus T"); }));
}

TEST(AuthServiceNames, ResolveDisplayName) {
  AuthUser user;
  // Neither an address nor metadata: there is no name, rather than an empty one.
  EXPECT_FALSE(AuthService::resolveDisplayName(user));
  user.email = QStringLiteral("no-at-sign");
  EXPECT_EQ(AuthService::resolveDisplayName(user), QStringLiteral("no-at-sign"));
  // The cut is at the first @: "a.b", not "a.b@c".
  user.email = QStringLiteral("a.b@c@example.com");
  EXPECT_EQ(AuthService::resolveDisplayName(user), QStringLiteral("a.b"));
  // A value of the wrong type is passed over and the address is used again; a text, as below, wins
  // over the address.
  user.userMetadata["display_name"] = 42;  // not a text
  EXPECT_EQ(AuthService::resolveDisplayName(user), QStringLiteral("a.b"));
  user.userMetadata["display_name"] = "Ada";
  EXPECT_EQ(AuthService::resolveDisplayName(user), QStringLiteral("Ada"));
}

// ---- Secrets

TEST_F(AuthServiceTest, NoTokenReachesThePreferencesOrTheLog) {
  QStringList tokens;
  // Collects both tokens of the current session, and adds nothing when there is none.
  auto note = [&] {
    if (const auto session = backend.auth->session()) {
      tokens << session->accessToken << session->refreshToken;
    }
  };
  givenGuest();
  note();
  givenGuestTokenStashed();
  givenVerifiedUserSignedIn();
  note();
  runSync(prefs.writeText(kPendingKey, QStringLiteral("ada@example.com")));
  runSync(service->signOutToGuest());
  note();
  restart();
  runSync(service->ensureAnonymousSession());
  note();

  // Four calls of note() give up to 8 tokens; 6 means that at least three of them found a session.
  ASSERT_GE(tokens.size(), 6);
  for (const QString& token : tokens) {
    // Every string contains the empty string, so an empty token would make the checks below fail
    // misleadingly.
    ASSERT_FALSE(token.isEmpty());
    // The log is not cleared in this test, so its lines cover the whole run, restart included.
    for (const QString& line : log.lines())
      EXPECT_FALSE(line.contains(token)) << line.toStdString();
    for (const char* key : {authkeys::kPendingVerificationEmail, authkeys::kLocalGuestId}) {
      EXPECT_FALSE(prefs.readText(QString::fromLatin1(key)).contains(token));
    }
  }
}

// ---- Without a backend

TEST(AuthServiceLocal, OneLocalGuestAcrossServicesOnOneSettingsFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  std::vector<std::optional<QString>> crashUsers;
  // No client, rest, secrets, clock or timers are set; this is what puts the service in its local
  // mode. The store is kept by pointer, so it has to outlive the service and is declared before it
  // below.
  auto deps = [&](KeyValueStore& prefs) {
    AuthServiceDeps d;
    d.prefs = &prefs;
    d.crashUser = [&](std::optional<QString> id) {
      crashUsers.push_back(id);
      return done();
    };
    return d;
  };

  QString first;
  {
    IniKeyValueStore prefs(path);
    AuthService service(deps(prefs));
    service.init();
    // The guest exists right after init(), without a call to ensureAnonymousSession().
    ASSERT_TRUE(service.isAnonymous());
    first = service.currentUser()->id;
    EXPECT_TRUE(service.currentSession()->accessToken.isEmpty());
    // The id may be written after init() returns. It has to be stored before this block ends, or
    // the second service would find none.
    ASSERT_TRUE(waitUntil([&] { return prefs.readText("local_guest_id") == first; }));

    // Without a backend none of these calls may throw or change the guest, not even the link with
    // an unknown code or the plain sign-out.
    runSync(service.ensureAnonymousSession());
    runSync(service.completeSessionFromUrl(QUrl("app.korvan.simulator://login-callback?code=x")));
    runSync(service.signOutToGuest());
    runSync(service.signOut());
    runSync(service.returnToGuestOrMint());
    EXPECT_EQ(service.currentUser()->id, first);
  }
  // The first store and service are gone by now, so the id can only come from the settings file.
  IniKeyValueStore reopened(path);
  AuthService second(deps(reopened));
  second.init();
  EXPECT_EQ(second.currentUser()->id, first);
  EXPECT_FALSE(second.hasBackend());
  // The first entry is checked, because the second service may add its own to the same list.
  EXPECT_EQ(crashUsers.front(), first);
}

}  // namespace
}  // namespace korvane
