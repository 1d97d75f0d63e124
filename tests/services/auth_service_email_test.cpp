// The e-mail account operations of the account service against the loopback backend and the
// real auth client, in virtual time: sign-in, sign-up and the guest upgrade, the address waiting
// for its verification, the resend cooldown, passwords, the display name and account deletion.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/errors.h"
#include "platform/backend/backend_errors.h"
#include "services/auth_service.h"
#include "services/auth_service_fixture.h"
#include "services/windows_crash_reporter.h"
#include "support/qt/fake_crash_service.h"

namespace korvane {
namespace {

using testing::AuthServiceTest;
using testing::kPendingKey;
using testing::kStashKey;
using testing::runSync;
using testing::waitUntil;
using Json = nlohmann::ordered_json;

const QString kEmail = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("secret-pass-1");
const QString kLinkPrefix = QStringLiteral("app.korvan.simulator://login-callback?code=");

// ---- Address syntax

TEST(AuthEmailSyntax, IsValidEmail) {
  const std::pair<const char*, bool> cases[] = {
      {"First.Last+tag@mail.Example.co", true},
      {"a_b%c-d@x-y.example.org", true},
      {"user@example.c", false},      // last label of one letter
      {"user@example.c0", false},     // last label ending in a digit
      {"user@example.123", false},    // last label of digits
      {"user@-example.com", false},   // label starting with a hyphen
      {"user@example-.com", false},   // label ending with a hyphen
      {"user@mail.-x.com", false},    // inner label starting with a hyphen
      {"user@example..com", false},   // two dots in the domain
      {"us er@example.com", false},   // a space in the local part
      {"user@exam ple.com", false},   // a space in the domain
      {" user@example.com", false},   // untrimmed
      {"user@example.com\n", false},  // a line break at the end
      {"user@@example.com", false},   // two at signs
      {"user@example", false},        // one label only
      {"@example.com", false},        // no local part
      {"üser@example.com", false},    // outside the pattern's letters
      {"", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(isValidEmail(QString::fromUtf8(text)), valid) << text;
  }
}

// ---- Sign-up, sign-in and the guest upgrade

class AuthEmailTest : public AuthServiceTest {
 protected:
  // The body of the last request to the path, as JSON.
  Json lastBody(const QString& path) const {
    for (auto it = backend.fake.requests().rbegin(); it != backend.fake.requests().rend(); ++it) {
      if (it->path.endsWith(path)) return Json::parse(it->body.toStdString());
    }
    ADD_FAILURE() << "no request to " << path.toStdString();
    return Json::object();
  }

  // A pending sign-up, then the cooldown it started run out.
  void givenUnconfirmedAccount(const QString& email = kEmail) {
    backend.fake.addEmailUser(email, kPassword, /*confirmed=*/false);
  }
  void letCooldownRunOut() { backend.timers.advance(61'000); }

  // A verified user whose display-name lookup after the sign-in is over, so no request of it
  // takes a failure scripted later.
  QString givenVerifiedUserSettled(const QString& email = kEmail) {
    const QString id = givenVerifiedUserSignedIn(email);
    EXPECT_TRUE(waitUntil([&] { return service->displayName().has_value(); }));
    return id;
  }

  // A guest with a "profiles" row: a guest's events never look its name up, so nothing but the
  // operation under test reads or writes the table.
  QString givenGuestWithProfile(const char* name) {
    const QString id = givenGuest();
    backend.fake.seed("profiles", {{"id", id.toStdString()}, {"display_name", name}});
    return id;
  }

  // The service without the "profiles" table: no display-name lookups in the background.
  void givenServiceWithoutProfiles() {
    listening.reset();
    auto d = deps();
    d.rest = nullptr;
    service = std::make_unique<AuthService>(d);
    listening = service->addListener([this] { ++notifications; });
    service->init();
  }

  Json profileOf(const QString& id) const {
    for (const auto& row : backend.fake.rows("profiles")) {
      if (row["id"] == id.toStdString()) return row;
    }
    return Json();
  }
};

TEST_F(AuthEmailTest, SignUpRecordsTheAddressFirstAndStartsTheCooldownOnSuccess) {
  // given a sign-up the backend refuses
  backend.fake.failNext(500, R"({"msg":"Database error saving new user"})");

  // when
  EXPECT_THROW(runSync(service->signUpWithEmail(kEmail, kPassword, std::nullopt)), AuthError);

  // then the address is recorded, in memory and in the preferences, without a cooldown
  EXPECT_EQ(service->pendingVerificationEmail(), kEmail);
  EXPECT_TRUE(waitUntil([&] { return prefs.readText(kPendingKey) == kEmail; }));
  EXPECT_FALSE(service->inResendCooldown());
  EXPECT_FALSE(lastBody("/auth/v1/signup").contains("data"));

  // when it goes through with a name
  notifications = 0;
  const AuthResponse response =
      runSync(service->signUpWithEmail(kEmail, kPassword, QStringLiteral("Ada L")));

  // then
  ASSERT_TRUE(response.user);
  EXPECT_FALSE(response.session);  // waits for the confirmation
  EXPECT_EQ(lastBody("/auth/v1/signup")["data"], Json({{"display_name", "Ada L"}}));
  ASSERT_EQ(backend.fake.sentEmails().size(), 1);
  EXPECT_EQ(backend.fake.sentEmails()[0].type, "signup");
  EXPECT_EQ(backend.fake.sentEmails()[0].redirectTo, kAuthCallbackUrl);
  EXPECT_EQ(service->resendCooldownSecs(), 60);
  EXPECT_GE(notifications, 1);
}

TEST_F(AuthEmailTest, UpgradingWithoutAGuestIsASignUp) {
  runSync(service->upgradeAnonymousAccount(kEmail, kPassword, std::nullopt));

  EXPECT_EQ(requestsTo("/auth/v1/signup"), 1);
  EXPECT_EQ(requestsTo("/auth/v1/user"), 0);
  EXPECT_FALSE(lastBody("/auth/v1/signup").contains("data"));
  EXPECT_EQ(service->pendingVerificationEmail(), kEmail);
  EXPECT_TRUE(service->inResendCooldown());
}

TEST_F(AuthEmailTest, AGuestUpgradeKeepsTheGuestUntilTheAddressIsConfirmed) {
  const QString guest = givenGuest();

  const AuthResponse response =
      runSync(service->upgradeAnonymousAccount(kEmail, kPassword, QStringLiteral("Ada")));

  // The same user, still a guest, with the name and the address waiting; no new session.
  EXPECT_FALSE(response.session);
  ASSERT_TRUE(response.user);
  EXPECT_EQ(response.user->id, guest);
  EXPECT_EQ(response.user->newEmail, kEmail);
  EXPECT_TRUE(service->isAnonymous());
  EXPECT_EQ(lastBody("/auth/v1/user")["data"], Json({{"display_name", "Ada"}}));
  EXPECT_EQ(backend.fake.sentEmails().back().redirectTo, kAuthCallbackUrl);
  EXPECT_EQ(service->pendingVerificationEmail(), kEmail);
  EXPECT_TRUE(waitUntil([&] { return prefs.readText(kPendingKey) == kEmail; }));
  EXPECT_EQ(service->resendCooldownSecs(), 60);

  // The confirmation link makes the guest an e-mail user of the same id.
  runSync(service->completeSessionFromUrl(QUrl(kLinkPrefix + backend.fake.mintLinkCode(kEmail))));
  EXPECT_EQ(userId(), guest);
  EXPECT_FALSE(service->isAnonymous());
  EXPECT_TRUE(service->isEmailVerified());
  runSync(service->clearPendingVerification());
  EXPECT_FALSE(service->pendingVerificationEmail());
  EXPECT_FALSE(prefs.contains(kPendingKey));
}

TEST_F(AuthEmailTest, SignInFromAGuestSetsTheGuestAsideFirst) {
  const QString guest = givenGuest();
  const QString guestToken = backend.auth->session()->refreshToken;
  backend.fake.addEmailUser(kEmail, kPassword);

  // A wrong password: the guest stays and so does its set-aside token.
  EXPECT_THROW(runSync(service->signInWithEmail(kEmail, QStringLiteral("wrong-pass"))), AuthError);
  EXPECT_EQ(userId(), guest);
  EXPECT_EQ(backend.secrets.value(kStashKey), guestToken);

  runSync(service->signInWithEmail(kEmail, kPassword));
  EXPECT_EQ(service->currentUser()->email, kEmail);

  // The set-aside guest is the one a sign-out returns to.
  runSync(service->signOutToGuest());
  EXPECT_EQ(userId(), guest);
}

TEST_F(AuthEmailTest, SignInWithoutAGuestSetsNothingAside) {
  backend.fake.addEmailUser(kEmail, kPassword);
  runSync(service->signInWithEmail(kEmail, kPassword));
  EXPECT_FALSE(backend.secrets.contains(kStashKey));
  EXPECT_FALSE(service->isAnonymous());
}

TEST_F(AuthEmailTest, EmailPendingVerificationIsTrueOnlyForAPendingAddress) {
  backend.fake.setPendingVerification(kEmail, true);
  EXPECT_TRUE(runSync(service->emailPendingVerification(kEmail)));
  EXPECT_FALSE(runSync(service->emailPendingVerification(QStringLiteral("other@example.com"))));
  EXPECT_TRUE(lastBody("/rest/v1/rpc/email_pending_verification") ==
              Json({{"p_email", "other@example.com"}}));

  backend.fake.failNext(500, R"({"code":"XX000","message":"boom"})");
  EXPECT_FALSE(runSync(service->emailPendingVerification(kEmail)));
  backend.fake.setOffline(true);
  EXPECT_FALSE(runSync(service->emailPendingVerification(kEmail)));

  AuthService local;  // no backend client
  EXPECT_FALSE(runSync(local.emailPendingVerification(kEmail)));
}

// ---- The address waiting for its verification

TEST_F(AuthEmailTest, ThePendingAddressIsMarkedClearedAndCancelled) {
  notifications = 0;
  service->markPendingVerification(kEmail);
  EXPECT_EQ(service->pendingVerificationEmail(), kEmail);
  EXPECT_TRUE(waitUntil([&] { return prefs.readText(kPendingKey) == kEmail; }));
  EXPECT_EQ(notifications, 0);

  runSync(service->clearPendingVerification());
  EXPECT_FALSE(service->pendingVerificationEmail());
  EXPECT_FALSE(prefs.contains(kPendingKey));
  EXPECT_EQ(notifications, 1);

  runSync(service->clearPendingVerification());  // nothing recorded: nothing happens
  EXPECT_EQ(notifications, 1);

  runSync(prefs.writeText(kPendingKey, kEmail));  // a stale preference
  runSync(service->cancelPendingUpgrade());       // runs whether or not an address is recorded
  EXPECT_FALSE(prefs.contains(kPendingKey));
  EXPECT_EQ(notifications, 2);
}

// ---- Verification e-mails and their cooldown

TEST_F(AuthEmailTest, AResendStartsACooldownThatBlocksWithoutARequest) {
  givenUnconfirmedAccount();
  runSync(service->resendVerificationEmail(kEmail));
  ASSERT_EQ(backend.fake.sentEmails().size(), 1);
  EXPECT_TRUE(log.contains("[auth_service.resend] success → starting 60s cooldown"));
  const int requests = backend.fake.requests().size();

  const auto blockedAfter = [&](std::int64_t ms) {
    backend.timers.advance(ms);
    try {
      runSync(service->resendVerificationEmail(kEmail));
    } catch (const ResendCooldownException& e) {
      EXPECT_FALSE(e.serverRateLimited());
      return e.secondsRemaining();
    }
    ADD_FAILURE() << "no cooldown after " << ms << " ms";
    return -1;
  };
  EXPECT_EQ(blockedAfter(0), 60);  // the very same instant
  EXPECT_EQ(blockedAfter(1), 59);
  EXPECT_EQ(backend.fake.requests().size(), requests);
  EXPECT_TRUE(
      log.contains("[auth_service.resend] called: email=a…@example.com inCooldown=true "
                   "cooldownSecs=59"));
  EXPECT_FALSE(log.contains("ada@")) << "the address is masked";
  EXPECT_TRUE(log.contains("[auth_service.resend] blocked by UI cooldown"));
}

TEST_F(AuthEmailTest, TheCooldownTicksEverySecondAndStopsBelowOne) {
  givenUnconfirmedAccount();
  runSync(service->resendVerificationEmail(kEmail));
  int highest = 0;
  std::vector<int> seen;
  auto watching = service->addListener([&] { seen.push_back(service->resendCooldownSecs()); });

  for (int second = 0; second < 65; ++second) {
    highest = std::max(highest, service->resendCooldownSecs());
    backend.timers.advance(1000);
  }

  EXPECT_LE(highest, 60);
  ASSERT_EQ(seen.size(), 60u);  // one notification per tick, the last at 0
  EXPECT_EQ(seen.front(), 59);
  EXPECT_EQ(seen.back(), 0);
  EXPECT_EQ(backend.timers.pendingCount(), 0);  // the ticker stopped
  EXPECT_FALSE(service->inResendCooldown());

  runSync(service->resendVerificationEmail(kEmail));  // allowed again
  EXPECT_EQ(backend.fake.sentEmails().size(), 2);
}

TEST_F(AuthEmailTest, ANewStartRestartsTheCooldownWithOneTicker) {
  givenUnconfirmedAccount();
  runSync(service->resendVerificationEmail(kEmail));
  backend.timers.advance(30'000);
  ASSERT_EQ(service->resendCooldownSecs(), 30);

  runSync(service->signUpWithEmail(QStringLiteral("b@example.com"), kPassword, std::nullopt));

  EXPECT_EQ(service->resendCooldownSecs(), 60);
  EXPECT_EQ(backend.timers.pendingCount(), 1);
}

struct RateLimitCase {
  const char* name;
  int status;
  const char* body;
};

TEST_F(AuthEmailTest, TheBackendsRateLimitStartsTheCooldown) {
  givenUnconfirmedAccount();
  const RateLimitCase cases[] = {
      {"status 429", 429, R"({"msg":"Too many requests"})"},
      {"code", 400, R"({"error_code":"over_email_send_rate_limit","msg":"x"})"},
      {"message", 400, R"({"msg":"Email Rate Limit exceeded"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    letCooldownRunOut();
    log.clear();
    backend.fake.failNext(c.status, c.body);
    try {
      runSync(service->resendVerificationEmail(kEmail));
      ADD_FAILURE() << "no exception";
    } catch (const ResendCooldownException& e) {
      EXPECT_TRUE(e.serverRateLimited());
      EXPECT_EQ(e.secondsRemaining(), 60);
    }
    EXPECT_TRUE(service->inResendCooldown());
    EXPECT_TRUE(log.contains("[auth_service.resend] 429 rate-limit → starting cooldown"));
  }
  // The fake's own refusal takes the same road.
  letCooldownRunOut();
  backend.fake.setResendRateLimited(true);
  EXPECT_THROW(runSync(service->resendVerificationEmail(kEmail)), ResendCooldownException);
  EXPECT_TRUE(backend.fake.sentEmails().isEmpty());
}

TEST_F(AuthEmailTest, OtherResendFailuresReachTheCallerWithoutACooldown) {
  // The server's message names the address: the log line tells the status and code alone.
  backend.fake.failNext(
      400,
      R"({"error_code":"validation_failed","msg":"Email address \"alice.smith@example.org\" is invalid"})");
  EXPECT_THROW(runSync(service->resendVerificationEmail(kEmail)), AuthError);
  EXPECT_TRUE(log.contains("[auth_service.resend] AuthError: status 400, code validation_failed"));
  EXPECT_FALSE(log.contains("alice"));
  EXPECT_FALSE(log.contains("is invalid"));
  EXPECT_FALSE(service->inResendCooldown());

  backend.fake.setOffline(true);
  EXPECT_THROW(runSync(service->resendVerificationEmail(kEmail)), AuthRetryableFetchError);
  EXPECT_TRUE(log.contains("[auth_service.resend] AuthRetryableFetchError: no answer"));
  EXPECT_FALSE(service->inResendCooldown());
}

// ---- Passwords

TEST_F(AuthEmailTest, APasswordResetMailLeadsBackIntoTheApp) {
  backend.fake.addEmailUser(kEmail, kPassword);
  runSync(service->sendPasswordReset(kEmail));
  ASSERT_EQ(backend.fake.sentEmails().size(), 1);
  EXPECT_EQ(backend.fake.sentEmails()[0].type, "recovery");
  EXPECT_EQ(backend.fake.sentEmails()[0].redirectTo, kAuthCallbackUrl);

  backend.fake.setOffline(true);
  EXPECT_THROW(runSync(service->sendPasswordReset(kEmail)), AuthRetryableFetchError);
}

struct PasswordCase {
  const char* name;
  std::vector<std::pair<int, const char*>> failures;  // scripted for the next requests
  const char* password;
  std::optional<QString> result;
  int requests;  // one immediate retry at most
};

TEST_F(AuthEmailTest, UpdatePasswordGivesNoneOrAMessage) {
  givenServiceWithoutProfiles();
  givenVerifiedUserSignedIn(kEmail);
  const char* unavailable = R"({"msg":"Service unavailable"})";
  const QString network =
      QStringLiteral("Network issue — please check your connection and try again.");
  const PasswordCase cases[] = {
      {"success", {}, "new-pass-1", std::nullopt, 1},
      {"a retryable failure, then success", {{503, unavailable}}, "new-pass-2", std::nullopt, 2},
      {"a connection word, then success",
       {{400, R"({"msg":"Connection reset by peer"})"}},
       "new-pass-3",
       std::nullopt,
       2},
      {"two retryable failures",
       {{503, unavailable}, {503, unavailable}},
       "new-pass-4",
       network,
       2},
      {"not an auth error",
       {{200, "not json"}},
       "new-pass-5",
       QStringLiteral("Failed to update password. Try again."),
       1},
      {"another auth error",
       {},
       "abc",
       QStringLiteral("Password should be at least 6 characters."),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [status, body] : c.failures) backend.fake.failNext(status, body);
    const int before = requestsTo("/auth/v1/user");

    EXPECT_EQ(runSync(service->updatePassword(QString::fromLatin1(c.password))), c.result);

    EXPECT_EQ(requestsTo("/auth/v1/user") - before, c.requests);
  }
  // The last password that went through is the one that works.
  runSync(service->signOut());
  EXPECT_THROW(runSync(service->signInWithEmail(kEmail, QStringLiteral("new-pass-4"))), AuthError);
  runSync(service->signInWithEmail(kEmail, QStringLiteral("new-pass-3")));
}

TEST_F(AuthEmailTest, ANewPasswordEndsTheRecovery) {
  givenVerifiedUserSignedIn(kEmail);
  runSync(backend.auth->signOut());
  runSync(service->sendPasswordReset(kEmail));
  runSync(service->completeSessionFromUrl(QUrl(kLinkPrefix + backend.fake.mintLinkCode(kEmail))));
  ASSERT_TRUE(waitUntil([&] { return service->isPasswordRecovery(); }));
  notifications = 0;

  EXPECT_EQ(runSync(service->updatePassword(QStringLiteral("brand-new-pass"))), std::nullopt);

  EXPECT_FALSE(service->isPasswordRecovery());
  EXPECT_GE(notifications, 1);
}

// ---- Display name

TEST_F(AuthEmailTest, AnEmptyNameStoresNullEverywhere) {
  const QString id = givenGuestWithProfile("Ada");

  notifications = 0;
  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("Ada Lovelace"))), std::nullopt);
  EXPECT_EQ(service->displayName(), QStringLiteral("Ada Lovelace"));
  EXPECT_EQ(profileOf(id)["display_name"], "Ada Lovelace");
  EXPECT_EQ((*backend.fake.authUser(id))["user_metadata"]["display_name"], "Ada Lovelace");
  EXPECT_GE(notifications, 1);
  EXPECT_TRUE(log.contains(
      QStringLiteral("[auth_service.updateDisplayName] uid=%1 setting the name").arg(id)));
  EXPECT_TRUE(log.contains("[auth_service.updateDisplayName] result: 1 rows"));
  EXPECT_FALSE(log.contains("Lovelace")) << "names and rows stay out of the log";

  EXPECT_EQ(runSync(service->updateDisplayName(QString())), std::nullopt);

  EXPECT_FALSE(service->displayName());
  EXPECT_TRUE(profileOf(id)["display_name"].is_null());
  const auto user = backend.fake.authUser(id);
  ASSERT_TRUE(user);
  EXPECT_TRUE((*user)["user_metadata"].contains("display_name"));
  EXPECT_TRUE((*user)["user_metadata"]["display_name"].is_null());
}

TEST_F(AuthEmailTest, AMissingProfileRowLeavesTheNameAsItWas) {
  // A guest (whose events never look a name up, and leave none) without a row.
  const QString id = givenGuest();
  ASSERT_FALSE(service->displayName());

  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("Grace H"))),
            QStringLiteral("Profile not found. Sign out and sign back in, then try again."));

  EXPECT_FALSE(service->displayName());
  EXPECT_EQ((*backend.fake.authUser(id))["user_metadata"]["display_name"], "Grace H");
  EXPECT_TRUE(log.contains(QStringLiteral("[auth_service.updateDisplayName] 0 rows matched — "
                                          "profile row missing for uid=") +
                           id));
}

// The loopback backend's seeded account, as its runner gives it: once signed in, a change of the
// name finds the account's row.
TEST_F(AuthEmailTest, TheSeededAccountHasItsProfileRow) {
  const QString id = backend.fake.addEmailUserWithProfile(QStringLiteral("me@example.com"),
                                                          QStringLiteral("secret123"));
  ASSERT_EQ(profileOf(id)["display_name"], "me");

  runSync(service->signInWithEmail(QStringLiteral("me@example.com"), QStringLiteral("secret123")));
  ASSERT_EQ(userId(), id);
  ASSERT_TRUE(waitUntil([&] { return service->displayName().has_value(); }));

  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("Me Myself"))), std::nullopt);
  EXPECT_EQ(profileOf(id)["display_name"], "Me Myself");
  EXPECT_FALSE(log.contains("profile row missing"));
}

TEST_F(AuthEmailTest, NoUserOrAFailedWriteGivesAMessage) {
  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("X"))),
            QStringLiteral("Not signed in."));
  EXPECT_TRUE(log.contains("[auth_service.updateDisplayName] no currentUser"));

  const QString id = givenGuestWithProfile("Ada");
  ASSERT_EQ(runSync(service->updateDisplayName(QStringLiteral("Ada"))), std::nullopt);

  // The metadata update fails.
  backend.fake.failNext(500, R"({"msg":"boom"})");
  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("B"))),
            QStringLiteral("Failed to save. Try again."));
  EXPECT_EQ(service->displayName(), QStringLiteral("Ada"));
  EXPECT_TRUE(log.contains(
      "[auth_service.updateDisplayName] auth.updateUser failed: AuthError: status 500"));
  EXPECT_EQ(requestsTo("/rest/v1/profiles"), 1);  // the row was not touched

  // The profile write fails after the metadata went through.
  bool armed = false;  // the client hands the latest state over at once: not that one
  auto failProfile = backend.auth->onAuthStateChange([&](const AuthState& state) {
    if (armed && state.event == AuthEvent::UserUpdated) {
      backend.fake.failNext(500, R"({"code":"XX000","message":"boom"})");
    }
  });
  armed = true;
  EXPECT_EQ(runSync(service->updateDisplayName(QStringLiteral("C"))),
            QStringLiteral("Failed to save. Try again."));
  EXPECT_TRUE(log.contains(
      "[auth_service.updateDisplayName] profiles write failed after auth succeeded: RestError: "
      "status 500, code XX000"));
  EXPECT_FALSE(log.contains("boom"));
  EXPECT_NE(service->displayName(), QStringLiteral("C"));
  EXPECT_EQ(profileOf(id)["display_name"], "Ada");
}

// ---- Account deletion

class AuthDeleteTest : public AuthEmailTest {
 protected:
  void SetUp() override {
    WindowsCrashReporter::instance().resetForTests();
    // A port that refuses: every report stays saved.
    ASSERT_TRUE(crashService.start());
    crashService.stop();
  }
  void TearDown() override { WindowsCrashReporter::instance().resetForTests(); }

  QString partition(const QString& id) const { return projectsRoot.filePath(id); }
  void givenPartition(const QString& id) {
    ASSERT_TRUE(QDir().mkpath(partition(id)));
    QFile file(partition(id) + QStringLiteral("/p-1.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
  }

  // The Windows reporter on, with an event for the user saved and not sent (its service is down).
  void givenUnsentCrashReport() {
    WindowsCrashReporterOptions options;
    options.dsn = crashService.dsn();
    options.folder = crashFolder();
    options.release = QStringLiteral("1.0.0");
    options.timers = &backend.timers;
    options.clock = &backend.clock;
    runSync(WindowsCrashReporter::instance().init(options));
    runSync(WindowsCrashReporter::instance().recordError(
        std::make_exception_ptr(StateError("boom")), QStringLiteral("at main()")));
    ASSERT_EQ(savedReports().size(), 1);
  }
  QString crashFolder() const { return projectsRoot.filePath(QStringLiteral("crash-reports")); }
  QStringList savedReports() const {
    return QDir(crashFolder()).entryList({QStringLiteral("*.envelope")}, QDir::Files);
  }

  // A guest that signed in to its e-mail account through the service.
  QString givenSignedInFromGuest(QString* guest) {
    *guest = givenGuest();
    backend.fake.addEmailUser(kEmail, kPassword);
    runSync(service->signInWithEmail(kEmail, kPassword));
    EXPECT_TRUE(waitUntil([&] { return service->displayName().has_value(); }));
    return userId();
  }

  testing::FakeCrashService crashService{backend.timers};
};

TEST_F(AuthDeleteTest, WithoutAUserNothingIsAsked) {
  EXPECT_EQ(runSync(service->deleteAccount()), QStringLiteral("You are not signed in."));
  EXPECT_TRUE(backend.fake.requests().isEmpty());
}

TEST_F(AuthDeleteTest, AFailingProcedureChangesNothing) {
  const QString user = givenVerifiedUserSettled();
  givenPartition(user);
  backend.fake.failNext(500, R"({"code":"XX000","message":"boom"})");

  EXPECT_EQ(runSync(service->deleteAccount()),
            QStringLiteral("Could not delete your account. Please try again."));

  EXPECT_EQ(userId(), user);
  EXPECT_TRUE(backend.fake.authUser(user));
  EXPECT_TRUE(QFileInfo::exists(partition(user)));
  EXPECT_TRUE(wipedIds.empty());
  EXPECT_FALSE(service->isDeletingAccount());
  EXPECT_TRUE(
      log.contains("[auth.deleteAccount] server delete failed: RestError: status 500, code XX000"));
}

TEST_F(AuthDeleteTest, TheAccountGoesWithItsPartitionAndCrashReportsBackToTheGuest) {
  QString guest;
  const QString user = givenSignedInFromGuest(&guest);
  givenPartition(user);
  givenPartition(guest);
  givenUnsentCrashReport();
  std::vector<bool> deletingSeen;
  auto watching =
      service->addListener([&] { deletingSeen.push_back(service->isDeletingAccount()); });

  EXPECT_EQ(runSync(service->deleteAccount()), std::nullopt);

  EXPECT_FALSE(backend.fake.authUser(user));  // gone on the server
  EXPECT_FALSE(QFileInfo::exists(partition(user)));
  EXPECT_TRUE(QFileInfo::exists(partition(guest)));
  EXPECT_TRUE(savedReports().isEmpty());  // nothing naming the user is sent at the next start
  EXPECT_FALSE(WindowsCrashReporter::instance().isOn());
  EXPECT_EQ(userId(), guest);  // back to the guest it came from
  EXPECT_FALSE(service->isDeletingAccount());
  ASSERT_FALSE(deletingSeen.empty());
  EXPECT_TRUE(deletingSeen.front());  // the sign-out's notification is no expired session
  EXPECT_FALSE(log.contains("(ignored)"));
}

TEST_F(AuthDeleteTest, AFailingWipeIsLoggedAndTheRestStillRuns) {
  const QString user = givenVerifiedUserSettled();
  wipe = [](QString) -> QCoro::Task<void> {
    throw StateError("Cannot delete the folder");
    co_return;
  };

  EXPECT_EQ(runSync(service->deleteAccount()), std::nullopt);

  EXPECT_TRUE(
      log.contains("[auth.deleteAccount] local wipe failed (ignored): Cannot delete the folder"));
  EXPECT_TRUE(service->isAnonymous());  // signed out and a new guest made
  EXPECT_NE(userId(), user);
  EXPECT_FALSE(service->isDeletingAccount());
}

TEST_F(AuthDeleteTest, TheCrashGroupStopsAtItsFirstFailure) {
  givenVerifiedUserSettled();
  givenUnsentCrashReport();
  onCrashUserCleared = [this] {
    onCrashUserCleared = nullptr;  // once only
    throw StateError("reporter busy");
  };

  EXPECT_EQ(runSync(service->deleteAccount()), std::nullopt);

  EXPECT_TRUE(
      log.contains("[auth.deleteAccount] crash-reporter cleanup failed (ignored): reporter busy"));
  EXPECT_TRUE(WindowsCrashReporter::instance().isOn());  // the later steps of the group did not run
  EXPECT_EQ(savedReports().size(), 1);
  EXPECT_TRUE(service->isAnonymous());
}

TEST_F(AuthDeleteTest, FailingSignOutAndGuestReturnAreLoggedAndSkipped) {
  givenVerifiedUserSettled();
  // Offline from the moment the crash reports' user is cleared: sign-out and guest both fail.
  onCrashUserCleared = [this] { backend.fake.setOffline(true); };

  EXPECT_EQ(runSync(service->deleteAccount()), std::nullopt);

  EXPECT_TRUE(log.contains("[auth.deleteAccount] signOut failed (ignored): "));
  EXPECT_TRUE(log.contains("[auth.deleteAccount] guest re-establish failed (ignored): "));
  EXPECT_FALSE(service->isDeletingAccount());
}

// A user id that is not one plain folder name (the server's, not ours to trust).
class OddIdAuthService : public AuthService {
 public:
  using AuthService::AuthService;
  std::optional<AuthUser> currentUser() const override {
    auto user = AuthService::currentUser();
    if (user) user->id = QStringLiteral("..");
    return user;
  }
};

TEST_F(AuthDeleteTest, AnUnsafeUserIdWipesNothing) {
  givenVerifiedUserSettled();
  givenPartition(QStringLiteral("someone-else"));
  listening.reset();
  service = std::make_unique<OddIdAuthService>(deps());
  service->init();

  EXPECT_EQ(runSync(service->deleteAccount()), std::nullopt);

  EXPECT_TRUE(wipedIds.empty());
  EXPECT_TRUE(QFileInfo::exists(partition(QStringLiteral("someone-else"))));
  EXPECT_TRUE(
      log.contains("[auth.deleteAccount] local wipe failed (ignored): The user id is not "
                   "a safe folder name; nothing was deleted"));
}

// ---- Secrets

TEST_F(AuthEmailTest, NoPasswordOrTokenReachesTheLog) {
  givenGuest();
  const QString guestToken = backend.auth->session()->refreshToken;
  backend.fake.addEmailUser(kEmail, QStringLiteral("first-secret-77"));
  EXPECT_THROW(runSync(service->signInWithEmail(kEmail, QStringLiteral("wrong-secret-88"))),
               AuthError);
  runSync(service->signInWithEmail(kEmail, QStringLiteral("first-secret-77")));
  const QString token = backend.auth->session()->accessToken;
  runSync(service->updatePassword(QStringLiteral("second-secret-99")));
  runSync(service->signUpWithEmail(QStringLiteral("b@example.com"),
                                   QStringLiteral("third-secret-11"), std::nullopt));

  for (const QString& secret :
       {QStringLiteral("first-secret-77"), QStringLiteral("wrong-secret-88"),
        QStringLiteral("second-secret-99"), QStringLiteral("third-secret-11"), guestToken, token}) {
    for (const QString& line : log.lines()) {
      EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
    EXPECT_FALSE(prefs.readText(kPendingKey).contains(secret));
  }
}

}  // namespace
}  // namespace korvane
