// A day of use on the fake clock: the renewal timer and seeded random requests, with stretches in
// which the backend cannot be reached. No request may leave with an expired access token.
#include <gtest/gtest.h>

#include <random>

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::runSync;

TEST(AuthClientDayTest, ADayOfChecksAndRequestsSendsNoExpiredToken) {
  constexpr int kChecks = 2880;  // 24 h of 30 s checks
  testing::LoopbackAuth backend{AuthClientOptions{.autoRefresh = true}, 5000};
  AuthClient& auth = *backend.auth;
  BackendClient& rest = *backend.rest;
  const QString userId = runSync(auth.signInAnonymously()).user->id;

  std::mt19937 random(20240501);
  int answered = 0;
  int unreachable = 0;
  int offlineLeft = 0;
  for (int check = 0; check < kChecks; ++check) {
    // Short outages at random, and one of 100 minutes that outlives a token for certain.
    if (offlineLeft == 0 && (random() % 150 == 0 || check == 1500)) {
      offlineLeft = check == 1500 ? 200 : 5 + static_cast<int>(random() % 60);
      backend.fake.setOffline(true);
    }
    backend.timers.advance(AuthClient::kRefreshCheckMs);
    ASSERT_TRUE(testing::waitUntil([&] { return !auth.isRefreshing(); }));
    const int requests = static_cast<int>(random() % 3);
    for (int i = 0; i < requests; ++i) {
      // Requests start at random moments between two checks.
      backend.clock.advanceMs(static_cast<int>(random() % 1000));
      try {
        runSync(rest.from(random() % 2 ? "profiles" : "projects").select());
        ++answered;
      } catch (const NetworkError&) {
        ++unreachable;
      }
    }
    if (offlineLeft > 0 && --offlineLeft == 0) backend.fake.setOffline(false);
  }

  EXPECT_EQ(backend.fake.expiredTokenRequests(), 0);
  ASSERT_TRUE(auth.session());
  EXPECT_EQ(auth.session()->user.id, userId);
  EXPECT_GT(answered, 2000);
  EXPECT_GT(unreachable, 100);
  int refreshes = 0;
  for (const auto& request : backend.fake.requests()) {
    if (request.param("grant_type") == u"refresh_token") ++refreshes;
  }
  EXPECT_GE(refreshes, 24);
}

}  // namespace
}  // namespace korvane
