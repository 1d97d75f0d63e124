// An account service whose state a test sets directly: the user, the address awaiting
// verification and the password-recovery flag; notify() tells the listeners as the real one does.
// The operations the shell starts are recorded in `calls` ("name" or "name <argument>") and
// complete at once (cancelPendingUpgrade drops the pending address); signOutToGuest() runs as the
// real one appears to its listeners. The e-mail account operations and the account deletion can be
// held on a gate and made to fail.
#pragma once

#include <QStringList>
#include <stdexcept>
#include <utility>

#include "core/completion.h"
#include "core/utc_time.h"
#include "platform/backend/backend_errors.h"
#include "services/auth_service.h"

namespace korvane::testing {

class FakeAuthService : public AuthService {
 public:
  std::optional<AuthUser> user;
  std::optional<QString> pendingEmail;
  bool recovery = false;
  bool hasSession = true;  // false: a user without a session (a damaged restore)
  std::optional<QString> name;
  bool signingOutToGuest = false;
  bool deletingAccount = false;
  bool failExchange = false;  // completeSessionFromUrl fails
  // false: the service behaves as a build without an account server.
  bool backendConfigured = true;
  QStringList calls;
  // The e-mail operations: each records its call, waits for `gate` when one is set, then throws
  // `emailFailure` when set (once) or answers.
  std::exception_ptr emailFailure;
  Completion<void>* gate = nullptr;
  bool pendingOnServer = false;           // emailPendingVerification's answer
  AuthResponse answer;                    // signInWithEmail's and upgradeAnonymousAccount's
  std::optional<AuthUser> signedInUser;   // becomes the user when signInWithEmail succeeds
  std::optional<AuthUser> refreshedUser;  // becomes the user when refreshSession succeeds
  std::exception_ptr refreshFailure;      // refreshSession throws it (once)
  std::exception_ptr signOutFailure;      // signOutToGuest or cancelPendingUpgrade throws it (once)
  int cooldownSecs = 0;                   // the resend cooldown's whole seconds left
  std::optional<QString> updateAnswer;    // updatePassword's answer
  std::optional<QString> displayNameAnswer;  // updateDisplayName's answer
  std::optional<QString> deleteAnswer;       // deleteAccount's answer (after the e-mail step)

  std::optional<AuthSession> currentSession() const override {
    if (!user || !hasSession) return std::nullopt;
    AuthSession session;
    session.user = *user;
    return session;
  }
  std::optional<AuthUser> currentUser() const override { return user; }
  std::optional<QString> pendingVerificationEmail() const override { return pendingEmail; }
  bool isPasswordRecovery() const override { return recovery; }
  std::optional<QString> displayName() const override { return name; }
  bool isSigningOutToGuest() const override { return signingOutToGuest; }
  bool isDeletingAccount() const override { return deletingAccount; }
  bool hasBackend() const override { return backendConfigured; }

  QCoro::Task<void> ensureAnonymousSession() override {
    calls << "ensureAnonymousSession";
    co_return;
  }
  QCoro::Task<void> returnToGuestOrMint() override {
    calls << "returnToGuestOrMint";
    co_return;
  }
  QCoro::Task<AuthResponse> refreshSession() override {
    calls << "refreshSession";
    if (refreshFailure) std::rethrow_exception(std::exchange(refreshFailure, nullptr));
    if (refreshedUser) user = refreshedUser;
    co_return AuthResponse{};
  }
  QCoro::Task<void> completeSessionFromUrl(QUrl link) override {
    calls << "completeSessionFromUrl " + link.toString();
    if (failExchange) throw AuthError("invalid flow state", 404, "flow_state_not_found");
    co_return;
  }
  QCoro::Task<void> signOut() override {
    calls << "signOut";
    co_return;
  }
  QCoro::Task<void> signOutToGuest() override {
    calls << "signOutToGuest";
    if (signOutFailure) std::rethrow_exception(std::exchange(signOutFailure, nullptr));
    signingOutToGuest = true;
    givenNobody();
    notify();
    givenGuest();
    signingOutToGuest = false;
    notify();
    co_return;
  }
  QCoro::Task<void> cancelPendingUpgrade() override {
    calls << "cancelPendingUpgrade";
    if (signOutFailure) std::rethrow_exception(std::exchange(signOutFailure, nullptr));
    pendingEmail.reset();
    co_return;
  }
  int resendCooldownSecs() const override { return cooldownSecs; }
  QCoro::Task<std::optional<QString>> updatePassword(QString password) override {
    calls << "updatePassword [" + password + "]";
    co_return updateAnswer;
  }
  QCoro::Task<void> clearPendingVerification() override {
    calls << "clearPendingVerification";
    co_return;
  }
  QCoro::Task<std::optional<QString>> updateDisplayName(QString newName) override {
    calls << "updateDisplayName " + newName;
    if (!displayNameAnswer) name = newName.isEmpty() ? std::nullopt : std::optional(newName);
    co_return displayNameAnswer;
  }
  // Held on `gate` and failing with `emailFailure` like the e-mail operations; a success leaves
  // a guest session, as the real service's clean-up does.
  QCoro::Task<std::optional<QString>> deleteAccount() override {
    calls << "deleteAccount";
    auto step = emailStep();
    co_await std::move(step);
    if (!deleteAnswer) {
      givenGuest();
      notify();
    }
    co_return deleteAnswer;
  }

  QCoro::Task<AuthResponse> signInWithEmail(QString email, QString password) override {
    calls << "signInWithEmail " + email + " [" + password + "]";
    auto step = emailStep();
    co_await std::move(step);
    if (signedInUser) user = signedInUser;
    co_return answer;
  }
  QCoro::Task<AuthResponse> upgradeAnonymousAccount(QString email, QString password,
                                                    std::optional<QString> displayName) override {
    calls << "upgradeAnonymousAccount " + email + " [" + password + "] " +
                 displayName.value_or("<none>");
    auto step = emailStep();
    co_await std::move(step);
    co_return answer;
  }
  void markPendingVerification(QString email) override {
    calls << "markPendingVerification " + email;
  }
  QCoro::Task<bool> emailPendingVerification(QString email) override {
    calls << "emailPendingVerification " + email;
    auto step = emailStep();
    co_await std::move(step);
    co_return pendingOnServer;
  }
  QCoro::Task<void> resendVerificationEmail(QString email) override {
    calls << "resendVerificationEmail " + email;
    auto step = emailStep();
    co_await std::move(step);
  }
  QCoro::Task<void> sendPasswordReset(QString email) override {
    calls << "sendPasswordReset " + email;
    auto step = emailStep();
    co_await std::move(step);
  }

  void givenNobody() { user.reset(); }
  void givenGuest() { user = makeUser("guest-1", "", true, false); }
  void givenUnconfirmedAccount() { user = makeUser("user-1", "ann@example.com", false, false); }
  void givenConfirmedAccount() { user = makeUser("user-1", "ann@example.com", false, true); }
  void notify() { notifyListeners(); }

  static AuthUser makeUser(QString id, QString email, bool guest, bool confirmed) {
    AuthUser u;
    u.id = std::move(id);
    u.email = std::move(email);
    u.isAnonymous = guest;
    if (confirmed) u.emailConfirmedAt = UtcTime::fromMillis(1'700'000'000'000);
    return u;
  }

 private:
  QCoro::Task<void> emailStep() {
    if (gate) {
      auto waiting = gate->wait();
      co_await std::move(waiting);
    }
    if (emailFailure) std::rethrow_exception(std::exchange(emailFailure, nullptr));
  }
};

}  // namespace korvane::testing
