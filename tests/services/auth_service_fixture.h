// The account service over the loopback backend and the real auth client, in virtual time:
// the fixture its tests share.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/log.h"
#include "data/storage/local_save_storage.h"
#include "services/auth_service.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane::testing {

inline constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
inline const QString kStashKey = QString::fromLatin1(authkeys::kStashedGuestRefreshToken);
inline const QString kPendingKey = QString::fromLatin1(authkeys::kPendingVerificationEmail);

inline QCoro::Task<void> done() { co_return; }

inline QCoro::Task<void> both(QCoro::Task<void> a, QCoro::Task<void> b) {
  co_await std::move(a);
  co_await std::move(b);
}

class AuthServiceTest : public ::testing::Test {
 protected:
  AuthServiceTest() { start(); }

  AuthServiceDeps deps() {
    AuthServiceDeps d;
    d.client = backend.auth.get();
    d.rest = backend.rest.get();
    d.prefs = &prefs;
    d.secrets = &backend.secrets;
    // Records the crash reports' user; a test may act at the moment it is cleared.
    d.crashUser = [this](std::optional<QString> id) {
      crashUsers.push_back(id);
      if (!id && onCrashUserCleared) onCrashUserCleared();
      return done();
    };
    d.clock = &backend.clock;
    d.timers = &backend.timers;
    // Partitions live under a temporary root; a test may replace the wipe.
    d.wipePartition = [this](QString id) {
      wipedIds.push_back(id);
      return wipe ? wipe(id) : LocalSaveStorage::deletePartitionFor(id, projectsRoot.path());
    };
    return d;
  }

  void start() {
    service = std::make_unique<AuthService>(deps());
    listening = service->addListener([this] { ++notifications; });
    service->init();
  }

  // The application closes and starts again (the keyring and the preferences stay).
  void restart() {
    listening.reset();
    service.reset();
    backend.restart();
    start();
  }

  QString userId() const {
    const auto user = service->currentUser();
    return user ? user->id : QString();
  }

  QString givenGuest() {
    runSync(service->ensureAnonymousSession());
    EXPECT_TRUE(service->isAnonymous());
    return userId();
  }

  // What an e-mail sign-in from a guest does first: the guest's refresh token is set aside.
  void givenGuestTokenStashed() {
    runSync(backend.secrets.write(kStashKey, backend.auth->session()->refreshToken));
  }

  QString givenVerifiedUserSignedIn(const QString& email = QStringLiteral("ada@example.com")) {
    backend.fake.addEmailUser(email, QStringLiteral("secret-pass-1"));
    runSync(backend.auth->signInWithPassword(email, QStringLiteral("secret-pass-1")));
    return userId();
  }

  int requestsTo(const QString& path) const {
    int count = 0;
    for (const auto& request : backend.fake.requests()) {
      if (request.path.endsWith(path)) ++count;
    }
    return count;
  }

  LogCapture log;
  LoopbackAuth backend;
  FakeKeyValueStore prefs;
  std::vector<std::optional<QString>> crashUsers;
  std::function<void()> onCrashUserCleared;
  QTemporaryDir projectsRoot;
  PartitionWipe wipe;
  std::vector<QString> wipedIds;
  std::unique_ptr<AuthService> service;
  Subscription listening;
  int notifications = 0;
};

}  // namespace korvane::testing
