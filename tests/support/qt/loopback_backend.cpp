#include "support/qt/loopback_backend.h"

#include <gtest/gtest.h>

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

}  // namespace korvane::testing
