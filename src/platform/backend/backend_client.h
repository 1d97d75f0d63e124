// Our client of the hosted backend's REST interface ("/rest/v1"): table reads and writes with
// equality filters, order and limit, and remote procedures ("/rest/v1/rpc/<name>"). Every
// request carries "apikey" (the publishable key) and "Authorization: Bearer" (the session's
// access token, else the publishable key; a token about to expire is renewed first) and must be
// answered whole within the configured time limit. Failures are the kinds of backend_errors.h.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/backend/backend_config.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/session_source.h"

namespace korvane {

class TimerSource;
class BackendClient;

using BackendJson = nlohmann::ordered_json;

// One HTTP exchange with the REST interface, before the client adds its headers.
struct RestRequest {
  enum class Expect { Rows, AtMostOne, ExactlyOne, Value, Nothing };

  QByteArray method = "GET";
  QString path;  // below "/rest/v1", e.g. "/projects" or "/rpc/delete_own_account"
  QUrlQuery query;
  QList<QByteArray> prefer;  // parts of the "Prefer" header
  std::optional<BackendJson> body;
  Expect expect = Expect::Rows;
};

// How a column orders the rows; the default is newest first with empty values last.
struct SortOrder {
  bool ascending = false;
  bool nullsFirst = false;
};

// A request on one table, built by BackendClient::from(). Filters and order first, then one of
// the operations, which sends it. The query may be a temporary: each operation takes what it
// needs before the first suspension.
class TableQuery {
 public:
  TableQuery& eq(const QString& column, const QString& value);
  TableQuery& order(const QString& column, SortOrder how = {});
  TableQuery& limit(int count);

  // The rows (a JSON array) with the given columns ("*" for all; blanks are dropped).
  QCoro::Task<BackendJson> select(const QString& columns = QStringLiteral("*")) const;
  // The one matching row, or none; more than one row fails with RestError "PGRST116".
  QCoro::Task<std::optional<BackendJson>> selectMaybeSingle(const QString& columns) const;
  // The one matching row; none or several fail with RestError "PGRST116".
  QCoro::Task<BackendJson> selectSingle(const QString& columns) const;

  // Inserts one row (an object) or several (an array) without asking for them back.
  QCoro::Task<void> insert(BackendJson rows) const;
  // Inserts the row, or merges it into the row with the same onConflict column, and gives the
  // written row's columns as exactly one row.
  QCoro::Task<BackendJson> upsertSingle(BackendJson row, const QString& onConflict,
                                        const QString& columns) const;
  // Inserts the row unless one with the same onConflict column exists, which stays as it is;
  // gives the inserted row's columns (a JSON array, empty when a row existed).
  QCoro::Task<BackendJson> insertIfAbsent(BackendJson row, const QString& onConflict,
                                          const QString& columns) const;
  // Sets the values on every matching row; gives the updated rows' columns (a JSON array).
  QCoro::Task<BackendJson> update(BackendJson values, const QString& columns) const;
  // Deletes every matching row; no match is no error.
  QCoro::Task<void> remove() const;

 private:
  friend class BackendClient;
  TableQuery(BackendClient* client, QString table);
  RestRequest base(QByteArray method) const;

  BackendClient* client_;
  QString table_;
  QList<std::pair<QString, QString>> filters_;
  QList<QString> orders_;
  std::optional<int> limit_;
};

class BackendClient {
 public:
  // The client borrows the session source (and timers, for the time limit); both must outlive
  // it. A config without address is a programming error: use create().
  BackendClient(BackendConfig config, SessionSource& sessions, TimerSource& timers);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // The application's client, or none (with one log line) when the build has no backend
  // address: the application then runs fully local as a guest.
  static std::unique_ptr<BackendClient> create(const BackendConfig& config, SessionSource& sessions,
                                               TimerSource& timers);

  const BackendConfig& config() const { return config_; }
  std::optional<BackendSession> currentSession() const { return sessions_.currentSession(); }

  TableQuery from(const QString& table) { return TableQuery(this, table); }

  // Calls the remote procedure with the parameters (an object) and gives its JSON result
  // (null when it returns nothing).
  QCoro::Task<BackendJson> rpc(const QString& name, BackendJson params = BackendJson::object());

  // Sends one request and gives the decoded answer as the request expects it: the rows, the
  // row or null (AtMostOne with no row), or null (Nothing).
  QCoro::Task<BackendJson> send(RestRequest request);

 private:
  BackendConfig config_;
  SessionSource& sessions_;
  TimerSource& timers_;
  std::shared_ptr<QNetworkAccessManager> network_;
};

// The answer of a successful request decoded as the request expects it (see send()); FormatError
// for a body that is not JSON or not of the expected shape, RestError "PGRST116" for several rows
// where at most one was asked for.
BackendJson shapeRestAnswer(const QByteArray& data, RestRequest::Expect expect);
// The error object the REST interface sends with a failure status; a body that is not one (a
// proxy's page, say) leaves only the status and its reason.
RestError restErrorFrom(int status, const QByteArray& data, const QString& reason);

// Adds key=value to the query so that the server reads the value back literally: QUrlQuery
// encodes "&", "=" and "#" but leaves "+" (which servers read as a blank) and percent signs.
void addLiteralQueryItem(QUrlQuery& query, const QString& key, const QString& value);

}  // namespace korvane
