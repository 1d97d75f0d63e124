// Everything a test of code over the backend client needs: the fake backend on loopback, a clock
// and timer source in step, a session source and a client speaking to the fake.
#pragma once

#include <memory>
#include <optional>

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "support/fake_clock.h"
#include "support/qt/fake_backend.h"
#include "support/qt/fake_session_source.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/memory_secret_store.h"

namespace korvane::testing {

struct LoopbackBackend {
  static constexpr int kDefaultLimitMs = 30000;

  // Starts the fake (a failure to listen fails the test) and makes the client.
  explicit LoopbackBackend(int requestTimeoutMs = kDefaultLimitMs);
  ~LoopbackBackend();

  // A session the fake minted for the user, now the current one.
  BackendSession signIn(const QString& userId);

  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeBackend fake{clock, timers};
  FakeSessionSource sessions;
  std::unique_ptr<BackendClient> client;
};

// The fake backend with the real auth client as the session source, its session kept in an
// in-memory keyring: what code over accounts and sessions needs. The auth client is initialised
// (renewal timer off unless the options say otherwise).
struct LoopbackAuth {
  static constexpr int kDefaultLimitMs = 30000;

  explicit LoopbackAuth(AuthClientOptions options = {.autoRefresh = false},
                        int requestTimeoutMs = kDefaultLimitMs);
  ~LoopbackAuth();

  // The application closes and starts again over the same keyring: new clients, initialised
  // (with other options when given).
  void restart(std::optional<AuthClientOptions> options = std::nullopt);

  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeBackend fake{clock, timers};
  MemorySecretStore secrets;
  std::unique_ptr<AuthClient> auth;
  std::unique_ptr<BackendClient> rest;

 private:
  void startClients();
  AuthClientOptions options_;
  int requestTimeoutMs_;
};

}  // namespace korvane::testing
