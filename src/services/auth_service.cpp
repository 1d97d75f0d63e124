#include "services/auth_service.h"

namespace korvane {

namespace {
std::unique_ptr<AuthService>& instanceSlot() {
  static std::unique_ptr<AuthService> slot;
  return slot;
}
}  // namespace

struct AuthService::GuestCreation {};

AuthService& AuthService::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<AuthService>();
  return *slot;
}

AuthService& AuthService::configureInstance(AuthServiceDeps deps) {
  instanceSlot() = std::make_unique<AuthService>(std::move(deps));
  return *instanceSlot();
}

void AuthService::resetInstanceForTests() { instanceSlot() = std::make_unique<AuthService>(); }

AuthService::AuthService(AuthServiceDeps deps) : deps_(std::move(deps)) {}
AuthService::~AuthService() { *alive_ = false; }

std::optional<AuthSession> AuthService::currentSession() const { return std::nullopt; }
std::optional<AuthUser> AuthService::currentUser() const { return std::nullopt; }
bool AuthService::isAnonymous() const {
  auto user = currentUser();
  return user && user->isAnonymous;
}
bool AuthService::isEmailVerified() const {
  auto user = currentUser();
  return user && user->emailConfirmedAt.has_value();
}

void AuthService::init() {}
QCoro::Task<void> AuthService::ensureAnonymousSession() { co_return; }
QCoro::Task<void> AuthService::returnToGuestOrMint() { co_return; }
QCoro::Task<AuthResponse> AuthService::refreshSession() { co_return AuthResponse{}; }
QCoro::Task<void> AuthService::completeSessionFromUrl(QUrl) { co_return; }
QCoro::Task<void> AuthService::signOut() { co_return; }
QCoro::Task<void> AuthService::signOutToGuest() { co_return; }
std::optional<QString> AuthService::resolveDisplayName(const AuthUser&) { return std::nullopt; }
QCoro::Task<void> AuthService::clearLocalAuthState() { co_return; }
QCoro::Task<void> AuthService::setCrashUser(std::optional<QString>) { co_return; }

}  // namespace korvane
