// The authentication service of the fake backend ("/auth/v1"), answering as the hosted service
// does: its error objects ({"code", "error_code", "msg"}), rotating refresh tokens, proof-key
// flows bound to the challenge of the request that sent the e-mail.
#include <QCryptographicHash>
#include <QDateTime>

#include "support/qt/fake_backend.h"

namespace korvane::testing {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// A missing key, a value that is not a string and a body that is not an object all read as an
// empty string, so callers can't tell them from an empty value. A numeric "password", for example,
// counts as no password.
QString text(const FakeJson& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// The status goes out twice, as the HTTP status and as "code" in the body; clients tell errors
// apart by "error_code".
FakeBackend::Answer authError(int status, const QString& code, const QString& message) {
  const FakeJson body = {{"code", status}, {"error_code", utf8(code)}, {"msg", utf8(message)}};
  return {status, QByteArray::fromStdString(body.dump())};
}

FakeBackend::Answer json(const FakeJson& value, int status = 200) {
  return {status, QByteArray::fromStdString(value.dump())};
}

// Turns a verifier into its S256 challenge: the 32 bytes of the digest become 43 characters of
// URL-safe Base64 without "=". The result is compared as text with the stored challenge, so the
// alphabet and the dropped padding both matter.
QString s256(const QString& verifier) {
  return QString::fromLatin1(
      QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString bearerOf(const RecordedRequest& request) {
  const QByteArray authorization = request.header("authorization");
  if (!authorization.startsWith("Bearer ")) return {};
  return QString::fromUtf8(authorization.mid(7));
}

}  // namespace

// A token expires in one of two ways: by being listed in expired_, or by the clock reaching its
// recorded expiry. The expiry instant itself already counts as expired: issued at 1,000,000 ms for
// 3600 s, a token is refused from 4,600,000 ms on. One without a recorded expiry can only expire
// through the list.
bool FakeBackend::isExpired(const QString& accessToken) const {
  if (expired_.contains(accessToken)) return true;
  auto it = tokenExpiryMs_.find(accessToken);
  return it != tokenExpiryMs_.end() && clock_.nowMs() >= *it;
}

void FakeBackend::countExpiredToken(const RecordedRequest& request) {
  const QString token = bearerOf(request);
  // Only tokens known to tokens_ count; an absent or made-up bearer value leaves the counter
  // alone.
  if (tokens_.contains(token) && isExpired(token)) ++expiredTokenRequests_;
}

QString FakeBackend::addEmailUser(const QString& email, const QString& password, bool confirmed) {
  AuthUserRecord user;
  // authCounter_ also numbers guests, decoys, sessions and link codes, so user ids have gaps:
  // after "user-1" signs in as "session-2", the next user is "user-3". Tests should keep the
  // returned id, not predict it.
  user.id = QStringLiteral("user-%1").arg(++authCounter_);
  user.email = email;
  user.password = password;
  if (confirmed) user.confirmedAt = nextTimestamp();
  users_[user.id] = user;
  return user.id;
}

QString FakeBackend::addEmailUserWithProfile(const QString& email, const QString& password) {
  const QString id = addEmailUser(email, password);
  seed(QStringLiteral("profiles"),
       {{"id", id.toStdString()}, {"display_name", email.section(u'@', 0, 0).toStdString()}});
  return id;
}

void FakeBackend::confirmEmail(const QString& email) {
  if (AuthUserRecord* user = userByEmail(email)) user->confirmedAt = nextTimestamp();
}

QString FakeBackend::mintLinkCode(const QString& email) {
  // Walks from the newest flow back and compares the address exactly as the request spelled it,
  // case included. The flow stays in the list, so a second call gives another code bound to the
  // same challenge.
  for (auto it = flows_.rbegin(); it != flows_.rend(); ++it) {
    if (it->email != email) continue;
    const QString code = QStringLiteral("link-code-%1").arg(++authCounter_);
    linkCodes_.insert(code, *it);
    return code;
  }
  return {};
}

void FakeBackend::deleteUser(const QString& userId) {
  users_.erase(userId);
  // Refresh tokens lead to the user's sessions, since issueSession() records one for each session
  // it opens. The token entries themselves stay; tokenGrant() refuses them because their session
  // is no longer live. Access tokens also stay in tokens_, which is why handleAuth() can answer
  // "user_not_found" for them.
  for (auto it = refreshTokens_.begin(); it != refreshTokens_.end(); ++it) {
    if (it->userId == userId) liveSessions_.remove(it->sessionId);
  }
}

std::optional<FakeJson> FakeBackend::authUser(const QString& userId) const {
  auto it = users_.find(userId);
  if (it == users_.end()) return std::nullopt;
  return userJson(it->second);
}

// Finds a user by current address, ignoring case; an address still waiting in newEmail is not
// searched. Guests have no address and are skipped, so an empty argument finds nobody. The pointer
// refers into users_, a std::map, so it survives insertions but not the removal of that user.
FakeBackend::AuthUserRecord* FakeBackend::userByEmail(const QString& email) {
  for (auto& [id, user] : users_) {
    if (!user.email.isEmpty() && user.email.compare(email, Qt::CaseInsensitive) == 0) return &user;
  }
  return nullptr;
}

FakeJson FakeBackend::userJson(const AuthUserRecord& user) const {
  FakeJson identities = FakeJson::array();
  // Guests carry no identities. signUp() relies on the same field to mark its decoy.
  if (!user.anonymous) identities.push_back({{"id", utf8(user.id)}, {"provider", "email"}});
  FakeJson out = {{"id", utf8(user.id)},
                  {"aud", "authenticated"},
                  {"role", "authenticated"},
                  {"email", utf8(user.email)},
                  {"email_confirmed_at",
                   user.confirmedAt.isEmpty() ? FakeJson() : FakeJson(utf8(user.confirmedAt))},
                  {"phone", ""},
                  {"app_metadata",
                   {{"provider", user.anonymous ? "anonymous" : "email"},
                    {"providers", FakeJson::array({user.anonymous ? "anonymous" : "email"})}}},
                  {"user_metadata", user.metadata},
                  {"identities", identities},
                  {"is_anonymous", user.anonymous}};
  if (!user.newEmail.isEmpty()) out["new_email"] = utf8(user.newEmail);
  return out;
}

// Issues an access and refresh token pair. Without a session id it opens a new session; the
// refresh grant passes the old id, so the rotated pair stays in the same session. The user must
// exist, since users_.at() throws otherwise.
FakeBackend::Answer FakeBackend::issueSession(const QString& userId, QString sessionId) {
  if (sessionId.isEmpty()) {
    sessionId = QStringLiteral("session-%1").arg(++authCounter_);
    liveSessions_.insert(sessionId);
  }
  // One number names both tokens of a pair: for "user-1", 3 gives "access-token-3-user-1" and
  // "refresh-token-3".
  const int n = ++tokenCounter_;
  const QString access = QStringLiteral("access-token-%1-%2").arg(n).arg(userId);
  const QString refresh = QStringLiteral("refresh-token-%1").arg(n);
  tokens_.insert(access, userId);
  // The LL suffix makes the product 64-bit; as an int it would overflow for lifetimes above
  // 2,147,483 s. The stored expiry is in milliseconds, while "expires_at" below is in whole
  // seconds.
  tokenExpiryMs_.insert(access, clock_.nowMs() + accessLifetimeSecs_ * 1000LL);
  tokenSessions_.insert(access, sessionId);
  refreshTokens_.insert(refresh, {userId, sessionId, false});
  const FakeJson session = {{"access_token", utf8(access)},
                            {"token_type", "bearer"},
                            {"expires_in", accessLifetimeSecs_},
                            {"expires_at", clock_.nowMs() / 1000 + accessLifetimeSecs_},
                            {"refresh_token", utf8(refresh)},
                            {"user", userJson(users_.at(userId))}};
  return json(session);
}

void FakeBackend::recordEmail(const QString& type, const QString& email, const QString& userId,
                              const RecordedRequest& request, const FakeJson& body) {
  sentEmails_.append({type, email, request.param(QStringLiteral("redirect_to"))});
  const QString challenge = text(body, "code_challenge");
  // Every e-mail is logged, but only a request with a challenge leaves a flow. Without one,
  // mintLinkCode() has nothing to bind a code to.
  if (!challenge.isEmpty()) flows_.push_back({userId, email, challenge, type});
}

FakeBackend::Answer FakeBackend::handleAuth(const QString& endpoint,
                                            const RecordedRequest& request) {
  if (request.header("apikey") != kPublishableKey) {
    return {401, R"({"message":"Invalid API key"})"};
  }
  // An empty body stands for an empty object, so GET and logout need none. The parse runs without
  // exceptions: broken JSON yields a discarded value, which fails the object check just as an
  // array does.
  FakeJson body = FakeJson::object();
  if (!request.body.isEmpty()) {
    body = FakeJson::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
      return authError(400, "bad_json", "Could not parse request body as JSON");
  }
  if (request.method == "POST" && endpoint == u"/signup") return signUp(request, body);
  if (request.method == "POST" && endpoint == u"/token") return tokenGrant(request, body);
  if (request.method == "POST" && endpoint == u"/recover") {
    const QString email = text(body, "email");
    // Unknown addresses get the same answer, so the service tells nobody who has an account.
    if (AuthUserRecord* user = userByEmail(email)) {
      recordEmail("recovery", email, user->id, request, body);
    }
    return json(FakeJson::object());
  }
  if (request.method == "POST" && endpoint == u"/resend") {
    if (text(body, "type") != u"signup") return authError(400, "validation_failed", "Bad type");
    // Checked before the address is looked up, so unknown and confirmed addresses get the 429 too.
    if (resendLimited_) {
      return authError(429, "over_email_send_rate_limit",
                       "For security purposes, you can only request this after 60 seconds.");
    }
    const QString email = text(body, "email");
    AuthUserRecord* user = userByEmail(email);
    // Only an unconfirmed user is sent a new e-mail; the answer is the same empty object in every
    // case.
    if (user && user->confirmedAt.isEmpty()) {
      recordEmail("signup", email, user->id, request, body);
    }
    return json(FakeJson::object());
  }
  if (endpoint != u"/user" && endpoint != u"/logout") {
    return authError(404, "not_found", "Not found");
  }

  // The endpoints of a signed-in user: a live access token of a user that still exists.
  const QString token = bearerOf(request);
  if (token.isEmpty() || token == QString::fromLatin1(kPublishableKey)) {
    return authError(401, "no_authorization", "This endpoint requires a valid Bearer token");
  }
  if (!tokens_.contains(token) || isExpired(token)) {
    return authError(403, "bad_jwt",
                     "invalid JWT: unable to parse or verify signature, token is expired");
  }
  const QString userId = tokens_.value(token);
  // Must come before the session check: deleteUser() removes the user and its sessions together,
  // and in the other order a deleted user would get "session_not_found" instead of
  // "user_not_found".
  if (!users_.count(userId)) {
    return authError(404, "user_not_found", "User from sub claim in JWT does not exist");
  }
  const QString sessionId = tokenSessions_.value(token);
  // Refuses an access token whose session has ended although its lifetime has not. Tokens with no
  // recorded session skip this check.
  if (!sessionId.isEmpty() && !liveSessions_.contains(sessionId)) {
    return authError(403, "session_not_found",
                     "Session from session_id claim in JWT does not exist");
  }
  if (endpoint == u"/logout" && request.method == "POST") {
    const QString scope = request.param(QStringLiteral("scope"));
    if (!scope.isEmpty() && scope != u"local" && scope != u"global" && scope != u"others") {
      return authError(400, "validation_failed", "Unsupported logout scope");
    }
    // Ending the session is enough to refuse its refresh tokens as well, because tokenGrant()
    // looks for the session in liveSessions_.
    liveSessions_.remove(sessionId);
    return {204, {}};
  }
  if (request.method == "GET") return json(userJson(users_.at(userId)));
  if (request.method == "PUT") return updateUser(userId, request, body);
  return authError(405, "method_not_allowed", "Method not allowed");
}

// A request with neither address nor password creates a guest, signed in at once. An e-mail
// sign-up returns only the user record; a session has to wait until the address is confirmed.
FakeBackend::Answer FakeBackend::signUp(const RecordedRequest& request, const FakeJson& body) {
  const QString email = text(body, "email");
  const QString password = text(body, "password");
  // The contains() test must come first: body is const, and operator[] on a const object must not
  // be given a missing key.
  const FakeJson data =
      body.contains("data") && body["data"].is_object() ? body["data"] : FakeJson::object();
  if (email.isEmpty() && password.isEmpty()) {
    AuthUserRecord user;
    user.id = QStringLiteral("guest-%1").arg(++authCounter_);
    user.anonymous = true;
    user.metadata = data;
    users_[user.id] = user;
    return issueSession(user.id);
  }
  // Runs before the address lookup, so a short password gets the same answer for known and new
  // addresses.
  if (password.size() < 6) {
    return authError(422, "weak_password", "Password should be at least 6 characters.");
  }
  if (AuthUserRecord* known = userByEmail(email)) {
    if (!known->confirmedAt.isEmpty()) {
      // A registered address: a user that looks new but has no identities, and no e-mail.
      AuthUserRecord decoy;
      // The decoy is never stored, so its id belongs to no user. userJson() gives it an identity
      // because it is not anonymous, hence the overwrite below.
      decoy.id = QStringLiteral("decoy-%1").arg(++authCounter_);
      decoy.email = email;
      FakeJson out = userJson(decoy);
      out["identities"] = FakeJson::array();
      return json(out);
    }
    // Signing up again before confirming keeps the user and its id, takes the new password and
    // sends another e-mail.
    known->password = password;
    recordEmail("signup", email, known->id, request, body);
    return json(userJson(*known));
  }
  AuthUserRecord user;
  user.id = QStringLiteral("user-%1").arg(++authCounter_);
  user.email = email;
  user.password = password;
  user.metadata = data;
  users_[user.id] = user;
  recordEmail("signup", email, user.id, request, body);
  return json(userJson(user));
}

FakeBackend::Answer FakeBackend::tokenGrant(const RecordedRequest& request, const FakeJson& body) {
  const QString grant = request.param(QStringLiteral("grant_type"));
  if (grant == u"password") {
    AuthUserRecord* user = userByEmail(text(body, "email"));
    // An unknown address and a wrong password share one answer. Only a caller with the right
    // password learns that the address is unconfirmed.
    if (!user || user->password != text(body, "password")) {
      return authError(400, "invalid_credentials", "Invalid login credentials");
    }
    if (user->confirmedAt.isEmpty()) {
      return authError(400, "email_not_confirmed", "Email not confirmed");
    }
    return issueSession(user->id);
  }
  if (grant == u"refresh_token") {
    const QString token = text(body, "refresh_token");
    auto it = refreshTokens_.find(token);
    // The end() test guards the dereferences after it. An ended session is reported ahead of a
    // used token, so after a logout even a used token gives "refresh_token_not_found".
    if (it == refreshTokens_.end() || !liveSessions_.contains(it->sessionId) ||
        !users_.count(it->userId)) {
      return authError(400, "refresh_token_not_found",
                       "Invalid Refresh Token: Refresh Token Not Found");
    }
    if (it->used) {
      return authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    // Rotation: "refresh-token-1" is spent and its successor continues the session. Presenting the
    // old one again is refused, but leaves the session and the successor working. The record is
    // copied because issueSession() inserts into this same map.
    it->used = true;
    const RefreshRecord record = *it;
    return issueSession(record.userId, record.sessionId);
  }
  if (grant == u"pkce") {
    const QString code = text(body, "auth_code");
    const QString verifier = text(body, "code_verifier");
    if (code.isEmpty() || verifier.isEmpty()) {
      return authError(400, "validation_failed",
                       "invalid request: both auth code and code "
                       "verifier should be non-empty");
    }
    auto it = linkCodes_.find(code);
    if (it == linkCodes_.end()) {
      return authError(404, "flow_state_not_found",
                       "invalid flow state, no valid flow state found");
    }
    // Copied because the entry is erased before the flow is last used. A wrong verifier returns
    // before the erase, so the code can still be redeemed; after a match it is spent.
    const FlowState flow = *it;
    if (s256(verifier) != flow.challenge) {
      return authError(403, "bad_code_verifier",
                       "code challenge does not match previously saved code verifier");
    }
    linkCodes_.erase(it);
    auto user = users_.find(flow.userId);
    if (user == users_.end()) {
      return authError(404, "user_not_found", "User not found");
    }
    // Redeeming the link proves the address. A "recovery" flow changes nothing on the user and
    // simply signs it in.
    if (flow.type == u"signup") {
      user->second.confirmedAt = nextTimestamp();
    } else if (flow.type == u"email_change") {
      user->second.email = user->second.newEmail;
      user->second.newEmail.clear();
      user->second.confirmedAt = nextTimestamp();
      user->second.anonymous = false;
    }
    return issueSession(flow.userId);
  }
  return authError(400, "unsupported_grant_type", "unsupported_grant_type");
}

FakeBackend::Answer FakeBackend::updateUser(const QString& userId, const RecordedRequest& request,
                                            const FakeJson& body) {
  AuthUserRecord& user = users_.at(userId);
  if (body.contains("password")) {
    const QString password = text(body, "password");
    if (password.size() < 6) {
      return authError(422, "weak_password", "Password should be at least 6 characters.");
    }
    user.password = password;
  }
  if (body.contains("data") && body["data"].is_object()) {
    // Merges at the top level only: {"a":1,"b":2} updated with {"b":3} becomes {"a":1,"b":3},
    // while a nested object is replaced whole.
    for (const auto& [key, value] : body["data"].items()) user.metadata[key] = value;
  }
  const QString email = text(body, "email");
  if (!email.isEmpty() && email != user.email) {
    AuthUserRecord* other = userByEmail(email);
    // The lookup ignores case but the test above does not, so changing only the case of one's own
    // address finds this same user; the id comparison lets that through.
    if (other && other->id != userId) {
      return authError(422, "email_exists",
                       "A user with this email address has already been registered");
    }
    // The current address stays valid for sign-in until the "pkce" grant redeems the link and
    // moves newEmail into place.
    user.newEmail = email;
    recordEmail("email_change", email, userId, request, body);
  }
  return json(userJson(user));
}

}  // namespace korvane::testing
