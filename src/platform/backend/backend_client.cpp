/*
 * Builds the REST requests for table and procedure calls, sends them and decodes the answers. A
 * TableQuery collects filters, orders and a limit; base() turns them into a RestRequest, to which
 * each operation adds what it needs, such as body, preferences and expected shape. These requests
 * and those of rpc() go through BackendClient::send(), which obtains the session first, then
 * exchanges HTTP and either throws the error from restErrorFrom() or passes the body to
 * shapeRestAnswer(). The expected shape counts twice: it picks the Accept header before sending
 * and the checks afterwards.
 */
#include "platform/backend/backend_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/log.h"
#include "core/timer_source.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/http_exchange.h"
#include "platform/loopback_host.h"

namespace korvane {

namespace {

const QString kLogTag = QStringLiteral("backend");
const QString kRestLogTag = QStringLiteral("backend.rest");
// Sent as Accept for ExactlyOne only. AtMostOne asks for a plain array instead, because under this
// type the server would answer no row with an error.
const QByteArray kObjectMediaType = "application/vnd.pgrst.object+json";

// The backend's column lists ignore blanks outside quoted names; sending none keeps the URL short.
QString compactColumns(const QString& columns) {
  // Each quote flips the state, so blanks survive only inside quoted names: id, "full name"
  // becomes id,"full name". A doubled quote within a name flips twice and changes nothing.
  QString out;
  bool quoted = false;
  for (QChar c : columns) {
    if (c == u'"') quoted = !quoted;
    if (c.isSpace() && !quoted) continue;
    out.append(c);
  }
  return out;
}

// A member that is not text is kept as its JSON text, so a numeric code 42 gives "42" and an
// object under "details" is not lost. Null counts as missing.
QString textMember(const BackendJson& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return QString::fromStdString(it->dump());
}

// Has the same status and code as the server's own refusal under the object media type, so callers
// can test for one code wherever the rows were counted.
RestError multipleRows(std::size_t count) {
  return RestError(406, QStringLiteral("PGRST116"),
                   QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                   QStringLiteral("The result contains %1 rows").arg(count));
}

// Takes the task by value so that this coroutine owns it while waiting. Null can stand for "no
// row" because shapeRestAnswer() lets only objects through as rows.
QCoro::Task<std::optional<BackendJson>> optionalRow(QCoro::Task<BackendJson> task) {
  BackendJson row = co_await std::move(task);
  if (row.is_null()) co_return std::nullopt;
  co_return row;
}

// The task is awaited, not dropped, so that an error thrown in send() still reaches the caller of
// insert() or remove().
QCoro::Task<void> discardValue(QCoro::Task<BackendJson> task) { co_await std::move(task); }

}  // namespace

RestError restErrorFrom(int status, const QByteArray& data, const QString& reason) {
  BackendJson body = parseOutsideJson<BackendJson>(data.toStdString());
  QString code, message, details, hint;
  // A body that is not a JSON object leaves all four texts empty, and the message then comes from
  // the reason or the status.
  if (body.is_object()) {
    code = textMember(body, "code");
    message = textMember(body, "message");
    details = textMember(body, "details");
    hint = textMember(body, "hint");
  }
  // The error always gets a message: status 502 with neither message nor reason gives "HTTP 502".
  if (message.isEmpty()) {
    message = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason;
  }
  return RestError(status, code, message, details, hint);
}

BackendJson shapeRestAnswer(const QByteArray& data, RestRequest::Expect expect) {
  using Expect = RestRequest::Expect;
  // Decided before parsing, so a body that came anyway is ignored, even if it is not JSON.
  if (expect == Expect::Nothing) return nullptr;
  // Stays null when the body is empty or blank. That is a valid result for Value, but fails the
  // shape checks of the other kinds below.
  BackendJson value;
  if (!data.trimmed().isEmpty()) {
    value = parseOutsideJson<BackendJson>(data.toStdString());
    if (value.is_discarded()) throw FormatError("The backend's answer is not JSON");
  }
  switch (expect) {
    case Expect::Rows:
      if (!value.is_array()) throw FormatError("The backend's answer is not a list of rows");
      return value;
    case Expect::AtMostOne:
      if (!value.is_array()) throw FormatError("The backend's answer is not a list of rows");
      // The size is checked before front() is used: [] gives null, one row gives that row, and two
      // rows throw with "The result contains 2 rows".
      if (value.size() > 1) throw multipleRows(value.size());
      if (value.empty()) return nullptr;
      if (!value.front().is_object()) throw FormatError("The backend's answer is not one row");
      return value.front();
    case Expect::ExactlyOne:
      // The object media type makes the server refuse anything but one row; an array of one
      // from a server that ignores it is taken too.
      if (value.is_array() && value.size() == 1) value = BackendJson(value.front());
      if (!value.is_object()) throw FormatError("The backend's answer is not one row");
      return value;
    default:
      return value;
  }
}

void addLiteralQueryItem(QUrlQuery& query, const QString& key, const QString& value) {
  auto literal = [](QString text) {
    // Percent signs must be replaced first, or the "%" of a fresh "%2B" would be escaped again.
    // "a+b%" becomes "a%2Bb%25".
    text.replace(u'%', QStringLiteral("%25"));
    text.replace(u'+', QStringLiteral("%2B"));
    return text;
  };
  query.addQueryItem(literal(key), literal(value));
}

// ---- TableQuery

TableQuery::TableQuery(BackendClient* client, QString table)
    : client_(client), table_(std::move(table)) {}

TableQuery& TableQuery::eq(const QString& column, const QString& value) {
  // Stored unescaped; base() escapes it when the request is built, so the value "a+b" is sent as
  // "eq.a%2Bb".
  filters_.append({column, QStringLiteral("eq.") + value});
  return *this;
}

TableQuery& TableQuery::order(const QString& column, SortOrder how) {
  // The place of nulls is always spelled out, because the database would otherwise put them first
  // in a descending order. The default SortOrder adds ".desc.nullslast".
  orders_.append(column + (how.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                 (how.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
  return *this;
}

TableQuery& TableQuery::limit(int count) {
  // A second call replaces the first limit, whereas eq() and order() add to what is there.
  limit_ = count;
  return *this;
}

// Leaves the query unchanged and starts a new request each time, so one TableQuery can serve
// several operations. Orders are joined in call order, the first being the main sort key.
RestRequest TableQuery::base(QByteArray method) const {
  RestRequest request;
  request.method = std::move(method);
  request.path = QStringLiteral("/") + table_;
  for (const auto& [column, condition] : filters_) {
    addLiteralQueryItem(request.query, column, condition);
  }
  if (!orders_.isEmpty()) {
    addLiteralQueryItem(request.query, QStringLiteral("order"), orders_.join(u','));
  }
  if (limit_) addLiteralQueryItem(request.query, QStringLiteral("limit"), QString::number(*limit_));
  return request;
}

// A plain function, not a coroutine: the request is complete and moved into send() before this
// returns, so the caller may drop the TableQuery while it awaits the answer.
QCoro::Task<BackendJson> TableQuery::select(const QString& columns) const {
  RestRequest request = base("GET");
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  return client_->send(std::move(request));
}

QCoro::Task<std::optional<BackendJson>> TableQuery::selectMaybeSingle(
    const QString& columns) const {
  RestRequest request = base("GET");
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  request.expect = RestRequest::Expect::AtMostOne;
  return optionalRow(client_->send(std::move(request)));
}

QCoro::Task<BackendJson> TableQuery::selectSingle(const QString& columns) const {
  RestRequest request = base("GET");
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  request.expect = RestRequest::Expect::ExactlyOne;
  return client_->send(std::move(request));
}

QCoro::Task<void> TableQuery::insert(BackendJson rows) const {
  RestRequest request = base("POST");
  // With this preference the server returns no rows, which fits Expect::Nothing below.
  request.prefer = {"return=minimal"};
  request.body = std::move(rows);
  request.expect = RestRequest::Expect::Nothing;
  return discardValue(client_->send(std::move(request)));
}

QCoro::Task<BackendJson> TableQuery::upsertSingle(BackendJson row, const QString& onConflict,
                                                  const QString& columns) const {
  RestRequest request = base("POST");
  addLiteralQueryItem(request.query, QStringLiteral("on_conflict"), onConflict);
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  // The first part makes a conflict on the onConflict column an update; the second asks for the
  // written row, without which ExactlyOne would have nothing to decode.
  request.prefer = {"resolution=merge-duplicates", "return=representation"};
  request.body = std::move(row);
  request.expect = RestRequest::Expect::ExactlyOne;
  return client_->send(std::move(request));
}

QCoro::Task<BackendJson> TableQuery::insertIfAbsent(BackendJson row, const QString& onConflict,
                                                    const QString& columns) const {
  RestRequest request = base("POST");
  addLiteralQueryItem(request.query, QStringLiteral("on_conflict"), onConflict);
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  // The expected shape stays Rows, since a skipped duplicate is missing from the answer and the
  // resulting empty array would fail ExactlyOne.
  request.prefer = {"resolution=ignore-duplicates", "return=representation"};
  request.body = std::move(row);
  return client_->send(std::move(request));
}

QCoro::Task<BackendJson> TableQuery::update(BackendJson values, const QString& columns) const {
  RestRequest request = base("PATCH");
  addLiteralQueryItem(request.query, QStringLiteral("select"), compactColumns(columns));
  // Needed for the default Rows shape: without it the server would answer with an empty body,
  // which is refused as not a list.
  request.prefer = {"return=representation"};
  request.body = std::move(values);
  return client_->send(std::move(request));
}

// The filters from eq() are the only thing that narrows the deletion, as in update(); with none
// set, the request addresses the whole table.
QCoro::Task<void> TableQuery::remove() const {
  RestRequest request = base("DELETE");
  request.prefer = {"return=minimal"};
  request.expect = RestRequest::Expect::Nothing;
  return discardValue(client_->send(std::move(request)));
}

// ---- BackendClient

BackendClient::BackendClient(BackendConfig config, SessionSource& sessions, TimerSource& timers)
    : config_(std::move(config)),
      sessions_(sessions),
      timers_(timers),
      network_(std::make_shared<QNetworkAccessManager>()) {
  while (config_.url.endsWith(u'/')) config_.url.chop(1);
}

BackendClient::~BackendClient() {
  // Requests still running fail now, as network failures, instead of never finishing.
  const auto running = network_->findChildren<QNetworkReply*>();
  // Replies are children of the manager, which is how they are found. abort() finishes each with
  // an error, so the send() waiting on it can go on.
  for (QNetworkReply* reply : running) reply->abort();
}

std::unique_ptr<BackendClient> BackendClient::create(const BackendConfig& config,
                                                     SessionSource& sessions, TimerSource& timers) {
  if (!config.hasAddress()) {
    logLine(kLogTag, QStringLiteral("No backend address configured: running local as a guest"));
    return nullptr;
  }
  // Strict mode rejects a malformed address where the tolerant default would try to correct it.
  // Blanks at the ends are trimmed first so that they do not cause a refusal.
  const QUrl url(config.url.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") ||
      url.host().isEmpty()) {
    logLine(kLogTag, QStringLiteral("The backend address is not an http(s) address: running "
                                    "local as a guest"));
    return nullptr;
  }
  // Tokens and passwords would cross the network in clear.
  if (isPlainHttpToAnotherMachine(url)) {
    logLine(kLogTag, QStringLiteral("The backend address is plain http to another machine: "
                                    "running local as a guest"));
    return nullptr;
  }
  BackendConfig trimmed = config;
  // The client must use the same trimmed text that was checked. Trimming also has to come before
  // the constructor strips slashes, since a blank after the last "/" would hide it from
  // endsWith().
  trimmed.url = config.url.trimmed();
  return std::make_unique<BackendClient>(std::move(trimmed), sessions, timers);
}

QCoro::Task<BackendJson> BackendClient::rpc(const QString& name, BackendJson params) {
  RestRequest request;
  request.method = "POST";
  request.path = QStringLiteral("/rpc/") + name;
  request.body = std::move(params);
  // Accepts whatever JSON the procedure returns, be it a bare number, an array or an object, and
  // turns an empty body into null.
  request.expect = RestRequest::Expect::Value;
  return send(std::move(request));
}

QCoro::Task<BackendJson> BackendClient::send(RestRequest request) {
  // What a log line may name: the method and the table or procedure, never the query (ids),
  // headers (key, token) or body.
  const QString what = QString::fromLatin1(request.method) + u' ' + request.path;
  std::optional<BackendSession> session;
  // Only a renewal that failed for want of a connection is translated; other errors of the session
  // source pass to the caller unchanged. No session at all is no error, and the publishable key
  // then serves as bearer.
  try {
    auto fresh = sessions_.sessionForRequest();
    session = co_await std::move(fresh);
  } catch (const AuthRetryableFetchError& error) {
    // The token could not be renewed for want of a connection: to the caller that is the same
    // as the request itself finding no connection.
    logLine(kRestLogTag, what + QStringLiteral(" not sent: the session could not be renewed"));
    throw NetworkError(error.message());
  }

  // The configured address has lost its trailing slashes and the path begins with one, so the
  // parts join with single slashes, as in "/rest/v1/projects".
  QUrl url(config_.url + QStringLiteral("/rest/v1") + request.path);
  url.setQuery(request.query);
  QNetworkRequest http(url);
  const QString bearer = session ? session->accessToken : config_.publishableKey;
  http.setRawHeader("apikey", config_.publishableKey.toUtf8());
  http.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  http.setRawHeader("Accept", request.expect == RestRequest::Expect::ExactlyOne
                                  ? kObjectMediaType
                                  : QByteArray("application/json"));
  if (!request.prefer.isEmpty()) http.setRawHeader("Prefer", request.prefer.join(','));
  QByteArray payload;
  // Tests whether a body was set, not what it holds: a JSON null is still sent, while reads and
  // deletes go out without body or content type.
  if (request.body) {
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    payload = QByteArray::fromStdString(request.body->dump());
  }

  // Copied because it is used again after the wait, which the client's destructor may end by
  // aborting the reply. From then on the code reads only locals and constants.
  const int limitMs = config_.requestTimeoutMs;
  auto pending = exchangeHttp(network_, http, request.method, payload, timers_, limitMs);
  const HttpOutcome answer = requireAnswer(co_await std::move(pending), limitMs, kRestLogTag, what);
  if (!answer.succeeded()) {
    RestError error = restErrorFrom(answer.status, answer.body, answer.reason);
    // Just the status and code are logged; the server's message and details can quote values from
    // rows, and they travel in the thrown error alone.
    QString line = what + QStringLiteral(" failed: status %1").arg(answer.status);
    if (!error.code().isEmpty()) line += u' ' + error.code();
    logLine(kRestLogTag, line);
    throw error;
  }
  // Can still throw: a success status with a body of the wrong shape is a failure to the caller.
  co_return shapeRestAnswer(answer.body, request.expect);
}

}  // namespace korvane
