/*
 * Runs the sign-in life of one user: requests go out through one HTTP helper, and an answer that
 * holds a session is parsed, made current, written to the keyring and then announced to listeners,
 * in that order. Token renewals pass through a single gate, so that a refresh token is not sent
 * twice at once by the timer, a request and an explicit call. Calls that need a token first ask
 * for a fresh session, which renews it when little time is left. Links requested by e-mail depend
 * on a verifier kept from the request until the code comes back. The restore at start has to run
 * first, because it decides whether the keyring is used at all.
 */
#include "platform/backend/auth_client.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <array>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/log.h"
#include "core/task_helpers.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/http_exchange.h"
#include "platform/secret_store.h"

namespace korvane {

namespace {

const QString kLogTag = QStringLiteral("backend.auth");
// How the stored verifier of a password-recovery link is marked.
const QString kRecoveryMark = QStringLiteral("/PASSWORD_RECOVERY");
// A token with less than this left is not sent even when its renewal failed: it would arrive
// expired.
constexpr std::int64_t kMinUsableMs = 5'000;

std::string utf8(const QString& text) { return text.toStdString(); }

// A missing key and a value that is not a string both give an empty text, so callers need one
// isEmpty() check and wrong types in an outside answer do not throw.
QString text(const AuthJson& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// A whole number of seconds or milliseconds; 0 when absent, not a number or beyond 64 bits (a
// float outside that range has no integer value at all).
std::int64_t integer(const AuthJson& object, const char* key) {
  constexpr double kLimit = 9.2e18;  // below 2^63
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  // Checked before the plain integer read at the end: 2^63 or more would turn negative in a signed
  // type, so it counts as absent.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    return value > std::uint64_t(INT64_MAX) ? 0 : std::int64_t(value);
  }
  if (it->is_number_float()) {
    const double value = it->get<double>();
    // A fraction is cut off, so 3600.5 gives 3600. Converting a double beyond the range is
    // undefined behaviour, and NaN fails both comparisons, so each of these gives 0.
    return value > -kLimit && value < kLimit ? std::int64_t(value) : 0;
  }
  return it->get<std::int64_t>();
}

// a + b * scale, held at the ends of the 64-bit range instead of overflowing.
std::int64_t saturatingAddScaled(std::int64_t a, std::int64_t b, std::int64_t scale) {
  std::int64_t product = 0, sum = 0;
  // The sign of b alone picks the end of the range, which holds as long as scale is positive; the
  // callers here pass 1000.
  if (__builtin_mul_overflow(b, scale, &product)) return b > 0 ? INT64_MAX : INT64_MIN;
  // A sum can only overflow when both parts have the same sign, so the sign of the product tells
  // which end was passed.
  if (__builtin_add_overflow(a, product, &sum)) return product > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Statuses that say nothing about the token or the request itself. call() turns them into the
// retryable error, which leaves the session in place; a 500 is not among them and becomes a plain
// AuthError.
bool isRetryableStatus(int status) { return status == 502 || status == 503 || status == 504; }

}  // namespace

// Works for bodies that are not JSON too: anything but an object leaves both texts empty, and the
// reason or "HTTP 500" becomes the message.
AuthError authErrorFrom(int status, const QByteArray& data, const QString& reason) {
  const AuthJson body = parseOutsideJson<AuthJson>(data.toStdString());
  QString message, code;
  if (body.is_object()) {
    // The order matters because "error" is a short code in one form and may be the only text in
    // another. With {"error": "invalid_grant", "error_description": "Bad token"} the message is
    // "Bad token" and the code "invalid_grant".
    for (const char* key : {"msg", "message", "error_description", "error"}) {
      message = text(body, key);
      if (!message.isEmpty()) break;
    }
    // A numeric "code", such as 400, is skipped because text() takes strings only; the search then
    // goes on to "error".
    for (const char* key : {"error_code", "code", "error"}) {
      code = text(body, key);
      if (!code.isEmpty()) break;
    }
  }
  if (message.isEmpty()) {
    message = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason;
  }
  return AuthError(message, status, code);
}

// Builds the form that sessionFromPersisted reads back, so a key renamed here has to be renamed
// there, and sessions already stored under the old key would lose that value.
QString persistedForm(const AuthSession& session) {
  AuthJson user = {{"id", utf8(session.user.id)},
                   {"email", utf8(session.user.email)},
                   {"is_anonymous", session.user.isAnonymous}};
  if (!session.user.newEmail.isEmpty()) user["new_email"] = utf8(session.user.newEmail);
  if (session.user.emailConfirmedAt) {
    user["email_confirmed_at"] = utf8(session.user.emailConfirmedAt->toIsoString());
  }
  // Only the display name is taken from the metadata, since the rest can be of any size and the
  // whole form has to fit one credential.
  auto name = session.user.userMetadata.find("display_name");
  if (name != session.user.userMetadata.end() && name->is_string()) {
    user["user_metadata"] = {{"display_name", *name}};
  }
  AuthJson json = {
      {"access_token", utf8(session.accessToken)}, {"refresh_token", utf8(session.refreshToken)},
      {"token_type", utf8(session.tokenType)},     {"expires_in", session.expiresInSecs},
      {"expires_at_ms", session.expiresAtMs},      {"user", user}};
  std::string form = json.dump();
  // The size is counted in UTF-8 bytes, not characters. A form of 2600 bytes is tried again
  // without the display name; if it is still above 2500, the result is empty and persistSession
  // removes the entry instead.
  if (form.size() > AuthClient::kPersistedSessionLimitBytes && user.contains("user_metadata")) {
    json["user"].erase("user_metadata");  // the display name is fetched again when needed
    form = json.dump();
  }
  if (form.size() > AuthClient::kPersistedSessionLimitBytes) return {};
  return QString::fromStdString(form);
}

std::optional<AuthSession> sessionFromPersisted(const QString& form) {
  const AuthJson json = parseOutsideJson<AuthJson>(utf8(form));
  // The key has to be checked before the lookup below: reading an absent key of a const JSON
  // object is undefined behaviour.
  if (!json.is_object() || !json.contains("user")) return std::nullopt;
  auto user = AuthUser::fromJson(json["user"]);
  AuthSession session;
  session.accessToken = text(json, "access_token");
  session.refreshToken = text(json, "refresh_token");
  session.tokenType = text(json, "token_type");
  session.expiresInSecs = integer(json, "expires_in");
  // A missing expiry reads as 0, which counts as long expired, so the session is still accepted
  // and is renewed before its first use.
  session.expiresAtMs = integer(json, "expires_at_ms");
  if (!user || session.accessToken.isEmpty() || session.refreshToken.isEmpty()) {
    return std::nullopt;
  }
  session.user = std::move(*user);
  return session;
}

// Used for each token grant and for a sign-up that signs in at once. It throws before anything is
// stored, so a malformed answer leaves the current session as it was.
AuthSession sessionFromAnswer(const AuthJson& answer, std::int64_t nowMs) {
  AuthSession session;
  if (answer.is_object()) {
    session.accessToken = text(answer, "access_token");
    session.refreshToken = text(answer, "refresh_token");
    const QString type = text(answer, "token_type");
    // An absent type keeps the default that AuthSession starts with.
    if (!type.isEmpty()) session.tokenType = type;
    session.expiresInSecs = integer(answer, "expires_in");
  }
  auto user = answer.is_object() && answer.contains("user") ? AuthUser::fromJson(answer["user"])
                                                            : std::nullopt;
  if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user) {
    throw FormatError("The authentication service's answer holds no session");
  }
  session.user = std::move(*user);
  // From the lifetime rather than the service's "expires_at", so that a clock that differs from
  // the server's cannot make a token look fresher than it is.
  session.expiresAtMs = session.expiresInSecs > 0
                            ? saturatingAddScaled(nowMs, session.expiresInSecs, 1000)
                            : saturatingAddScaled(0, integer(answer, "expires_at"), 1000);
  return session;
}

QString signInLinkCode(const QUrl& link) {
  // The service puts its parameters in the query or, for some flows, in the fragment.
  const QUrlQuery query(link.query());
  const QUrlQuery fragment(link.fragment());
  // The query wins over the fragment when both hold the key. QUrlQuery leaves a plus sign alone,
  // although form encoding writes a space that way, so "link+has+expired" is turned into words
  // here.
  auto param = [&](const QString& key) {
    QString value = query.queryItemValue(key, QUrl::FullyDecoded);
    if (value.isEmpty()) value = fragment.queryItemValue(key, QUrl::FullyDecoded);
    return value.replace(u'+', u' ');
  };
  const QString error = param(QStringLiteral("error"));
  const QString errorCode = param(QStringLiteral("error_code"));
  const QString description = param(QStringLiteral("error_description"));
  // Errors are looked for before the code, so a link that carries any of the three is refused even
  // if it also has a code.
  if (!error.isEmpty() || !errorCode.isEmpty() || !description.isEmpty()) {
    // The more specific "error_code" is preferred: error=access_denied with error_code=otp_expired
    // gives "otp_expired". The message falls back from the description to the error and then to
    // the code, so it is not empty.
    const QString code = errorCode.isEmpty() ? error : errorCode;
    logLine(kLogTag, QStringLiteral("The sign-in link carries an error (%1)").arg(code));
    throw AuthError(description.isEmpty() ? (error.isEmpty() ? code : error) : description, 0,
                    code);
  }
  const QString code = param(QStringLiteral("code"));
  if (code.isEmpty()) {
    throw AuthError(QStringLiteral("The sign-in link holds no code"), 0);
  }
  return code;
}

AuthJson parseAuthAnswer(const QByteArray& body) {
  // Some successful answers have no body, sign-out for one; null lets those callers ignore the
  // result, while callers that need a session or a user reject it themselves.
  if (body.trimmed().isEmpty()) return AuthJson();
  AuthJson json = parseOutsideJson<AuthJson>(body.toStdString());
  // The parser reports bad input through a discarded value rather than by throwing, so it has to
  // be checked before the JSON is used.
  if (json.is_discarded()) throw FormatError("The authentication service's answer is not JSON");
  return json;
}

QString newCodeVerifier() {
  std::array<quint32, 12> words{};  // 48 random bytes: 64 characters of base64url
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString codeChallengeFor(const QString& verifier) {
  // The hash covers the verifier's text, not the 48 bytes behind it, because the service hashes
  // the text it receives later. The 32 bytes of the digest give 43 characters once the padding is
  // dropped.
  const QByteArray digest =
      QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
  return QString::fromLatin1(
      digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// One renewal on its way. Callers that bring the same token wait on its completion and get the
// same session or the same error.
struct AuthClient::Refresh {
  QString refreshToken;
  Completion<AuthSession> done;
};

// The defaults describe the commonest request, a POST with the publishable key, so each caller
// sets only what differs.
struct AuthClient::Call {
  QByteArray method = "POST";
  QString path;  // below "/auth/v1"
  QUrlQuery query;
  std::optional<AuthJson> body;
  std::optional<QString> accessToken;  // none: the publishable key is the bearer
  QString what;                        // for log lines; the path when empty
};

AuthClient::Call AuthClient::tokenGrant(const QString& grant, AuthJson body) {
  Call request;
  request.path = QStringLiteral("/token");
  request.query.addQueryItem(QStringLiteral("grant_type"), grant);
  request.body = std::move(body);
  // The label names the grant only; the body, which holds passwords and tokens, stays out of it.
  request.what = QStringLiteral("POST /token (%1)").arg(grant);
  return request;
}

QCoro::Task<AuthSession> AuthClient::startSession(Call request, AuthEvent event) {
  auto calling = call(std::move(request));
  const AuthJson answer = co_await std::move(calling);
  // The clock is read after the answer has arrived, so the lifetime counts from the arrival, not
  // from the moment the request was sent.
  AuthSession session = sessionFromAnswer(answer, clock_.nowMs());
  auto adopting = adoptSession(session, event);
  co_await std::move(adopting);
  co_return session;
}

AuthClient::AuthClient(BackendConfig config, SecretStore& secrets, const Clock& clock,
                       TimerSource& timers, AuthClientOptions options)
    : config_(std::move(config)),
      secrets_(secrets),
      clock_(clock),
      timers_(timers),
      options_(options),
      network_(std::make_shared<QNetworkAccessManager>()) {
  while (config_.url.endsWith(u'/')) config_.url.chop(1);
}

AuthClient::~AuthClient() {
  // Set first: aborting a request resumes the coroutine that waits for it, and whatever that one
  // does next must not reach listeners while the client is being destroyed.
  closing_ = true;
  refreshTimer_.cancel();
  // Requests still running fail now, as missing answers, instead of never finishing.
  const auto running = network_->findChildren<QNetworkReply*>();
  for (QNetworkReply* reply : running) reply->abort();
}

std::optional<AuthUser> AuthClient::user() const {
  if (!session_) return std::nullopt;
  return session_->user;
}

// Answers at once and does not renew, so the token may have expired; sessionForRequest() is the
// way to get one fit for sending.
std::optional<BackendSession> AuthClient::currentSession() const {
  if (!session_) return std::nullopt;
  return session_->toBackendSession();
}

Subscription AuthClient::onAuthStateChange(std::function<void(const AuthState&)> listener) {
  if (latest_) {
    // A copy, because the listener may cause an event that overwrites latest_ while it still reads
    // this state.
    const AuthState latest = *latest_;
    listener(latest);
  }
  return states_.listen(std::move(listener));
}

void AuthClient::emitState(AuthEvent event) {
  if (closing_) return;
  // A copy: a listener may cause the next event while the others still get this one.
  const AuthState state{event, session_};
  // Set before publishing, so a listener that subscribes during the publishing gets this state and
  // not the one before.
  latest_ = state;
  states_.publish(state);
}

// Negative once the token has expired. Callers compare it with a margin, so an expired token and
// one about to expire take the same path.
std::int64_t AuthClient::remainingMs() const {
  return session_ ? session_->expiresAtMs - clock_.nowMs() : 0;
}

// ---- Start and the session's life

QCoro::Task<void> AuthClient::initialize() {
  auto probing = secrets_.isAvailable();
  // Decided before anything is read or written: persistSession and the verifier's storage skip the
  // keyring while this is false.
  persists_ = co_await std::move(probing);
  if (!persists_) {
    logLine(kLogTag, QStringLiteral("No keyring for credentials: sign-in will not be remembered "
                                    "after the application closes"));
  } else {
    auto reading = secrets_.read(QString::fromLatin1(kSessionKey));
    const SecretRead stored = co_await std::move(reading);
    if (stored.ok()) {
      session_ = sessionFromPersisted(stored.value);
      if (!session_) {
        logLine(kLogTag, QStringLiteral("The stored session could not be read: discarded"));
        auto removing = secrets_.remove(QString::fromLatin1(kSessionKey));
        co_await std::move(removing);
      }
    } else if (stored.status != SecretStatus::NotFound) {
      logLine(kLogTag, QStringLiteral("The stored session could not be read (%1)")
                           .arg(secretStatusName(stored.status)));
    }
  }
  if (session_)
    logLine(kLogTag, QStringLiteral("Restored the session of user ") + session_->user.id);
  // Sent even when there is no session, so listeners learn that the restore is over. It comes
  // before the renewal starts, so the initial state is not overtaken by a refreshed one.
  emitState(AuthEvent::InitialSession);
  if (options_.autoRefresh) startAutoRefresh();
}

void AuthClient::startAutoRefresh() {
  refreshTimer_ = timers_.repeating(kRefreshCheckMs, [this] { fireAndForget(checkRefresh()); });
  // Checks at once as well, so a restored session that has run out is not left until the next
  // tick.
  fireAndForget(checkRefresh());
}

// Stops the timed checks only. A renewal already running goes on, and freshSession still renews
// when a call needs it.
void AuthClient::stopAutoRefresh() { refreshTimer_.cancel(); }

QCoro::Task<void> AuthClient::checkRefresh() {
  // With a check every 30 s and a margin of 90 s, a renewal that gets no answer has about two more
  // tries before the token expires. The check also steps aside while any renewal is running.
  if (!session_ || refresh_ || remainingMs() > kRefreshMarginMs) co_return;
  try {
    auto refreshing = refreshWith(session_->refreshToken, AuthEvent::TokenRefreshed);
    co_await std::move(refreshing);
  } catch (AuthError& error) {
    // Logged where it arose; a session kept for want of an answer is tried at the next check.
    // Passed on marked, so the error hooks know it came from this background work.
    error.markRaisedByBackgroundRefresh();
    throw;
  } catch (const std::exception&) {
    // Logged where it arose.
  }
}

// The new session is current before the keyring is written, so calls made meanwhile already use
// it. Listeners hear of it only after the write has ended, whether or not that worked.
QCoro::Task<void> AuthClient::adoptSession(AuthSession session, AuthEvent event) {
  logLine(kLogTag, authEventName(event) + QStringLiteral(": user ") + session.user.id +
                       (session.user.isAnonymous ? QStringLiteral(" (guest)") : QString()));
  session_ = std::move(session);
  auto persisting = persistSession();
  co_await std::move(persisting);
  emitState(event);
}

// Emits nothing; the callers send the signed-out event after it, when the keyring entry has been
// dealt with.
QCoro::Task<void> AuthClient::dropSession() {
  session_.reset();
  auto persisting = persistSession();
  co_await std::move(persisting);
}

// Brings the keyring in line with session_. A failure is only logged, since the session in memory
// stays usable for this run.
QCoro::Task<void> AuthClient::persistSession() {
  if (!persists_) co_return;
  const QString key = QString::fromLatin1(kSessionKey);
  QString form = session_ ? persistedForm(*session_) : QString();
  if (session_ && form.isEmpty()) {
    logLine(kLogTag, QStringLiteral("The session is too large for the keyring: it will not be "
                                    "remembered after the application closes"));
  }
  SecretStatus status;
  // Taken for no session and for one too large to store. Removing the entry in the second case
  // keeps an older session from being restored at the next start.
  if (form.isEmpty()) {
    auto removing = secrets_.remove(key);
    status = co_await std::move(removing);
  } else {
    auto writing = secrets_.write(key, std::move(form));
    status = co_await std::move(writing);
  }
  if (status != SecretStatus::Ok) {
    logLine(
        kLogTag,
        QStringLiteral("The keyring did not take the session (%1)").arg(secretStatusName(status)));
  }
}

// ---- Renewal

QCoro::Task<AuthSession> AuthClient::refreshWith(QString refreshToken, AuthEvent event) {
  // One renewal at a time: a caller with the same token shares the running one; another waits
  // for it to end first.
  while (refresh_) {
    // This copy keeps the Refresh alive after refresh_ has been reset by the caller that started
    // it.
    auto running = refresh_;
    auto waiting = running->done.wait();
    // The one who joins takes part in the running renewal as it is, so only the event given by the
    // caller that started it is emitted.
    if (running->refreshToken == refreshToken) co_return co_await std::move(waiting);
    try {
      co_await std::move(waiting);
    } catch (const std::exception&) {
      // Its own caller hears of it.
    }
  }
  auto flight = std::make_shared<Refresh>();
  flight->refreshToken = refreshToken;
  refresh_ = flight;
  std::exception_ptr failure;
  std::optional<AuthSession> renewed;
  try {
    auto running = runRefresh(refreshToken, event);
    renewed = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the completion is signalled, so that waiters find the gate open when they
  // resume. The other way round they would see the finished renewal as still running.
  if (refresh_ == flight) refresh_.reset();
  if (failure) {
    flight->done.completeWithError(failure);
    std::rethrow_exception(failure);
  }
  flight->done.complete(*renewed);
  co_return std::move(*renewed);
}

// Does the request itself; refreshWith is its only caller and makes sure that one runs at a time.
QCoro::Task<AuthSession> AuthClient::runRefresh(QString refreshToken, AuthEvent event) {
  std::exception_ptr failure;
  bool dropIt = false;
  try {
    auto starting = startSession(
        tokenGrant(QStringLiteral("refresh_token"), {{"refresh_token", utf8(refreshToken)}}),
        event);
    co_return co_await std::move(starting);
  } catch (const AuthRetryableFetchError&) {
    logLine(kLogTag, QStringLiteral("Token refresh got no answer: the session stays"));
    throw;
  } catch (const AuthError& error) {
    // A refusal of the token itself (4xx but the rate limit) ends the session it belongs to;
    // a server fault leaves it for the next attempt.
    const bool refused = error.status() >= 400 && error.status() < 500 && error.status() != 429;
    if (!refused) throw;
    // The session may have changed while the request was out, or the token may have been a foreign
    // one from setSessionFromRefreshToken. Its refusal then must not sign out the current user.
    dropIt = session_ && session_->refreshToken == refreshToken;
    logLine(kLogTag, QStringLiteral("The refresh token was refused (%1 %2)%3")
                         .arg(error.status())
                         .arg(error.code(), dropIt ? QStringLiteral(": signed out") : QString()));
    // The error is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and dropping the session has to wait for the keyring.
    failure = std::current_exception();
  }
  if (dropIt) {
    auto dropping = dropSession();
    co_await std::move(dropping);
    emitState(AuthEvent::SignedOut);
  }
  std::rethrow_exception(failure);
}

QCoro::Task<std::optional<AuthSession>> AuthClient::freshSession() {
  if (!session_) co_return std::nullopt;
  // Never "co_return session_": QCoro's return_value moves from a non-const lvalue.
  if (remainingMs() > kRefreshMarginMs) co_return std::as_const(session_);
  bool keep = false;
  try {
    auto refreshing = refreshWith(session_->refreshToken, AuthEvent::TokenRefreshed);
    co_return co_await std::move(refreshing);
  } catch (const AuthRetryableFetchError&) {
    // Offline: a token that still works a while is used as it is; an expired one is not sent.
    keep = session_ && remainingMs() > kMinUsableMs;
    if (!keep) throw;
  }
  co_return std::as_const(session_);
}

// Having no session is an ordinary result here, unlike in requireSession, which throws. A failed
// renewal still reaches the caller as an error.
QCoro::Task<std::optional<BackendSession>> AuthClient::sessionForRequest() {
  auto fresh = freshSession();
  const std::optional<AuthSession> session = co_await std::move(fresh);
  if (!session) co_return std::nullopt;
  co_return session->toBackendSession();
}

QCoro::Task<AuthSession> AuthClient::requireSession() {
  auto fresh = freshSession();
  std::optional<AuthSession> session = co_await std::move(fresh);
  if (!session) throw AuthSessionMissing();
  co_return std::move(*session);
}

// ---- HTTP

QCoro::Task<AuthJson> AuthClient::call(Call request) {
  QUrl url(config_.url + QStringLiteral("/auth/v1") + request.path);
  if (!request.query.isEmpty()) url.setQuery(request.query);
  QNetworkRequest http(url);
  const QString bearer = request.accessToken ? *request.accessToken : config_.publishableKey;
  http.setRawHeader("apikey", config_.publishableKey.toUtf8());
  http.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  http.setRawHeader("Accept", "application/json");
  QByteArray payload;
  if (request.body) {
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    payload = QByteArray::fromStdString(request.body->dump());
  }
  // The label leaves out the query, so redirect addresses do not get into the log.
  const QString what = request.what.isEmpty()
                           ? QString::fromLatin1(request.method) + u' ' + request.path
                           : request.what;

  const int limitMs = config_.requestTimeoutMs;
  auto pending = exchangeHttp(network_, http, request.method, payload, timers_, limitMs);
  const HttpOutcome outcome = co_await std::move(pending);
  HttpOutcome answer;
  try {
    answer = requireAnswer(outcome, limitMs, kLogTag, what);
  } catch (const BackendError& error) {  // NetworkError, TimeoutError
    // A request that never reached the service and one met by a 502, 503 or 504 end in the same
    // error type, so callers have one case for "no verdict, keep the session".
    throw AuthRetryableFetchError(error.message());
  }
  if (isRetryableStatus(answer.status)) {
    logLine(kLogTag, what + QStringLiteral(" failed: status %1").arg(answer.status));
    throw AuthRetryableFetchError(
        authErrorFrom(answer.status, answer.body, answer.reason).message(), answer.status);
  }
  if (!answer.succeeded()) {
    AuthError error = authErrorFrom(answer.status, answer.body, answer.reason);
    QString line = what + QStringLiteral(" failed: status %1").arg(answer.status);
    if (!error.code().isEmpty()) line += u' ' + error.code();
    logLine(kLogTag, line);
    throw error;
  }
  co_return parseAuthAnswer(answer.body);
}

// ---- Sign-up and sign-in

QCoro::Task<QString> AuthClient::newCodeChallenge(bool recovery) {
  const QString verifier = newCodeVerifier();
  // The mark starts with a slash, which base64url does not use, so it cannot be confused with the
  // end of a verifier. The challenge below is made from the unmarked verifier.
  const QString stored = recovery ? verifier + kRecoveryMark : verifier;
  // Kept in memory too: a keyring that fails now still lets the link work in this run.
  memoryVerifier_ = stored;
  if (persists_) {
    auto writing = secrets_.write(QString::fromLatin1(kCodeVerifierKey), stored);
    const SecretStatus status = co_await std::move(writing);
    if (status != SecretStatus::Ok) {
      logLine(kLogTag, QStringLiteral("The keyring did not take the link's verifier (%1): the "
                                      "link works only until the application closes")
                           .arg(secretStatusName(status)));
    }
  }
  co_return codeChallengeFor(verifier);
}

QCoro::Task<AuthResponse> AuthClient::signInAnonymously(std::optional<AuthJson> metadata) {
  Call request;
  request.path = QStringLiteral("/signup");
  // "data" is sent even without metadata, as an empty object.
  request.body = AuthJson{{"data", metadata ? *metadata : AuthJson::object()}};
  request.what = QStringLiteral("POST /signup (anonymous)");
  auto starting = startSession(std::move(request), AuthEvent::SignedIn);
  const AuthSession session = co_await std::move(starting);
  co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> AuthClient::signUp(SignUpOptions options) {
  // The verifier is kept before the request goes out, so it is there by the time the confirmation
  // link can be opened. Only the latest one is held: a later request replaces it.
  auto challenging = newCodeChallenge(false);
  const QString challenge = co_await std::move(challenging);
  Call request;
  request.path = QStringLiteral("/signup");
  if (!options.emailRedirectTo.isEmpty()) {
    addLiteralQueryItem(request.query, QStringLiteral("redirect_to"), options.emailRedirectTo);
  }
  AuthJson body = {{"email", utf8(options.email)}, {"password", utf8(options.password)}};
  if (options.metadata) body["data"] = *options.metadata;
  body["code_challenge"] = utf8(challenge);
  body["code_challenge_method"] = "s256";
  request.body = std::move(body);
  auto calling = call(std::move(request));
  const AuthJson answer = co_await std::move(calling);
  // The token's presence tells the two kinds of answer apart. Without one no session is adopted
  // and no event is sent.
  if (answer.is_object() && answer.contains("access_token")) {
    // Addresses that need no confirmation sign in at once.
    AuthSession session = sessionFromAnswer(answer, clock_.nowMs());
    auto adopting = adoptSession(session, AuthEvent::SignedIn);
    co_await std::move(adopting);
    co_return AuthResponse{session, session.user};
  }
  // Waiting for confirmation: the answer is the user itself.
  auto user =
      AuthUser::fromJson(answer.is_object() && answer.contains("user") ? answer["user"] : answer);
  if (!user) throw FormatError("The authentication service's answer holds no user");
  co_return AuthResponse{std::nullopt, std::move(user)};
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password) {
  auto starting = startSession(tokenGrant(QStringLiteral("password"),
                                          {{"email", utf8(email)}, {"password", utf8(password)}}),
                               AuthEvent::SignedIn);
  const AuthSession session = co_await std::move(starting);
  co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> AuthClient::refreshSession() {
  if (!session_) throw AuthSessionMissing();
  // Renews however much time is left, but joins a renewal of the same token that is already
  // running.
  auto refreshing = refreshWith(session_->refreshToken, AuthEvent::TokenRefreshed);
  AuthSession session = co_await std::move(refreshing);
  co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> AuthClient::setSessionFromRefreshToken(QString refreshToken) {
  // The current session stays in use until the new one has arrived, so a failure here does not
  // replace it.
  auto refreshing = refreshWith(std::move(refreshToken), AuthEvent::SignedIn);
  AuthSession session = co_await std::move(refreshing);
  co_return AuthResponse{session, session.user};
}

// ---- Sign-in links

QCoro::Task<AuthResponse> AuthClient::exchangeCodeForSession(QString authCode) {
  // Memory comes first because it holds the latest verifier even when the keyring refused it. The
  // keyring serves a link opened after a restart.
  QString stored = memoryVerifier_.value_or(QString());
  if (stored.isEmpty() && persists_) {
    auto reading = secrets_.read(QString::fromLatin1(kCodeVerifierKey));
    const SecretRead read = co_await std::move(reading);
    if (read.ok()) stored = read.value;
  }
  if (stored.isEmpty()) {
    logLine(kLogTag, QStringLiteral("A sign-in link arrived but no verifier is kept for it"));
    throw AuthError(QStringLiteral("This sign-in link was not requested on this device"), 0,
                    QStringLiteral("code_verifier_missing"));
  }
  // The mark decides the event and has to be cut off before sending, as the service compares the
  // hash of the bare verifier with the challenge it was given.
  const bool recovery = stored.endsWith(kRecoveryMark);
  const QString verifier = recovery ? stored.chopped(kRecoveryMark.size()) : stored;

  auto starting =
      startSession(tokenGrant(QStringLiteral("pkce"),
                              {{"auth_code", utf8(authCode)}, {"code_verifier", utf8(verifier)}}),
                   recovery ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
  const AuthSession session = co_await std::move(starting);
  // Spent only now: a link that failed for want of an answer can be opened again.
  memoryVerifier_.reset();
  if (persists_) {
    auto removing = secrets_.remove(QString::fromLatin1(kCodeVerifierKey));
    co_await std::move(removing);
  }
  co_return AuthResponse{session, session.user};
}

QCoro::Task<AuthResponse> AuthClient::getSessionFromUrl(QUrl link) {
  // Throws for a link with an error or without a code before the verifier is touched, so a good
  // link can still be exchanged afterwards.
  const QString code = signInLinkCode(link);
  auto exchanging = exchangeCodeForSession(code);
  co_return co_await std::move(exchanging);
}

// ---- The user

QCoro::Task<std::optional<AuthUser>> AuthClient::getUser() {
  auto requiring = requireSession();
  const AuthSession session = co_await std::move(requiring);
  Call request;
  request.method = "GET";
  request.path = QStringLiteral("/user");
  request.accessToken = session.accessToken;
  auto calling = call(std::move(request));
  const AuthJson answer = co_await std::move(calling);
  // Only reports what the service says: the stored user is not changed and listeners are not told.
  co_return AuthUser::fromJson(answer);
}

QCoro::Task<AuthUser> AuthClient::updateUser(UserAttributes attributes, QString emailRedirectTo) {
  auto requiring = requireSession();
  const AuthSession session = co_await std::move(requiring);
  AuthJson body = AuthJson::object();
  // Attributes that were not given are left out of the body rather than sent as null.
  if (attributes.email) body["email"] = utf8(*attributes.email);
  if (attributes.password) body["password"] = utf8(*attributes.password);
  if (attributes.metadata) body["data"] = *attributes.metadata;
  if (attributes.email) {
    // The confirmation link of the new address comes back through exchangeCodeForSession.
    auto challenging = newCodeChallenge(false);
    const QString challenge = co_await std::move(challenging);
    body["code_challenge"] = utf8(challenge);
    body["code_challenge_method"] = "s256";
  }
  Call request;
  request.method = "PUT";
  request.path = QStringLiteral("/user");
  if (!emailRedirectTo.isEmpty()) {
    addLiteralQueryItem(request.query, QStringLiteral("redirect_to"), emailRedirectTo);
  }
  request.body = std::move(body);
  request.accessToken = session.accessToken;
  auto calling = call(std::move(request));
  const AuthJson answer = co_await std::move(calling);
  auto user = AuthUser::fromJson(answer);
  if (!user) throw FormatError("The authentication service's answer holds no user");
  // The user may have signed out or changed during the request. The answer is then returned to the
  // caller but not written into a session that belongs to someone else.
  if (session_ && session_->user.id == user->id) {
    session_->user = *user;
    auto persisting = persistSession();
    co_await std::move(persisting);
    logLine(kLogTag, QStringLiteral("user updated: user ") + user->id);
    emitState(AuthEvent::UserUpdated);
  }
  co_return std::move(*user);
}

QCoro::Task<void> AuthClient::signOut() {
  std::optional<AuthSession> session;
  try {
    // The sign-out request needs a token the service accepts, so one about to expire is renewed
    // first. When that gets no answer, the error ends the sign-out and the session is kept.
    auto fresh = freshSession();
    session = co_await std::move(fresh);
  } catch (const AuthRetryableFetchError&) {
    throw;
  } catch (const AuthError&) {
    // A refused refresh token has ended the session already (and said so); anything else
    // leaves it and reaches the caller.
    if (session_) throw;
  }
  if (session) {
    Call request;
    request.path = QStringLiteral("/logout");
    request.query.addQueryItem(QStringLiteral("scope"), QStringLiteral("local"));
    request.accessToken = session->accessToken;
    try {
      auto calling = call(std::move(request));
      co_await std::move(calling);
    } catch (const AuthRetryableFetchError&) {
      throw;
    } catch (const AuthError& error) {
      // The service no longer knowing the session or its user is the end we wanted.
      const int status = error.status();
      // Any other refusal goes to the caller before the local session is dropped, so the sign-out
      // can be tried again.
      if (status != 401 && status != 403 && status != 404) throw;
    }
  }
  // A link requested before the sign-out can no longer be exchanged afterwards, since its verifier
  // is removed from both places.
  memoryVerifier_.reset();
  if (persists_) {
    auto removing = secrets_.remove(QString::fromLatin1(kCodeVerifierKey));
    co_await std::move(removing);
  }
  if (session || session_) {
    logLine(kLogTag,
            QStringLiteral("signed out: user ") + (session ? session->user.id : QString()));
    auto dropping = dropSession();
    co_await std::move(dropping);
    emitState(AuthEvent::SignedOut);
  } else if (!latest_ || latest_->event != AuthEvent::SignedOut) {
    // Reached when there was no session to end. After a refused renewal runRefresh has sent this
    // event already, and the condition keeps listeners from getting it twice.
    emitState(AuthEvent::SignedOut);
  }
}

// ---- E-mails

QCoro::Task<void> AuthClient::recoverPassword(QString email, QString redirectTo) {
  // The true marks the stored verifier, which is how exchangeCodeForSession later knows to emit
  // password recovery instead of signed in.
  auto challenging = newCodeChallenge(true);
  const QString challenge = co_await std::move(challenging);
  Call request;
  request.path = QStringLiteral("/recover");
  if (!redirectTo.isEmpty()) {
    addLiteralQueryItem(request.query, QStringLiteral("redirect_to"), redirectTo);
  }
  request.body = AuthJson{{"email", utf8(email)},
                          {"code_challenge", utf8(challenge)},
                          {"code_challenge_method", "s256"}};
  auto calling = call(std::move(request));
  // The answer's content is not used; returning without an exception is the whole result.
  co_await std::move(calling);
}

QCoro::Task<void> AuthClient::resendSignUpConfirmation(QString email, QString emailRedirectTo) {
  Call request;
  request.path = QStringLiteral("/resend");
  if (!emailRedirectTo.isEmpty()) {
    addLiteralQueryItem(request.query, QStringLiteral("redirect_to"), emailRedirectTo);
  }
  // No new challenge is made, so the verifier kept since the sign-up stays as it is.
  request.body = AuthJson{{"type", "signup"}, {"email", utf8(email)}};
  auto calling = call(std::move(request));
  co_await std::move(calling);
}

}  // namespace korvane
