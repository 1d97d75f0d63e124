// A loopback stand-in for the hosted backend's REST interface on 127.0.0.1 (a free port), speaking
// the protocol the backend client speaks and enforcing what the real service enforces: the
// publishable key, session tokens that can expire, and row access per user ("projects" and
// "profiles" rows are visible only to their owner; "support_requests" is insert-only). Tables
// "projects", "profiles", "announcements", "support_requests"; procedures
// "email_pending_verification" and "delete_own_account". The server keeps "name" and
// "updated_at" of "projects" ("updated_at" from the clock, to the microsecond, strictly
// increasing). Tests script failures, delays on the timer source, expiry, and read the request
// log (the HTTP side is a LoopbackHttpServer). Nothing but loopback is ever opened.
//
// The authentication service ("/auth/v1", fake_backend_auth.cpp): anonymous and e-mail sign-up,
// the token grants "password", "refresh_token" (rotating: a used refresh token is refused) and
// "pkce", the user record, logout, recover and resend. Access tokens it issues expire on the
// clock; every request that arrives with an expired one is counted. E-mails are recorded, not
// sent; a test turns one into a link code with mintLinkCode().
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "core/timer_source.h"
#include "engine/clock.h"
#include "platform/backend/backend_config.h"
#include "platform/backend/session_source.h"
#include "support/qt/loopback_http_server.h"

namespace korvane::testing {

using FakeJson = nlohmann::ordered_json;

class FakeBackend {
 public:
  static constexpr const char* kPublishableKey = "test-publishable-key";

  // The clock stamps "updated_at"; the timers run scripted delays. Both must outlive the fake.
  FakeBackend(const Clock& clock, TimerSource& timers);
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // Listens on 127.0.0.1 at a free port; false when it could not.
  bool start() { return http_.start(); }
  // Closes the port and every connection: later connections are refused.
  void stop() { http_.stop(); }
  QString url() const { return http_.url(); }
  // A client configuration for this fake with the given time limit.
  BackendConfig config(int requestTimeoutMs = 30000) const;

  // A fresh access token for the user.
  BackendSession mintSession(const QString& userId);
  // The token is refused from now on with 401 "PGRST301".
  void expire(const QString& accessToken);
  void setPendingVerification(const QString& email, bool pending);

  // ---- The authentication service
  struct SentEmail {
    QString type;  // "signup", "recovery", "email_change"
    QString email;
    QString redirectTo;
  };

  // Lifetime of the access tokens the auth endpoints issue, from the clock (3600 s at first).
  void setAccessTokenLifetimeSecs(int secs) { accessLifetimeSecs_ = secs; }
  // An e-mail user as if signed up earlier; gives its id.
  QString addEmailUser(const QString& email, const QString& password, bool confirmed = true);
  // A confirmed e-mail user with its "profiles" row (the display name: the address before "@"),
  // which a change of the name updates; gives its id.
  QString addEmailUserWithProfile(const QString& email, const QString& password);
  void confirmEmail(const QString& email);
  // A code for the newest link sent to the address, bound to the challenge its request carried;
  // empty when no link with a challenge was sent there.
  QString mintLinkCode(const QString& email);
  // The user and every session of it go; its refresh tokens are refused from now on.
  void deleteUser(const QString& userId);
  // While on, resends are refused with 429 "over_email_send_rate_limit".
  void setResendRateLimited(bool limited) { resendLimited_ = limited; }
  // While on, every connection is cut as soon as its request has arrived.
  void setOffline(bool offline) { http_.setOffline(offline); }
  // Requests (to any endpoint, answered or not) that carried an access token past its expiry.
  int expiredTokenRequests() const { return expiredTokenRequests_; }
  const QList<SentEmail>& sentEmails() const { return sentEmails_; }
  // The user as the service gives it, or none.
  std::optional<FakeJson> authUser(const QString& userId) const;

  // Stores the row as given, bypassing every rule (for other owners' rows, odd values).
  void seed(const QString& table, FakeJson row);
  // Another device of the owner writes (inserts or replaces) a "projects" row straight into the
  // table, stamped as the service stamps it; gives the row.
  FakeJson putProject(const QString& ownerId, const QString& id, FakeJson body);
  // Another device deletes a "projects" row; whether there was one.
  bool removeProject(const QString& id);
  // Called with each request's number (1 for the first) as it arrives.
  void onRequest(std::function<void(int number)> observer) { onRequest_ = std::move(observer); }
  FakeJson rows(const QString& table) const;  // an array, in storage order
  void clearRows(const QString& table) { tables_[table] = FakeJson::array(); }

  // Each applies to the next request that arrives (in the order scripted).
  void failNext(int status, QByteArray body) { http_.failNext(status, std::move(body)); }
  void redirectNext(int status, QByteArray location) {
    http_.redirectNext(status, std::move(location));
  }
  void dropNext() { http_.dropNext(); }  // the answer starts and the connection is then cut
  void dropAnswerNext() { http_.dropAnswerNext(); }  // handled, but its answer is cut
  void stallNext() { http_.stallNext(); }            // never answered
  void delayNext(int ms) { http_.delayNext(ms); }    // answered ms later on the timer source
  void clearScripts() { http_.clearScripts(); }

  // Requests held until the test releases them (LoopbackHttpServer::setHolding).
  void setHolding(bool holding) { http_.setHolding(holding); }
  void setResendKey(QByteArray lowerCaseHeader) { http_.setResendKey(std::move(lowerCaseHeader)); }
  const std::vector<LoopbackHttpServer::Held>& held() const { return http_.held(); }
  void release(std::size_t index, const std::function<void()>& afterHandled = {}) {
    http_.release(index, afterHandled);
  }

  const QList<RecordedRequest>& requests() const { return http_.requests(); }
  void clearRequests() { http_.clearRequests(); }
  // Runs the event loop until at least count requests arrived or ms passed (real time).
  bool waitForRequests(int count, int ms = 5000) const { return http_.waitForRequests(count, ms); }

  using Answer = LoopbackHttpServer::Answer;

 private:
  struct Caller {
    std::optional<QString> userId;  // none: the publishable key alone
  };

  Answer handle(const RecordedRequest& request);
  Answer handleAuth(const QString& endpoint, const RecordedRequest& request);
  Answer signUp(const RecordedRequest& request, const FakeJson& body);
  Answer tokenGrant(const RecordedRequest& request, const FakeJson& body);
  Answer updateUser(const QString& userId, const RecordedRequest& request, const FakeJson& body);
  bool isExpired(const QString& accessToken) const;
  void countExpiredToken(const RecordedRequest& request);

  struct AuthUserRecord {
    QString id;
    QString email;
    QString password;
    QString newEmail;
    QString confirmedAt;  // empty: not confirmed
    bool anonymous = false;
    FakeJson metadata = FakeJson::object();
  };
  struct FlowState {
    QString userId;
    QString email;  // where the link went
    QString challenge;
    QString type;
  };
  struct RefreshRecord {
    QString userId;
    QString sessionId;
    bool used = false;
  };
  FakeJson userJson(const AuthUserRecord& user) const;
  Answer issueSession(const QString& userId, QString sessionId = {});
  AuthUserRecord* userByEmail(const QString& email);
  void recordEmail(const QString& type, const QString& email, const QString& userId,
                   const RecordedRequest& request, const FakeJson& body);
  Answer handleTable(const QString& table, const RecordedRequest& request, const Caller& caller);
  Answer handleRpc(const QString& name, const RecordedRequest& request, const Caller& caller);
  Answer insertRows(const QString& table, const RecordedRequest& request, const Caller& caller,
                    FakeJson input);
  Answer updateRows(const QString& table, const RecordedRequest& request, const Caller& caller,
                    std::vector<std::size_t> matches, FakeJson input);
  Answer deleteRows(const QString& table, const RecordedRequest& request,
                    std::vector<std::size_t> matches);
  Answer representation(const RecordedRequest& request, int status, const FakeJson& rows) const;
  bool visible(const QString& table, const FakeJson& row, const Caller& caller) const;
  bool mayWrite(const QString& table, const FakeJson& row, const Caller& caller) const;
  void stampServerColumns(const QString& table, FakeJson& row);
  QString nextTimestamp();

  const Clock& clock_;
  std::function<void(int)> onRequest_;
  LoopbackHttpServer http_;
  QMap<QString, QString> tokens_;  // access token -> user id
  QSet<QString> expired_;
  QSet<QString> pendingEmails_;
  std::map<QString, FakeJson> tables_;
  std::int64_t lastStampUs_ = 0;
  int tokenCounter_ = 0;
  int supportCounter_ = 0;

  std::map<QString, AuthUserRecord> users_;
  std::vector<FlowState> flows_;
  QMap<QString, FlowState> linkCodes_;
  QMap<QString, RefreshRecord> refreshTokens_;
  QMap<QString, std::int64_t> tokenExpiryMs_;  // access tokens the auth endpoints issued
  QMap<QString, QString> tokenSessions_;       // access token -> session id
  QSet<QString> liveSessions_;
  QList<SentEmail> sentEmails_;
  int accessLifetimeSecs_ = 3600;
  bool resendLimited_ = false;
  int expiredTokenRequests_ = 0;
  int authCounter_ = 0;
};

}  // namespace korvane::testing
