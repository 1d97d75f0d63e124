/*
 * Answers HTTP requests in the manner of a PostgREST service with row-level policies, from JSON
 * tables held in memory. handle checks the key and the bearer token, works out the caller, and
 * routes to sign-in, a function call or a table. handleTable narrows the rows to those the caller
 * may see and the filters match, then reads them or passes their indexes on to be updated or
 * deleted. Inserts and updates work on a copy of the table that replaces it at the end, so a
 * refusal part-way changes no stored row. The seeding methods reach the same tables without access
 * checks.
 */
#include "support/qt/fake_backend.h"

#include <QDateTime>
#include <algorithm>

#include "core/utc_time.h"

namespace korvane::testing {

namespace {

// The tables the constructor creates and handle accepts in a path; a request for another name gets
// a 404.
const QStringList kTables = {"projects", "profiles", "announcements", "support_requests"};
// A client that sends this in its accept header wants one bare object instead of an array;
// representation enforces that.
const QByteArray kObjectMediaType = "application/vnd.pgrst.object+json";

std::string utf8(const QString& text) { return text.toStdString(); }

QByteArray errorBody(const QString& code, const QString& message, const QString& details = {}) {
  // Empty details are sent as JSON null, not as an empty string, and the hint is null throughout.
  FakeJson body = {{"code", utf8(code)},
                   {"details", details.isEmpty() ? FakeJson(nullptr) : FakeJson(utf8(details))},
                   {"hint", nullptr},
                   {"message", utf8(message)}};
  return QByteArray::fromStdString(body.dump());
}

FakeBackend::Answer error(int status, const QString& code, const QString& message,
                          const QString& details = {}) {
  return {status, errorBody(code, message, details)};
}

// Row-level refusals: 401 for the key alone, 403 for a signed-in user, as the server does.
FakeBackend::Answer refused(bool signedIn, const QString& message) {
  return error(signedIn ? 403 : 401, QStringLiteral("42501"), message);
}

// A cell equals a filter value when its text does (numbers and booleans by their JSON text);
// a time column compares as the database compares times, whatever the texts' zone forms.
bool cellEquals(const FakeJson& row, const QString& column, const QString& value) {
  auto it = row.find(utf8(column));
  // A missing or null cell matches no value, as with SQL equality, so a row without an owner
  // belongs to nobody.
  if (it == row.end() || it->is_null()) return false;
  if (it->is_string() && column == u"updated_at") {
    const auto cell = UtcTime::parse(QString::fromStdString(it->get<std::string>()));
    const auto wanted = UtcTime::parse(value);
    // Both texts must parse; if either is not a time, the row does not match.
    return cell && wanted && *cell == *wanted;
  }
  if (it->is_string()) return QString::fromStdString(it->get<std::string>()) == value;
  // A cell holding true has the text "true" and the number 5 has "5", so the filters "eq.true" and
  // "eq.5" find them.
  return QString::fromStdString(it->dump()) == value;
}

// One part of an order parameter: "updated_at.desc" becomes the column updated_at with ascending
// false and nullsFirst true.
struct OrderTerm {
  std::string column;
  bool ascending = true;
  bool nullsFirst = false;
};

// These parameters shape the answer or the write and are not column filters. Without this test
// "limit=5" would be refused as a filter that cannot be parsed.
bool isReserved(const QString& key) {
  return key == u"select" || key == u"order" || key == u"limit" || key == u"on_conflict" ||
         key == u"columns";
}

QStringList columnList(const RecordedRequest& request) {
  const QString select = request.param(QStringLiteral("select"));
  // An empty list stands for all columns, which is how representation reads it.
  if (select.isEmpty() || select == u"*") return {};
  return select.split(u',');
}

}  // namespace

FakeBackend::FakeBackend(const Clock& clock, TimerSource& timers)
    : clock_(clock),
      http_(timers, [this](const RecordedRequest& request) { return handle(request); }) {
  // Each known table starts as an empty array, so later code can loop over it and append to it
  // without a check for null.
  for (const QString& table : kTables) tables_[table] = FakeJson::array();
  // Counted on arrival, so a request whose connection is then cut still counts.
  http_.setArrivalObserver([this](const RecordedRequest& request) {
    countExpiredToken(request);
    if (onRequest_) onRequest_(http_.requests().size());
  });
}

FakeBackend::~FakeBackend() { stop(); }

BackendConfig FakeBackend::config(int requestTimeoutMs) const {
  BackendConfig config;
  config.url = http_.url();
  config.publishableKey = QString::fromLatin1(kPublishableKey);
  config.requestTimeoutMs = requestTimeoutMs;
  return config;
}

BackendSession FakeBackend::mintSession(const QString& userId) {
  // The counter makes tokens differ even for one user: "access-token-1-u" is followed by
  // "access-token-2-u". A user can thus hold several sessions, and one can expire while the others
  // stay valid.
  const QString token = QStringLiteral("access-token-%1-%2").arg(++tokenCounter_).arg(userId);
  tokens_.insert(token, userId);
  return {token, userId};
}

// The token stays in tokens_, so handle does not mistake it for one that was never issued.
void FakeBackend::expire(const QString& accessToken) { expired_.insert(accessToken); }

void FakeBackend::setPendingVerification(const QString& email, bool pending) {
  if (pending) {
    pendingEmails_.insert(email);
  } else {
    pendingEmails_.remove(email);
  }
}

void FakeBackend::seed(const QString& table, FakeJson row) {
  // The row goes in exactly as given: no duplicate check and no server columns, so a test that
  // needs updated_at or name in it must supply them.
  tables_[table].push_back(std::move(row));
}

FakeJson FakeBackend::putProject(const QString& ownerId, const QString& id, FakeJson body) {
  FakeJson row = FakeJson::object();
  row["id"] = id.toStdString();
  row["owner"] = ownerId.toStdString();
  row["name"] = nullptr;
  row["body"] = std::move(body);
  row["updated_at"] = nullptr;
  // Fills in name from the body and a fresh updated_at, the same way as for a write that comes
  // over HTTP.
  stampServerColumns(QStringLiteral("projects"), row);
  // Any row with this id goes first, whoever owns it, so the id stays unique; the replacement
  // lands at the end of the table.
  removeProject(id);
  tables_[QStringLiteral("projects")].push_back(row);
  return row;
}

bool FakeBackend::removeProject(const QString& id) {
  FakeJson& rows = tables_[QStringLiteral("projects")];
  const auto before = rows.size();
  FakeJson kept = FakeJson::array();
  for (auto& row : rows) {
    if (row["id"] != id.toStdString()) kept.push_back(std::move(row));
  }
  rows = std::move(kept);
  // The size changes only if a row was dropped, so false means that the id was not there.
  return rows.size() != before;
}

FakeJson FakeBackend::rows(const QString& table) const {
  // A lookup with find, since the method is const and must not create a table; an unknown name
  // reads as an empty array. The caller gets a copy that later writes do not touch.
  auto it = tables_.find(table);
  return it == tables_.end() ? FakeJson::array() : it->second;
}

// ---- The REST interface

FakeBackend::Answer FakeBackend::handle(const RecordedRequest& request) {
  // The key is required before anything else, for sign-in requests too.
  if (request.header("apikey") != kPublishableKey) {
    return {401, R"({"message":"Invalid API key"})"};
  }
  const QString authPrefix = QStringLiteral("/auth/v1");
  // Sign-in leaves here, ahead of the bearer check, because a client has no user token before it
  // has signed in. The handler gets the path without the prefix but with its slash: "/auth/v1/x"
  // becomes "/x".
  if (request.path.startsWith(authPrefix + u'/')) {
    return handleAuth(request.path.mid(authPrefix.size()), request);
  }
  const QByteArray authorization = request.header("authorization");
  if (!authorization.startsWith("Bearer ")) {
    return error(401, QStringLiteral("PGRST301"), QStringLiteral("No bearer token"));
  }
  const QString token = QString::fromUtf8(authorization.mid(7));
  Caller caller;
  // The publishable key as bearer token means a caller who is not signed in: userId stays empty
  // and the policies decide what is open. Any other token must have been issued here.
  if (token != QString::fromLatin1(kPublishableKey)) {
    if (!tokens_.contains(token)) {
      return error(401, QStringLiteral("PGRST301"), QStringLiteral("JWT could not be decoded"));
    }
    if (isExpired(token)) {
      return error(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired"));
    }
    caller.userId = tokens_.value(token);
  }
  const QString prefix = QStringLiteral("/rest/v1/");
  if (!request.path.startsWith(prefix)) return error(404, {}, QStringLiteral("Not found"));
  const QString rest = request.path.mid(prefix.size());
  // For "/rest/v1/rpc/delete_own_account" the name passed on is "delete_own_account". This has to
  // come before the table check, which would answer such a path with a missing table.
  if (rest.startsWith(u"rpc/")) return handleRpc(rest.mid(4), request, caller);
  if (!kTables.contains(rest)) {
    return error(
        404, QStringLiteral("PGRST205"),
        QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(rest));
  }
  return handleTable(rest, request, caller);
}

FakeBackend::Answer FakeBackend::handleTable(const QString& table, const RecordedRequest& request,
                                             const Caller& caller) {
  // This table takes new rows but gives none back, so reads, updates and deletes are refused
  // before the filters are even parsed.
  if (table == u"support_requests" && request.method != "POST") {
    return refused(caller.userId.has_value(),
                   QStringLiteral("permission denied for table support_requests"));
  }
  // Filters: only equality is spoken here; anything else is refused as the server refuses a
  // filter it cannot parse.
  QList<std::pair<QString, QString>> filters;
  for (const auto& [key, value] : request.params) {
    if (isReserved(key)) continue;
    if (!value.startsWith(u"eq.")) {
      return error(400, QStringLiteral("PGRST100"),
                   QStringLiteral("\"failed to parse filter (%1)\"").arg(value));
    }
    // Drops the "eq." in front: "eq.42" filters on the text "42".
    filters.append({key, value.mid(3)});
  }
  FakeJson& rows = tables_[table];
  // Indexes into rows in rising order. They stay valid only while no row is added or removed, and
  // deleteRows depends on the order.
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Hidden rows are skipped without an error, so a PATCH or DELETE aimed at another user's row
    // finds nothing instead of being refused.
    if (!visible(table, rows[i], caller)) continue;
    const bool all = std::all_of(filters.begin(), filters.end(), [&](const auto& f) {
      return cellEquals(rows[i], f.first, f.second);
    });
    if (all) matches.push_back(i);
  }

  if (request.method == "GET") {
    std::vector<OrderTerm> terms;
    const QString order = request.param(QStringLiteral("order"));
    for (const QString& part : order.split(u',', Qt::SkipEmptyParts)) {
      const QStringList bits = part.split(u'.');
      OrderTerm term{utf8(bits.value(0))};
      // Ascending unless "desc" is among the parts after the column.
      term.ascending = !bits.contains(QStringLiteral("desc"));
      // The database's defaults: nulls sort as the largest value.
      term.nullsFirst = bits.contains(QStringLiteral("nullsfirst")) ||
                        (!term.ascending && !bits.contains(QStringLiteral("nullslast")));
      terms.push_back(term);
    }
    FakeJson selected = FakeJson::array();
    for (std::size_t i : matches) selected.push_back(rows[i]);
    // The sort is stable, so rows that tie on the terms, or a request with no order at all, keep
    // the table's order.
    std::stable_sort(selected.begin(), selected.end(), [&](const FakeJson& a, const FakeJson& b) {
      for (const OrderTerm& t : terms) {
        // A row without the column sorts as if the value were null.
        const FakeJson& x = a.contains(t.column) ? a[t.column] : FakeJson();
        const FakeJson& y = b.contains(t.column) ? b[t.column] : FakeJson();
        // Equal values, two nulls included, leave the decision to the next term. Past this point
        // at most one side is null, which keeps the comparison consistent for the sort.
        if (x == y) continue;
        if (x.is_null()) return t.nullsFirst;
        if (y.is_null()) return !t.nullsFirst;
        return t.ascending ? x < y : y < x;
      }
      return false;
    });
    // Cut after sorting, so the limit keeps the first rows of the requested order.
    if (request.hasParam(QStringLiteral("limit"))) {
      const auto limit = static_cast<std::size_t>(request.param(QStringLiteral("limit")).toInt());
      if (selected.size() > limit) selected.erase(selected.begin() + limit, selected.end());
    }
    return representation(request, 200, selected);
  }
  FakeJson input;
  if (request.method == "POST" || request.method == "PATCH") {
    // Parsing without exceptions marks bad text as discarded, which becomes a 400 instead of an
    // exception inside the server.
    input = FakeJson::parse(request.body.toStdString(), nullptr, false);
    if (input.is_discarded()) {
      return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }
  }
  if (request.method == "POST") return insertRows(table, request, caller, std::move(input));
  // Reads were answered above and insertRows refuses a POST itself, so this stops the remaining
  // methods: announcements are read-only for clients.
  if (table == u"announcements") {
    return refused(caller.userId.has_value(),
                   QStringLiteral("permission denied for table announcements"));
  }
  if (request.method == "PATCH") {
    return updateRows(table, request, caller, std::move(matches), std::move(input));
  }
  if (request.method == "DELETE") return deleteRows(table, request, std::move(matches));
  return error(405, {}, QStringLiteral("Method not allowed"));
}

FakeBackend::Answer FakeBackend::insertRows(const QString& table, const RecordedRequest& request,
                                            const Caller& caller, FakeJson input) {
  const bool signedIn = caller.userId.has_value();
  if (table == u"announcements") {
    return refused(signedIn, QStringLiteral("permission denied for table announcements"));
  }
  const QByteArray prefer = request.header("prefer");
  const bool representationWanted = prefer.contains("return=representation");
  if (table == u"support_requests" && representationWanted) {
    // Reading the row back needs the read right the table does not give.
    return refused(signedIn, QStringLiteral("permission denied for table support_requests"));
  }
  // A single object is treated as a list of one, so the loop below serves both forms of the body.
  if (!input.is_array()) input = FakeJson::array({input});
  const bool upsert = prefer.contains("resolution=merge-duplicates");
  const bool ignoreDuplicates = prefer.contains("resolution=ignore-duplicates");
  // The column that decides whether a row already exists: on_conflict if the request merges or
  // ignores duplicates and names one, otherwise id.
  const std::string conflict = upsert || ignoreDuplicates
                                   ? utf8(request.param(QStringLiteral("on_conflict")).isEmpty()
                                              ? QStringLiteral("id")
                                              : request.param(QStringLiteral("on_conflict")))
                                   : std::string("id");
  FakeJson& rows = tables_[table];
  FakeJson staged = rows;  // all or nothing
  FakeJson written = FakeJson::array();
  // Rows are matched against staged, which includes those added earlier in this request. Two new
  // rows with the same id therefore collide: a plain insert ends in 409, while a merge folds the
  // second into the first.
  for (FakeJson row : input) {
    if (!row.is_object()) {
      return error(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
    }
    const auto violation =
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table);
    // Judged on the row as sent, so a project must name the caller as its owner and a profile must
    // bear the caller's id.
    if (!mayWrite(table, row, caller)) return refused(signedIn, violation);
    // Points into staged, so it must not be used after the push_back below, which may move the
    // rows.
    FakeJson* existing = nullptr;
    if (table != u"support_requests" && row.contains(conflict)) {
      for (auto& candidate : staged) {
        if (candidate.contains(conflict) && candidate[conflict] == row[conflict])
          existing = &candidate;
      }
    }
    // As the database's "on conflict do nothing": the row stays and is not given back.
    if (existing && ignoreDuplicates) continue;
    if (existing && !upsert) {
      return error(
          409, QStringLiteral("23505"),
          QStringLiteral("duplicate key value violates unique constraint \"%1_pkey\"").arg(table));
    }
    if (existing) {
      // A row the caller cannot see cannot be merged into either.
      if (!visible(table, *existing, caller)) return refused(signedIn, violation);
      // Only the keys that were sent are overwritten; the other columns of the stored row keep
      // their values.
      for (auto& [key, value] : row.items()) (*existing)[key] = value;
      if (!mayWrite(table, *existing, caller)) return refused(signedIn, violation);
      stampServerColumns(table, *existing);
      written.push_back(*existing);
      continue;
    }
    if (table == u"support_requests") {
      // The server numbers these rows. The counter is not turned back when a later row of the
      // request is refused, so numbers may be skipped, as with a database sequence.
      FakeJson stored = {{"id", ++supportCounter_}};
      for (auto& [key, value] : row.items()) stored[key] = value;
      row = std::move(stored);
    }
    if (table == u"projects") {
      // The table's column order: id, owner, name, body, updated_at.
      FakeJson stored = {{"id", row.value("id", FakeJson())},
                         {"owner", row.value("owner", FakeJson())},
                         {"name", nullptr},
                         {"body", row.value("body", FakeJson())},
                         {"updated_at", nullptr}};
      row = std::move(stored);
    }
    stampServerColumns(table, row);
    staged.push_back(row);
    written.push_back(row);
  }
  // The single point where the insert takes effect; the error returns above leave the table as it
  // was.
  rows = std::move(staged);
  if (!representationWanted) return {201, {}};
  return representation(request, 201, written);
}

FakeBackend::Answer FakeBackend::updateRows(const QString& table, const RecordedRequest& request,
                                            const Caller& caller, std::vector<std::size_t> matches,
                                            FakeJson input) {
  if (!input.is_object()) {
    return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  }
  FakeJson& rows = tables_[table];
  FakeJson staged = rows;
  FakeJson written = FakeJson::array();
  for (std::size_t i : matches) {
    // The indexes found in the live table fit the copy too, since this loop neither adds nor
    // removes rows.
    for (auto& [key, value] : input.items()) staged[i][key] = value;
    // Checked after the change is applied, so a user cannot hand a row over by patching its owner:
    // the altered row no longer belongs to the caller and the whole update is refused.
    if (!mayWrite(table, staged[i], caller)) {
      return refused(
          caller.userId.has_value(),
          QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
    }
    stampServerColumns(table, staged[i]);
    written.push_back(staged[i]);
  }
  rows = std::move(staged);
  // An update that matched no row also ends here with 204; a client that has to know must ask for
  // the rows back.
  if (!request.header("prefer").contains("return=representation")) return {204, {}};
  return representation(request, 200, written);
}

FakeBackend::Answer FakeBackend::deleteRows(const QString& table, const RecordedRequest& request,
                                            std::vector<std::size_t> matches) {
  FakeJson& rows = tables_[table];
  FakeJson removed = FakeJson::array();
  // Runs from the last index to the first because erasing shifts the rows behind it. For matches 1
  // and 3, erasing 1 first would leave index 3 pointing one row too far. Inserting at the front of
  // removed restores the table's order.
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    removed.insert(removed.begin(), rows[*it]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  if (!request.header("prefer").contains("return=representation")) return {204, {}};
  return representation(request, 200, removed);
}

FakeBackend::Answer FakeBackend::representation(const RecordedRequest& request, int status,
                                                const FakeJson& rows) const {
  const QStringList columns = columnList(request);
  FakeJson shaped = FakeJson::array();
  for (const FakeJson& row : rows) {
    if (columns.isEmpty()) {
      shaped.push_back(row);
      continue;
    }
    FakeJson picked = FakeJson::object();
    for (const QString& column : columns) {
      const std::string key = utf8(column);
      // A selected column that a row lacks is an error as in the database, not a null, so rows put
      // in with seed need the columns the client selects.
      if (!row.contains(key)) {
        return error(400, QStringLiteral("42703"),
                     QStringLiteral("column %1 does not exist").arg(column));
      }
      picked[key] = row[key];
    }
    shaped.push_back(std::move(picked));
  }
  if (request.header("accept").contains(kObjectMediaType)) {
    // The single-object form needs exactly one row; none or several give 406, with the count in
    // the details.
    if (shaped.size() != 1) {
      return error(406, QStringLiteral("PGRST116"),
                   QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                   QStringLiteral("The result contains %1 rows").arg(shaped.size()));
    }
    return {status, QByteArray::fromStdString(shaped.front().dump())};
  }
  return {status, QByteArray::fromStdString(shaped.dump())};
}

FakeBackend::Answer FakeBackend::handleRpc(const QString& name, const RecordedRequest& request,
                                           const Caller& caller) {
  if (request.method != "POST") return error(405, {}, QStringLiteral("Method not allowed"));
  // An empty body counts as an empty parameter object, so a function without parameters can be
  // called with no body.
  FakeJson params = FakeJson::parse(
      request.body.isEmpty() ? QByteArray("{}").toStdString() : request.body.toStdString(), nullptr,
      false);
  if (!params.is_object()) {
    return error(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  }
  // Also the answer when the parameters do not fit, since the service finds a function by its name
  // and parameter names together.
  const auto unknown = [&] {
    return error(
        404, QStringLiteral("PGRST202"),
        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name));
  };
  if (name == u"email_pending_verification") {
    if (params.size() != 1 || !params.contains("p_email") || !params["p_email"].is_string()) {
      return unknown();
    }
    // No sign-in is needed here; the answer comes from the set that setPendingVerification
    // maintains and is a bare JSON true or false.
    const bool pending =
        pendingEmails_.contains(QString::fromStdString(params["p_email"].get<std::string>()));
    return {200, pending ? "true" : "false"};
  }
  if (name == u"delete_own_account") {
    // The function takes no user id: the account deleted is the token's own, and a request with
    // parameters is treated as a call to an unknown function.
    if (!params.empty()) return unknown();
    if (!caller.userId) {
      return refused(false, QStringLiteral("permission denied for function delete_own_account"));
    }
    for (const char* table : {"projects", "profiles"}) {
      FakeJson& rows = tables_[QString::fromLatin1(table)];
      // A project belongs to the user in its owner column, while a profile's id is the user's id
      // itself.
      const char* key = std::string_view(table) == "projects" ? "owner" : "id";
      rows.erase(std::remove_if(rows.begin(), rows.end(),
                                [&](const FakeJson& row) {
                                  return cellEquals(row, QString::fromLatin1(key), *caller.userId);
                                }),
                 rows.end());
    }
    deleteUser(*caller.userId);  // the account itself goes too, with every session of it
    return {204, {}};
  }
  return unknown();
}

// ---- Row access, as the service's policies put it

bool FakeBackend::visible(const QString& table, const FakeJson& row, const Caller& caller) const {
  // Announcements are open to everyone, even without sign-in, and support requests to nobody.
  // Other rows show only to the user they belong to.
  if (table == u"announcements") return true;
  if (table == u"support_requests") return false;
  if (!caller.userId) return false;
  const QString column = table == u"projects" ? QStringLiteral("owner") : QStringLiteral("id");
  return cellEquals(row, column, *caller.userId);
}

bool FakeBackend::mayWrite(const QString& table, const FakeJson& row, const Caller& caller) const {
  // The opposite of visible for this table: anyone may file a request, though no one can read it
  // back.
  if (table == u"support_requests") return true;
  if (table == u"announcements" || !caller.userId) return false;
  const QString column = table == u"projects" ? QStringLiteral("owner") : QStringLiteral("id");
  return cellEquals(row, column, *caller.userId);
}

void FakeBackend::stampServerColumns(const QString& table, FakeJson& row) {
  if (table != u"projects") return;
  const FakeJson& body = row["body"];
  // The name is derived from the body, so a name sent as a column of its own is overwritten. A
  // body without a text name gives null.
  row["name"] = body.is_object() && body.contains("name") && body["name"].is_string()
                    ? body["name"]
                    : FakeJson(nullptr);
  // Replaces any time the client sent, so updated_at changes with each write that passes through
  // here.
  row["updated_at"] = utf8(nextTimestamp());
}

// The database's text form of a time with zone: microseconds and "+00:00".
QString FakeBackend::nextTimestamp() {
  // Times strictly increase even if the clock stands still or goes back. With the clock held at
  // 5000000 and no later stamp before, two writes get 5000000 and 5000001, so a client can tell
  // them apart by updated_at.
  lastStampUs_ = std::max(clock_.nowUs(), lastStampUs_ + 1);
  const std::int64_t seconds = lastStampUs_ / 1'000'000;
  const std::int64_t micros = lastStampUs_ % 1'000'000;
  // The microseconds are padded to six digits: 42 is written as ".000042", because an unpadded
  // ".42" would read as 420 milliseconds.
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
             .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
         QStringLiteral(".%1+00:00").arg(micros, 6, 10, QChar(u'0'));
}

}  // namespace korvane::testing
