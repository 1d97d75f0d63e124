// A session source that tests set by hand, usually to a session the fake backend minted.
#pragma once

#include <optional>

#include "platform/backend/session_source.h"

namespace korvane::testing {

class FakeSessionSource final : public SessionSource {
 public:
  std::optional<BackendSession> currentSession() const override { return session_; }

  void signIn(BackendSession session) { session_ = std::move(session); }
  void signOut() { session_.reset(); }

 private:
  std::optional<BackendSession> session_;
};

}  // namespace korvane::testing
