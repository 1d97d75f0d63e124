#include "support/qt/loopback_backend.h"

#include <gtest/gtest.h>

#include "support/qt/run_sync.h"

namespace korvane::testing {

LoopbackBackend::LoopbackBackend(int requestTimeoutMs) {
  EXPECT_TRUE(fake.start()) << "the fake backend could not listen on loopback";
  client = std::make_unique<BackendClient>(fake.config(requestTimeoutMs), sessions, timers);
}

BackendSession LoopbackBackend::signIn(const QString& userId) {
  BackendSession session = fake.mintSession(userId);
  sessions.signIn(session);
  return session;
}

LoopbackAuth::LoopbackAuth(AuthClientOptions options, int requestTimeoutMs)
    : options_(options), requestTimeoutMs_(requestTimeoutMs) {
  clock.setNowMs(1'714'557'600'000);  // 2024-05-01 10:00 UTC: times the service writes look real
  EXPECT_TRUE(fake.start()) << "the fake backend could not listen on loopback";
  startClients();
}

// The fake resets its connections before the clients go: a client that closed first would keep
// a loopback port of its own waiting out the close for a minute, and test runs side by side
// would use up the ports the fakes listen on.
LoopbackBackend::~LoopbackBackend() {
  fake.stop();
  client.reset();
}

LoopbackAuth::~LoopbackAuth() {
  fake.stop();
  rest.reset();
  auth.reset();
}

void LoopbackAuth::restart(std::optional<AuthClientOptions> options) {
  if (options) options_ = *options;
  rest.reset();
  auth.reset();
  startClients();
}

void LoopbackAuth::startClients() {
  auth = std::make_unique<AuthClient>(fake.config(requestTimeoutMs_), secrets, clock, timers,
                                      options_);
  rest = std::make_unique<BackendClient>(fake.config(requestTimeoutMs_), *auth, timers);
  runSync(auth->initialize());
}

}  // namespace korvane::testing
