// An account service whose state a test sets directly: the user, the address awaiting
// verification and the password-recovery flag; notify() tells the listeners as the real one does.
#pragma once

#include "core/utc_time.h"
#include "services/auth_service.h"

namespace korvane::testing {

class FakeAuthService : public AuthService {
 public:
  std::optional<AuthUser> user;
  std::optional<QString> pendingEmail;
  bool recovery = false;

  std::optional<AuthUser> currentUser() const override { return user; }
  std::optional<QString> pendingVerificationEmail() const override { return pendingEmail; }
  bool isPasswordRecovery() const override { return recovery; }

  void givenNobody() { user.reset(); }
  void givenGuest() { user = makeUser("guest-1", "", true, false); }
  void givenUnconfirmedAccount() { user = makeUser("user-1", "ann@example.com", false, false); }
  void givenConfirmedAccount() { user = makeUser("user-1", "ann@example.com", false, true); }
  void notify() { notifyListeners(); }

 private:
  static AuthUser makeUser(QString id, QString email, bool guest, bool confirmed) {
    AuthUser u;
    u.id = std::move(id);
    u.email = std::move(email);
    u.isAnonymous = guest;
    if (confirmed) u.emailConfirmedAt = UtcTime::fromMillis(1'700'000'000'000);
    return u;
  }
};

}  // namespace korvane::testing
