// The e-mail account operations of the account service: sign-in, sign-up and the guest upgrade,
// the address waiting for its verification, the resend cooldown, password reset and change,
// the display name and the deletion of the account.

#include <QStringList>
#include <exception>
#include <memory>
#include <regex>
#include <utility>

#include "core/log.h"
#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "data/storage/local_save_storage.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/loggable_error.h"
#include "platform/key_value_store.h"
#include "platform/secret_store.h"
#include "services/auth_service.h"
#include "services/crash_reporter.h"
#include "services/windows_crash_reporter.h"

namespace korvane {

namespace {

const QString kTagResend = QStringLiteral("auth_service.resend");
const QString kTagDisplayName = QStringLiteral("auth_service.updateDisplayName");
const QString kTagDelete = QStringLiteral("auth.deleteAccount");
const QString kTagPending = QStringLiteral("auth_service.pendingVerification");

// Milliseconds, like the clock's times. resendCooldownSecs() turns them into whole seconds, so a
// fresh cooldown reads 60 and, one millisecond later, 59.
constexpr int kResendCooldownMs = 60'000;
constexpr int kResendTickMs = 1'000;

const QString kNotSignedIn = QStringLiteral("Not signed in.");
const QString kSaveFailed = QStringLiteral("Failed to save. Try again.");
const QString kProfileMissing =
    QStringLiteral("Profile not found. Sign out and sign back in, then try again.");
const QString kPasswordFailed = QStringLiteral("Failed to update password. Try again.");
const QString kPasswordNetwork =
    QStringLiteral("Network issue — please check your connection and try again.");
const QString kDeleteNotSignedIn = QStringLiteral("You are not signed in.");
const QString kDeleteFailed = QStringLiteral("Could not delete your account. Please try again.");

// Words of a failure that says the connection, not the request, was at fault.
const QStringList kNetworkWords = {
    QStringLiteral("handshake"), QStringLiteral("socket"),  QStringLiteral("connection"),
    QStringLiteral("timed out"), QStringLiteral("timeout"), QStringLiteral("failed host lookup"),
    QStringLiteral("network"),
};

QString textOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The fallback when the dependencies name no clock. startResendCooldown() and resendCooldownSecs()
// must choose their clock the same way, as the end time set by the one is compared with the time
// read by the other.
const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

// No name becomes an explicit JSON null, {"display_name": null}, which tells the backend to clear
// the name; leaving the key out would not mention it at all.
AuthJson nameMetadata(const std::optional<QString>& name) {
  return AuthJson{{"display_name", name ? AuthJson(name->toStdString()) : AuthJson()}};
}

// Unlike nameMetadata(), gives no metadata at all for a missing name, so sign-up and upgrade leave
// the key out. An empty but present name still counts as given and is sent as "".
std::optional<AuthJson> metadataFor(const std::optional<QString>& displayName) {
  if (!displayName) return std::nullopt;
  return nameMetadata(displayName);
}

// Any one of the three signs is enough. The message is lower-cased first, so "Email Rate Limit
// exceeded" matches even without the status or the code.
bool isRateLimit(const AuthError& error) {
  return error.status() == 429 || error.code() == QLatin1String("over_email_send_rate_limit") ||
         error.message().toLower().contains(QLatin1String("rate limit"));
}

}  // namespace

bool isValidEmail(const QString& text) {
  static const std::regex pattern(
      R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?)"
      R"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?)*\.[a-zA-Z]{2,}$)",
      std::regex::ECMAScript);
  // The pattern is ASCII only: any other character fails it, as it would in UTF-16.
  return std::regex_match(text.toStdString(), pattern);
}

// The seconds appear in the text for the local cooldown only: (42, false) reads "Please wait 42s
// before resending." For a server refusal the caller gets them from secondsRemaining().
ResendCooldownException::ResendCooldownException(int secondsRemaining, bool serverRateLimited)
    : std::runtime_error(serverRateLimited ? "The backend refused the e-mail for its rate limit"
                                           : "Please wait " + std::to_string(secondsRemaining) +
                                                 "s before resending."),
      secondsRemaining_(secondsRemaining),
      serverRateLimited_(serverRateLimited) {}

// Throws instead of returning null, so callers can use the reference at once. Operations call it
// before they change any state, or inside a try block when the failure must become a message.
AuthClient& AuthService::requireClient() const {
  if (!deps_.client) throw AuthError(QStringLiteral("No account server is configured."));
  return *deps_.client;
}

// ---- Sign-in, sign-up, upgrade

QCoro::Task<AuthResponse> AuthService::signInWithEmail(QString email, QString password) {
  // Comes first, so that without a backend the call fails before any token is written.
  AuthClient& client = requireClient();
  // Must finish before the sign-in: afterwards the current session may be the account's, and the
  // guest's refresh token could no longer be read from it. A failed write reaches the caller and
  // the sign-in is not tried.
  auto stashing = stashGuestIfAnonymous();
  co_await std::move(stashing);
  auto signingIn = client.signInWithPassword(std::move(email), std::move(password));
  co_return co_await std::move(signingIn);
}

QCoro::Task<void> AuthService::stashGuestIfAnonymous() {
  // Four cases end here without a write: no secret store, no session, a user who is no guest, and
  // a guest without a refresh token. An earlier set-aside token is left as it is in each of them.
  const auto session = currentSession();
  if (!deps_.secrets || !session || !session->user.isAnonymous || session->refreshToken.isEmpty()) {
    co_return;
  }
  auto writing = deps_.secrets->write(QString::fromLatin1(authkeys::kStashedGuestRefreshToken),
                                      session->refreshToken);
  co_await std::move(writing);
}

QCoro::Task<AuthResponse> AuthService::signUpWithEmail(QString email, QString password,
                                                       std::optional<QString> displayName) {
  AuthClient& client = requireClient();
  // Done before the request, and not undone when it fails. It must also come before the address is
  // moved into the options below.
  recordPendingEmail(email);
  // A copy of the shared flag, taken before the first suspension. The service may be destroyed
  // while the request runs; the copy stays readable then, and no member may be touched once it
  // reads false.
  auto alive = alive_;
  SignUpOptions options{std::move(email), std::move(password), metadataFor(displayName),
                        QString::fromLatin1(kAuthCallbackUrl)};
  auto signingUp = client.signUp(std::move(options));
  AuthResponse response = co_await std::move(signingUp);
  // A failed sign-up throws at the await above, so no cooldown starts and the user can try again
  // at once.
  if (*alive) startResendCooldown();
  co_return response;
}

QCoro::Task<AuthResponse> AuthService::upgradeAnonymousAccount(QString email, QString password,
                                                               std::optional<QString> displayName) {
  // Without a backend this branch is taken even for the local guest, and signUpWithEmail() then
  // fails with requireClient()'s AuthError.
  if (!isAnonymous() || !deps_.client) {
    auto signingUp = signUpWithEmail(std::move(email), std::move(password), displayName);
    co_return co_await std::move(signingUp);
  }
  recordPendingEmail(email);
  auto alive = alive_;
  // The attributes change the existing guest user instead of creating another, which is why the id
  // stays and the projects stored under it still belong to the user.
  UserAttributes attributes{std::move(email), std::move(password), metadataFor(displayName)};
  auto updating =
      deps_.client->updateUser(std::move(attributes), QString::fromLatin1(kAuthCallbackUrl));
  AuthUser user = co_await std::move(updating);
  if (*alive) startResendCooldown();
  co_return AuthResponse{std::nullopt, std::move(user)};
}

// ---- The address waiting for its verification

void AuthService::recordPendingEmail(const QString& email) {
  // Memory is set first, so the getter gives the address at once, whatever becomes of the write.
  // Nothing is notified here; sign-up and upgrade notify later through startResendCooldown().
  pendingVerificationEmail_ = email;
  if (!deps_.prefs) return;
  // Not waited for; a failed write leaves the address in memory only.
  fireAndForget([](KeyValueStore* prefs, QString address) -> QCoro::Task<void> {
    // The lambda captures nothing: the store and the address are parameters, which the coroutine
    // copies into its own frame. Captures would die with the temporary lambda while the write is
    // still running. The service is not used either, so it may go first; the store must outlive
    // the write.
    try {
      auto writing =
          prefs->writeText(QString::fromLatin1(authkeys::kPendingVerificationEmail), address);
      co_await std::move(writing);
    } catch (const std::exception& error) {
      logLine(kTagPending, QStringLiteral("could not store the address: ") + loggableError(error));
    }
  }(deps_.prefs, email));
}

void AuthService::markPendingVerification(QString email) { recordPendingEmail(email); }

QCoro::Task<bool> AuthService::emailPendingVerification(QString email) {
  if (!deps_.client || !deps_.rest) co_return false;
  try {
    auto asking = deps_.rest->rpc(QStringLiteral("email_pending_verification"),
                                  BackendJson{{"p_email", email.toStdString()}});
    const BackendJson answer = co_await std::move(asking);
    // Only a JSON true counts. A null, a number or the text "true" gives false, and the type check
    // keeps get<bool>() from throwing.
    co_return answer.is_boolean() && answer.get<bool>();
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<void> AuthService::clearPendingVerification() {
  // With no address in memory there is nothing to tell the listeners, and the stored preference is
  // not touched.
  if (!pendingVerificationEmail_) co_return;
  pendingVerificationEmail_.reset();
  notifyListeners();
  auto removing = removePendingPreference();
  co_await std::move(removing);
}

QCoro::Task<void> AuthService::cancelPendingUpgrade() {
  // No check for a recorded address here, unlike clearPendingVerification(): the preference is
  // removed in any case. The listeners hear of it after the removal, so the liveness flag is
  // needed.
  pendingVerificationEmail_.reset();
  auto alive = alive_;
  auto removing = removePendingPreference();
  co_await std::move(removing);
  if (*alive) notifyListeners();
}

// ---- Verification e-mails and their cooldown

QCoro::Task<void> AuthService::resendVerificationEmail(QString email) {
  // Read once, so that the log line, the check and the exception all carry the same number.
  const int secs = resendCooldownSecs();
  logLine(kTagResend,
          QStringLiteral("called: email=%1 inCooldown=%2 cooldownSecs=%3")
              .arg(maskedEmail(email), secs > 0 ? QStringLiteral("true") : QStringLiteral("false"))
              .arg(secs));
  // Checked before the backend is looked up, so a running cooldown sends no request. With less
  // than a second left the value is already 0 and the resend goes through.
  if (secs >= 1) {
    logLine(kTagResend, QStringLiteral("blocked by UI cooldown"));
    throw ResendCooldownException(secs, false);
  }
  AuthClient& client = requireClient();
  auto alive = alive_;
  try {
    auto sending = client.resendSignUpConfirmation(email, QString::fromLatin1(kAuthCallbackUrl));
    co_await std::move(sending);
  } catch (const AuthError& error) {
    // Other authentication errors are rethrown unchanged and start no cooldown. This handler must
    // stand before the one for std::exception, or a rate limit would be treated as an unexpected
    // error.
    if (!isRateLimit(error)) {
      logLine(kTagResend, loggableError(error));
      throw;
    }
    logLine(kTagResend, QStringLiteral("429 rate-limit → starting cooldown"));
    if (*alive) startResendCooldown();
    // Read after the start above, so it gives the fresh cooldown, 60 or just below. An exception
    // thrown inside a handler is not caught by the handler next to it, so it goes straight to the
    // caller.
    throw ResendCooldownException(*alive ? resendCooldownSecs() : 0, true);
  } catch (const std::exception& error) {
    logLine(kTagResend, QStringLiteral("unexpected error: ") + loggableError(error));
    throw;
  }
  logLine(kTagResend, QStringLiteral("success → starting 60s cooldown"));
  if (*alive) startResendCooldown();
}

void AuthService::startResendCooldown() {
  const Clock& clock = deps_.clock ? *deps_.clock : systemClock();
  TimerSource& timers = deps_.timers ? *deps_.timers : TimerSource::system();
  resendCooldownEndMs_ = clock.nowMs() + kResendCooldownMs;
  // A restart while a cooldown runs moves the end and replaces the ticker, so two tickers never
  // notify side by side.
  resendTimer_.cancel();
  // The handle is a member: the ticker never outlives the service.
  resendTimer_ = timers.repeating(kResendTickMs, [this] {
    // Notifies before the check, so the listeners also hear of the tick at which the value has
    // reached 0 and can offer the resend again. After that tick the timer stops itself.
    notifyListeners();
    if (resendCooldownSecs() < 1) resendTimer_.cancel();
  });
  notifyListeners();
}

// Rounds down: 59,999 ms left give 59, and 999 ms give 0. An end in the past gives 0 as well, so
// the stored end need not be cleared when the cooldown is over.
int AuthService::resendCooldownSecs() const {
  if (!resendCooldownEndMs_) return 0;
  const Clock& clock = deps_.clock ? *deps_.clock : systemClock();
  const std::int64_t leftMs = *resendCooldownEndMs_ - clock.nowMs();
  return leftMs <= 0 ? 0 : static_cast<int>(leftMs / 1000);
}

// ---- Passwords

QCoro::Task<void> AuthService::sendPasswordReset(QString email) {
  AuthClient& client = requireClient();
  auto sending = client.recoverPassword(std::move(email), QString::fromLatin1(kAuthCallbackUrl));
  co_await std::move(sending);
}

// Tests the type first, then the text. The message is lower-cased because the words are:
// "Connection reset by peer" matches "connection".
bool AuthService::isRetryableAuthError(const std::exception& error) {
  if (dynamic_cast<const AuthRetryableFetchError*>(&error)) return true;
  const QString message = textOf(error).toLower();
  for (const QString& word : kNetworkWords) {
    if (message.contains(word)) return true;
  }
  return false;
}

// At most two attempts. A dropped socket on the first leads to the second; if that fails the same
// way, the network message is returned. A refusal such as a too short password ends the loop at
// once with the backend's own text.
QCoro::Task<std::optional<QString>> AuthService::updatePassword(QString password) {
  auto alive = alive_;
  for (int attempt = 1;; ++attempt) {
    // Checked on each pass, as the second one follows a suspension during which the service may
    // have gone.
    if (!*alive) co_return kPasswordFailed;
    try {
      AuthClient& client = requireClient();
      UserAttributes attributes;
      // Copied, not moved: a second attempt needs the password again.
      attributes.password = password;
      auto updating = client.updateUser(std::move(attributes));
      co_await std::move(updating);
      if (*alive) {
        isPasswordRecovery_ = false;
        notifyListeners();
      }
      co_return std::nullopt;
    } catch (const AuthError& error) {
      const bool retryable = isRetryableAuthError(error);
      if (attempt == 1 && retryable) continue;  // at once: a dropped connection often is momentary
      // This is also the way out without a backend: requireClient()'s AuthError has none of the
      // network words, so its message is shown after the first attempt.
      co_return retryable ? kPasswordNetwork : error.message();
    } catch (const std::exception&) {
      // An exception that is not an AuthError is not retried, even when its text names the
      // network.
      co_return kPasswordFailed;
    }
  }
}

// ---- Display name

QCoro::Task<std::optional<QString>> AuthService::updateDisplayName(QString name) {
  const auto user = currentUser();
  if (!user) {
    logLine(kTagDisplayName, QStringLiteral("no currentUser"));
    co_return kNotSignedIn;
  }
  // Kept as a copy, so that the row written after the first await belongs to the user who asked,
  // even if the session has changed meanwhile.
  const QString uid = user->id;
  // An empty name becomes none, stored as null in both places. Spaces are not trimmed here, so a
  // name of blanks counts as a name.
  const std::optional<QString> value = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
  logLine(kTagDisplayName, QStringLiteral("uid=%1 %2")
                               .arg(uid, value ? QStringLiteral("setting the name")
                                               : QStringLiteral("clearing the name")));
  auto alive = alive_;
  try {
    AuthClient& client = requireClient();
    UserAttributes attributes;
    attributes.metadata = nameMetadata(value);
    auto updating = client.updateUser(std::move(attributes));
    co_await std::move(updating);
  } catch (const std::exception& error) {
    logLine(kTagDisplayName, QStringLiteral("auth.updateUser failed: ") + loggableError(error));
    co_return kSaveFailed;
  }
  BackendJson rows;
  try {
    // The flag is tested first because deps_ belongs to the service. The error is caught just
    // below and becomes the save-failed message; the metadata already holds the new name then, and
    // a repeated call writes both again.
    if (!*alive || !deps_.rest) throw StateError("No backend client for the profiles table");
    auto writing =
        deps_.rest->from(QStringLiteral("profiles"))
            .eq(QStringLiteral("id"), uid)
            .update(BackendJson{{"display_name",
                                 value ? BackendJson(value->toStdString()) : BackendJson()}},
                    QStringLiteral("id, display_name"));
    rows = co_await std::move(writing);
  } catch (const std::exception& error) {
    logLine(kTagDisplayName,
            QStringLiteral("profiles write failed after auth succeeded: ") + loggableError(error));
    co_return kSaveFailed;
  }
  logLine(kTagDisplayName,
          QStringLiteral("result: %1 rows").arg(rows.is_array() ? qsizetype(rows.size()) : 0));
  // An update whose filter matches no row is not an error for the backend; the returned rows are
  // the only sign of it. One row back means the name was saved.
  if (!rows.is_array() || rows.empty()) {
    logLine(kTagDisplayName, QStringLiteral("0 rows matched — profile row missing for uid=") + uid);
    co_return kProfileMissing;
  }
  if (*alive) {
    // Set only after both writes succeeded, so the screens do not show a name that the profile row
    // lacks.
    displayName_ = value;
    notifyListeners();
  }
  co_return std::nullopt;
}

// ---- Account deletion

QCoro::Task<std::optional<QString>> AuthService::deleteAccount() {
  const auto user = currentUser();
  if (!user || user->id.isEmpty()) co_return kDeleteNotSignedIn;
  const QString uid = user->id;
  auto alive = alive_;
  try {
    // Thrown inside the try block, so a missing backend ends in the same message as a refused
    // deletion, with local data untouched.
    if (!deps_.client || !deps_.rest) throw StateError("No account server is configured");
    auto deleting = deps_.rest->rpc(QStringLiteral("delete_own_account"));
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    logLine(kTagDelete, QStringLiteral("server delete failed: ") + loggableError(error));
    co_return kDeleteFailed;
  }
  // The account is already deleted on the server, so this is a success even though nobody is left
  // to clean up locally.
  if (!*alive) co_return std::nullopt;
  // Set only once the server has deleted the account, and before the sign-out below, so that the
  // missing user is not taken for an expired session.
  isDeletingAccount_ = true;
  try {
    auto cleaning = cleanUpDeletedAccount(uid);
    co_await std::move(cleaning);
  } catch (...) {
    // The steps catch std::exception only; anything else arrives here, and the flag must not stay
    // set.
    if (*alive) isDeletingAccount_ = false;
    throw;
  }
  if (*alive) isDeletingAccount_ = false;
  co_return std::nullopt;
}

// Nothing after the server's deletion can fail the operation: each step is logged and skipped.
QCoro::Task<void> AuthService::cleanUpDeletedAccount(QString userId) {
  struct Step {
    const char* failure;
    std::function<QCoro::Task<void>()> run;
  };
  // The order counts: the guest session comes last, because a sign-out after it would end the new
  // guest. The table lives in the coroutine's frame, so the lambdas and the id they hold last
  // through every await.
  const Step steps[] = {
      {"local wipe failed (ignored): ", [this, userId] { return wipePartition(userId); }},
      {"crash-reporter cleanup failed (ignored): ", [this] { return closeCrashReports(); }},
      {"signOut failed (ignored): ", [this] { return signOut(); }},
      {"guest re-establish failed (ignored): ", [this] { return returnToGuestOrMint(); }},
  };
  auto alive = alive_;
  for (const Step& step : steps) {
    // The lambdas use the service itself, so it is checked before each step. A failed step does
    // not stop the next: the guest session is tried even when the sign-out failed.
    if (!*alive) co_return;
    try {
      auto running = step.run();
      co_await std::move(running);
    } catch (const std::exception& error) {
      logLine(kTagDelete, QString::fromUtf8(step.failure) + loggableError(error));
    }
  }
}

QCoro::Task<void> AuthService::wipePartition(QString userId) {
  // The id names a folder under the projects root: anything but one plain name could reach
  // beyond the user's own partition.
  if (!isRecordId(userId)) {
    // Within the account deletion this is logged as a failed wipe, and the other steps still run.
    throw ArgumentError("The user id is not a safe folder name; nothing was deleted");
  }
  if (deps_.wipePartition) {
    auto wiping = deps_.wipePartition(std::move(userId));
    co_await std::move(wiping);
  } else {
    auto wiping = LocalSaveStorage::deletePartitionFor(std::move(userId));
    co_await std::move(wiping);
  }
}

// Stops at its first failure. The saved reports carry the deleted user's id: they go before
// the reporter closes, or the next start would send them.
QCoro::Task<void> AuthService::closeCrashReports() {
  auto mobile = CrashReporter::instance().deleteUnsentReports();
  co_await std::move(mobile);
  // A failure here or above leaves the desktop reporter open with its reports; the deletion logs
  // it and goes on to the sign-out.
  auto clearing = setCrashUser(std::nullopt);
  co_await std::move(clearing);
  auto& desktop = WindowsCrashReporter::instance();
  auto deleting = desktop.deleteUnsentReports();
  co_await std::move(deleting);
  auto closing = desktop.close();
  co_await std::move(closing);
}

}  // namespace korvane
