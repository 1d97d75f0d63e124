/*
 * Tracks who is using the app: through the backend client when there is one, otherwise as a local
 * guest whose id is kept in the preferences. Auth events from the client pass through
 * handleAuthState(), which updates the crash reporters' user, the recovery flag and the display
 * name before it notifies listeners. Guest creation goes through establishGuestSingleFlight(),
 * where a later caller waits for the one under way; a stashed guest is tried before a new one is
 * minted. Several coroutines copy the shared alive_ flag before a wait and test it afterwards,
 * since the service can be replaced meanwhile.
 */
#include "services/auth_service.h"

#include <QUuid>
#include <exception>
#include <utility>

#include "core/completion.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "core/uuid.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/loggable_error.h"
#include "platform/key_value_store.h"
#include "platform/secret_store.h"
#include "services/crash_reporter.h"
#include "services/windows_crash_reporter.h"

namespace korvane {

namespace {

const QString kTagEnsure = QStringLiteral("auth.ensureAnonymousSession");
const QString kTagDead = QStringLiteral("auth._restoredSessionIsDead");
const QString kTagReturn = QStringLiteral("auth.returnToGuestOrMint");
const QString kTagLink = QStringLiteral("auth.completeSessionFromUrl");
const QString kTagSignOutToGuest = QStringLiteral("auth.signOutToGuest");

// Built on first use. Assigning a new service destroys the old one, so a reference from instance()
// must not be kept across configureInstance() or resetInstanceForTests().
std::unique_ptr<AuthService>& instanceSlot() {
  static std::unique_ptr<AuthService> slot;
  return slot;
}

// The id of the process-wide crash reporters' user; none clears it.
QCoro::Task<void> setProcessCrashUser(std::optional<QString> id) {
  auto mobile = CrashReporter::instance().setUserId(id);
  co_await std::move(mobile);
  // The reporter above takes the none itself; this one has a separate call for clearing.
  if (id) {
    auto desktop = WindowsCrashReporter::instance().setUser(id);
    co_await std::move(desktop);
  } else {
    auto desktop = WindowsCrashReporter::instance().clearUser();
    co_await std::move(desktop);
  }
}

// A stored local guest id is used as a folder name later: only a real UUID is taken.
bool isLocalGuestId(const QString& text) {
  // The form with braces parses too but has 38 characters, so the length test refuses it.
  // Unreadable texts and the all-zero UUID give a null QUuid.
  return text.size() == 36 && !QUuid::fromString(text).isNull();
}

// Whether the server answered that the user behind the session no longer exists.
bool isUserGone(const AuthError& error, const QString& status, const QString& code) {
  // contains() is case-sensitive, so the message is lowered here and the caller lowers the code.
  // One sign is enough: a 404 with no code counts, and so does a 500 whose message says "User does
  // not exist".
  const QString message = error.message().toLower();
  return code.contains(QLatin1String("user_not_found")) ||
         code.contains(QLatin1String("session_not_found")) ||
         code.contains(QLatin1String("user_banned")) || status == QLatin1String("401") ||
         status == QLatin1String("403") || status == QLatin1String("404") ||
         (message.contains(QLatin1String("user")) && message.contains(QLatin1String("not exist")));
}

// The server refused the refresh token itself (a 4xx but the rate limit); anything else says
// nothing about the token.
bool isRefusedToken(const AuthError& error) {
  // 400 and 403 count as a refusal; 429, 500 and a status of 0 do not.
  return error.status() >= 400 && error.status() < 500 && error.status() != 429;
}

}  // namespace

// One guest creation in progress. It is shared, so callers waiting on done keep it alive after the
// service has let go of it.
struct AuthService::GuestCreation {
  Completion<void> done;
};

AuthService& AuthService::instance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<AuthService>();
  return *slot;
}

// Also replaces a service that instance() had already made with default collaborators.
AuthService& AuthService::configureInstance(AuthServiceDeps deps) {
  instanceSlot() = std::make_unique<AuthService>(std::move(deps));
  return *instanceSlot();
}

void AuthService::resetInstanceForTests() { instanceSlot() = std::make_unique<AuthService>(); }

AuthService::AuthService(AuthServiceDeps deps) : deps_(std::move(deps)) {
  // Filled in here so that setCrashUser() can call it without a check.
  if (!deps_.crashUser) deps_.crashUser = setProcessCrashUser;
  // Set exactly when there is no client, the one case in which currentSession() dereferences it.
  if (!deps_.client) localGuestId_ = localGuestIdIn(deps_.prefs);
}

// Running coroutines hold the same flag, so it outlives the service and tells them not to touch
// its members after a wait.
AuthService::~AuthService() { *alive_ = false; }

// A missing or unusable stored id is replaced by a new one, which is returned without waiting for
// its write. Without preferences each call gives a different id.
QString localGuestIdIn(KeyValueStore* prefs) {
  if (prefs) {
    const QString stored = prefs->readText(QString::fromLatin1(authkeys::kLocalGuestId));
    if (isLocalGuestId(stored)) return stored;
  }
  const QString id = newUuidV4();
  if (prefs) fireAndForget(prefs->writeText(QString::fromLatin1(authkeys::kLocalGuestId), id));
  return id;
}

// ---- State

std::optional<AuthSession> AuthService::currentSession() const {
  // None is possible only with a client; in local mode there is always a guest.
  if (deps_.client) return deps_.client->session();
  AuthSession local;  // no tokens: nothing is ever sent with it
  local.user.id = *localGuestId_;
  local.user.isAnonymous = true;
  return local;
}

std::optional<AuthUser> AuthService::currentUser() const {
  auto session = currentSession();
  if (!session) return std::nullopt;
  return std::move(session->user);
}

// Also false when there is no user at all, so false does not mean that someone is signed in.
bool AuthService::isAnonymous() const {
  const auto user = currentUser();
  return user && user->isAnonymous;
}

bool AuthService::isEmailVerified() const {
  const auto user = currentUser();
  return user && user->emailConfirmedAt.has_value();
}

// A text in the metadata wins, even an empty one; only without it does the email supply the name.
std::optional<QString> AuthService::resolveDisplayName(const AuthUser& user) {
  const auto it = user.userMetadata.find("display_name");
  if (it != user.userMetadata.end() && it->is_string()) {
    return QString::fromStdString(it->get<std::string>());
  }
  if (user.email.isEmpty()) return std::nullopt;
  const auto at = user.email.indexOf(u'@');
  // An email without "@" is used whole; with the "@" at index 3, the first three characters are
  // taken.
  return at < 0 ? user.email : user.email.left(at);
}

// ---- Start and auth-state events

void AuthService::init() {
  if (deps_.client) {
    // The client hands over its latest state at once: the handler also runs for the session
    // restored at start.
    authEvents_ = deps_.client->onAuthStateChange([this](const AuthState& state) {
      // Counted before the handler starts and waits, so completeSessionFromUrl() can compare the
      // number as soon as its exchange fails.
      if (state.event == AuthEvent::SignedIn || state.event == AuthEvent::PasswordRecovery) {
        ++signInEvents_;
      }
      fireAndForget(handleAuthState(state));
    });
  }
  // Needed for local mode above all: without a client no auth event arrives to set the crash user.
  if (const auto user = currentUser()) {
    fireAndForget(setCrashUser(user->id));
    if (user->emailConfirmedAt) fireAndForget(fetchDisplayNameAndNotify(user->id));
  }
  restorePendingEmail();
}

void AuthService::restorePendingEmail() {
  if (!deps_.prefs) return;
  const QString stored =
      deps_.prefs->readText(QString::fromLatin1(authkeys::kPendingVerificationEmail));
  // An empty text counts as nothing pending, and listeners are not disturbed.
  if (stored.isEmpty()) return;
  // A verified user has nothing to wait for; the stored text is left as it is.
  if (isEmailVerified()) return;
  pendingVerificationEmail_ = stored;
  notifyListeners();
}

// Takes the state by value, because the coroutine can go on after the client's callback has
// returned.
QCoro::Task<void> AuthService::handleAuthState(AuthState state) {
  // Copied while the service surely exists; after each wait this copy is tested before a member is
  // used.
  auto alive = alive_;
  const std::optional<QString> uid =
      state.session ? std::optional<QString>(state.session->user.id) : std::nullopt;
  // Ends early, since clearLocalAuthState() also clears the crash user and the display name.
  if (state.event == AuthEvent::SignedOut) {
    auto clearing = clearLocalAuthState();
    co_await std::move(clearing);
    if (*alive) notifyListeners();
    co_return;
  }
  if (uid) {
    auto setting = setCrashUser(*uid);
    co_await std::move(setting);
    if (!*alive) co_return;
  }
  // A recovery sign-in stops here with the display name untouched; clearLocalAuthState() lowers
  // the flag again.
  if (state.event == AuthEvent::PasswordRecovery) {
    isPasswordRecovery_ = true;
    notifyListeners();
    co_return;
  }
  if (!state.session || !state.session->user.emailConfirmedAt) {
    displayName_.reset();
  } else {
    // uid has a value here, because this branch is reached only with a session.
    auto fetching = fetchDisplayName(*uid);
    co_await std::move(fetching);
    if (!*alive) co_return;
  }
  notifyListeners();
}

// A text in the row becomes the name, a missing row or another type falls back to
// resolveDisplayName(), and a failed request changes nothing.
QCoro::Task<void> AuthService::fetchDisplayName(QString userId) {
  if (!deps_.rest) co_return;
  auto alive = alive_;
  std::optional<QString> name;
  try {
    auto reading = deps_.rest->from(QStringLiteral("profiles"))
                       .eq(QStringLiteral("id"), userId)
                       .limit(1)
                       .selectMaybeSingle(QStringLiteral("display_name"));
    const std::optional<BackendJson> row = co_await std::move(reading);
    if (row && row->contains("display_name") && (*row)["display_name"].is_string()) {
      name = QString::fromStdString((*row)["display_name"].get<std::string>());
    }
  } catch (const std::exception&) {
    co_return;  // the name stays as it was
  }
  if (!*alive) co_return;
  if (!name) {
    if (const auto user = currentUser()) name = resolveDisplayName(*user);
  }
  // Assigned even when it is none, which clears an older name.
  displayName_ = name;
}

QCoro::Task<void> AuthService::fetchDisplayNameAndNotify(QString userId) {
  auto alive = alive_;
  auto fetching = fetchDisplayName(std::move(userId));
  co_await std::move(fetching);
  // Listeners are told even when the read failed and the name is unchanged.
  if (*alive) notifyListeners();
}

QCoro::Task<void> AuthService::setCrashUser(std::optional<QString> id) {
  auto setting = deps_.crashUser(std::move(id));
  co_await std::move(setting);
}

QCoro::Task<void> AuthService::clearLocalAuthState() {
  // The fields are reset before the first wait, so code running meanwhile already sees the
  // signed-out state. Listeners are not told here; signOut(), signOutToGuest() and
  // handleAuthState() do that afterwards.
  displayName_.reset();
  pendingVerificationEmail_.reset();
  isPasswordRecovery_ = false;
  auto alive = alive_;
  auto clearing = setCrashUser(std::nullopt);
  co_await std::move(clearing);
  if (!*alive) co_return;
  auto removing = removePendingPreference();
  co_await std::move(removing);
}

QCoro::Task<void> AuthService::removePendingPreference() {
  if (!deps_.prefs) co_return;
  auto removing = deps_.prefs->remove(QString::fromLatin1(authkeys::kPendingVerificationEmail));
  co_await std::move(removing);
}

// ---- Guest sessions

QCoro::Task<void> AuthService::ensureAnonymousSession() {
  // Without a client the local guest already is the session.
  if (!deps_.client) co_return;
  if (currentUser()) {
    // A session restored on this device may belong to a user the server no longer has, so the
    // server is asked before it is kept.
    auto asking = restoredSessionIsDead();
    const bool dead = co_await std::move(asking);
    if (dead) {
      logLine(kTagEnsure,
              QStringLiteral("restored session is dead (user gone) → discard + mint fresh"));
      try {
        auto signingOut = deps_.client->signOut();
        co_await std::move(signingOut);
      } catch (const std::exception&) {
        // The session is given up either way.
      }
      auto clearing = clearLocalAuthState();
      co_await std::move(clearing);
    } else if (currentUser()) {
      co_return;
    }
    // A session the check itself ended (its refresh token refused) leaves no user: make a guest.
  }
  try {
    auto creating = establishGuestSingleFlight([this]() -> QCoro::Task<void> {
      // The stash comes first, so an earlier guest gets its own account back instead of a new one.
      auto restoring = restoreStashedGuest();
      const bool restored = co_await std::move(restoring);
      if (restored) co_return;
      auto minting = mintGuest();
      co_await std::move(minting);
    });
    co_await std::move(creating);
  } catch (const std::exception& error) {
    // The failure stops here: the caller may be left without a user and can call again.
    logLine(kTagEnsure, QStringLiteral("failed (offline?): ") + loggableError(error));
  }
}

// Doubt keeps the session, because a true answer makes ensureAnonymousSession() sign the user out.
QCoro::Task<bool> AuthService::restoredSessionIsDead() {
  if (!deps_.client) co_return false;
  try {
    auto asking = deps_.client->getUser();
    const std::optional<AuthUser> user = co_await std::move(asking);
    // A successful answer that holds no user counts as dead.
    co_return !user.has_value();
  } catch (const AuthRetryableFetchError& error) {
    // This handler has to stand before the one for AuthError, its base; the other way round a
    // network failure would be judged as a server's answer.
    logLine(kTagDead, QStringLiteral("network — keep session: ") + loggableError(error));
    co_return false;
  } catch (const AuthError& error) {
    const QString code = error.code().toLower();
    // A status of 0 or below becomes an empty text, which matches none of the statuses in
    // isUserGone().
    const QString status = error.status() > 0 ? QString::number(error.status()) : QString();
    const bool gone = isUserGone(error, status, code);
    logLine(kTagDead,
            QStringLiteral("server rejected (%1/%2): userGone=%3")
                .arg(status, code, gone ? QStringLiteral("true") : QStringLiteral("false")));
    co_return gone;
  } catch (const std::exception& error) {
    logLine(kTagDead, QStringLiteral("non-auth error — keep: ") + loggableError(error));
    co_return false;
  }
}

// Lets one caller's guest creation serve another. When B arrives while A is creating, B waits; if
// that leaves an anonymous user B is done, otherwise B runs its own create.
QCoro::Task<void> AuthService::establishGuestSingleFlight(
    std::function<QCoro::Task<void>()> create) {
  // The local copy keeps the flight alive during the wait, since its owner drops guestCreation_
  // before completing it.
  if (auto running = guestCreation_) {
    try {
      auto waiting = running->done.wait();
      co_await std::move(waiting);
    } catch (const std::exception&) {
      // Its own caller hears of it; this one tries for itself.
    }
    if (isAnonymous()) co_return;
  }
  auto flight = std::make_shared<GuestCreation>();
  guestCreation_ = flight;
  std::exception_ptr failure;
  try {
    // create is a by-value parameter and lives in this coroutine's frame, so a lambda coroutine's
    // captures stay valid until it has finished.
    auto creating = create();
    co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  // Compared first, because another caller may have put its own flight here. Dropped before done
  // completes, so a woken caller does not find a finished flight.
  if (guestCreation_ == flight) guestCreation_.reset();
  if (failure) {
    // The waiting callers are released with the error too; without this they would wait for ever.
    flight->done.completeWithError(failure);
    std::rethrow_exception(failure);
  }
  flight->done.complete();
}

QCoro::Task<void> AuthService::returnToGuestOrMint() {
  // A failure reaches the caller here, unlike in ensureAnonymousSession(), which logs it.
  auto returning = establishGuestSingleFlight([this] { return doReturnToGuestOrMint(); });
  co_await std::move(returning);
}

QCoro::Task<void> AuthService::doReturnToGuestOrMint() {
  if (isAnonymous()) {  // the local guest always is
    logLine(kTagReturn, QStringLiteral("anon session already present — reuse"));
    co_return;
  }
  auto restoring = restoreStashedGuest();
  const bool restored = co_await std::move(restoring);
  if (restored) co_return;
  auto minting = mintGuest();
  co_await std::move(minting);
  logLine(kTagReturn, QStringLiteral("minted a fresh guest"));
}

QCoro::Task<void> AuthService::mintGuest() {
  // The client is used unchecked: without one ensureAnonymousSession() returns early, and
  // doReturnToGuestOrMint() finds the local guest and stops.
  auto signingIn = deps_.client->signInAnonymously();
  co_await std::move(signingIn);
}

// True means that the client holds the stashed guest's session again; false means no usable token,
// so the caller mints. An AuthError that leaves the token undecided is thrown on after the token
// is written back.
QCoro::Task<bool> AuthService::restoreStashedGuest() {
  if (!deps_.secrets) co_return false;
  const QString key = QString::fromLatin1(authkeys::kStashedGuestRefreshToken);
  auto reading = deps_.secrets->read(key);
  const SecretRead stashed = co_await std::move(reading);
  // A failed read is treated like an empty stash.
  if (!stashed.ok() || stashed.value.isEmpty()) co_return false;
  // Removed before it is tried, so a token is tried once only.
  auto removing = deps_.secrets->remove(key);
  co_await std::move(removing);
  // Holds the error until the handler is left, because the write that puts the token back must be
  // awaited outside it.
  std::exception_ptr keepToken;
  try {
    auto setting = deps_.client->setSessionFromRefreshToken(stashed.value);
    co_await std::move(setting);
    logLine(kTagReturn, QStringLiteral("returned to stashed guest"));
    co_return true;
  } catch (const AuthError& error) {
    // A 401 means the token is spent and falls through to false; a 429, a 500 or a retryable fetch
    // error keeps it.
    if (dynamic_cast<const AuthRetryableFetchError*>(&error) || !isRefusedToken(error)) {
      keepToken = std::current_exception();
    } else {
      logLine(kTagReturn, QStringLiteral("stashed guest token dead (%1) → minting a fresh guest")
                              .arg(loggableError(error)));
    }
  }
  if (keepToken) {
    // Nothing was said about the token itself: it stays for the next attempt.
    auto putBack = deps_.secrets->write(key, stashed.value);
    co_await std::move(putBack);
    std::rethrow_exception(keepToken);
  }
  co_return false;
}

// ---- Sessions

QCoro::Task<AuthResponse> AuthService::refreshSession() {
  if (!deps_.client) {
    // Nothing needs renewing for the local guest, and currentSession() always has a value without
    // a client, so it can be dereferenced.
    const auto local = currentSession();
    co_return AuthResponse{local, local->user};
  }
  auto refreshing = deps_.client->refreshSession();
  co_return co_await std::move(refreshing);
}

QCoro::Task<void> AuthService::completeSessionFromUrl(QUrl link) {
  if (!deps_.client) co_return;
  // Two marks from before the exchange: the user shows a change of account, the count a new
  // sign-in by the same user.
  const auto before = currentUser();
  const std::uint64_t eventsBefore = signInEvents_;
  try {
    auto exchanging = deps_.client->getSessionFromUrl(std::move(link));
    co_await std::move(exchanging);
  } catch (const std::exception& error) {
    // Done only when the client holds a session this link produced (an earlier exchange of the
    // same code won the race); a guest session alone says nothing about the link.
    const auto after = currentUser();
    const bool changed = after && (!before || before->id != after->id);
    // The same guest before and after with the count still 3 means the link did nothing, so the
    // error goes on. Had the count risen to 4, the session would be accepted.
    if (!after || (!changed && signInEvents_ == eventsBefore)) throw;
    logLine(kTagLink, QStringLiteral("exchange failed but a session is established (the client "
                                     "had already used the code): ") +
                          loggableError(error));
  }
}

QCoro::Task<void> AuthService::signOut() {
  auto alive = alive_;
  if (deps_.client) {
    // The client goes first: if its sign-out throws, the local state stays as it was and the
    // caller gets the error.
    auto signingOut = deps_.client->signOut();
    co_await std::move(signingOut);
    if (!*alive) co_return;
  }
  auto clearing = clearLocalAuthState();
  co_await std::move(clearing);
  if (*alive) notifyListeners();
}

QCoro::Task<void> AuthService::signOutToGuest() {
  if (isAnonymous()) {
    logLine(kTagSignOutToGuest, QStringLiteral("already a guest — no-op"));
    co_return;
  }
  // Raised before the sign-out, so listeners called meanwhile can tell this change-over from a
  // plain sign-out.
  isSigningOutToGuest_ = true;
  const auto before = currentUser();
  // Kept for the log line, since the old user can no longer be asked for after the sign-out.
  const QString oldId = before ? before->id : QString();
  try {
    if (deps_.client) {
      auto signingOut = deps_.client->signOut();
      co_await std::move(signingOut);
    }
    auto clearing = clearLocalAuthState();
    co_await std::move(clearing);
    auto returning = returnToGuestOrMint();
    co_await std::move(returning);
  } catch (...) {
    // Lowered on failure too, or it would stay raised with no change-over running.
    isSigningOutToGuest_ = false;
    throw;
  }
  const auto after = currentUser();
  logLine(kTagSignOutToGuest,
          QStringLiteral("from %1 → guest %2").arg(oldId, after ? after->id : QString()));
  notifyListeners();
  isSigningOutToGuest_ = false;
}

}  // namespace korvane
