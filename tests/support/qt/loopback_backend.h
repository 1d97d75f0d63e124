// Everything a test of code over the backend client needs: the fake backend on loopback, a clock
// and timer source in step, a session source and a client speaking to the fake.
#pragma once

#include <memory>

#include "platform/backend/backend_client.h"
#include "support/fake_clock.h"
#include "support/qt/fake_backend.h"
#include "support/qt/fake_session_source.h"
#include "support/qt/fake_timer_source.h"

namespace korvane::testing {

struct LoopbackBackend {
  static constexpr int kDefaultLimitMs = 30000;

  // Starts the fake (a failure to listen fails the test) and makes the client.
  explicit LoopbackBackend(int requestTimeoutMs = kDefaultLimitMs);

  // A session the fake minted for the user, now the current one.
  BackendSession signIn(const QString& userId);

  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeBackend fake{clock, timers};
  FakeSessionSource sessions;
  std::unique_ptr<BackendClient> client;
};

}  // namespace korvane::testing
