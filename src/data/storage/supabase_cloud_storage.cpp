/*
 * Turns each store call into one request on a single table and the JSON answer into plain values.
 * Reads of one row go through ownRow(), and writes through rowOf(), which parses the text so that
 * the body travels as JSON. requireText() and updatedAtOf() check what comes back, so a malformed
 * row ends in a FormatError instead of a default value. The updated_at time links the calls: a
 * read or write hands it out, and writeIfUnchanged() takes it back as its condition.
 */
#include "data/storage/supabase_cloud_storage.h"

#include <string>

#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/backend/backend_client.h"

namespace korvane {

namespace {

const QString kTable = QStringLiteral("projects");

QString requireText(const BackendJson& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end() || !it->is_string()) {
    throw FormatError(std::string("A project row's \"") + column + "\" is not text");
  }
  return QString::fromStdString(it->get<std::string>());
}

UtcTime updatedAtOf(const BackendJson& row) {
  const QString text = requireText(row, "updated_at");
  auto time = UtcTime::parse(text);
  if (!time) throw FormatError("A project row's \"updated_at\" is not an ISO-8601 time");
  return *time;
}

CloudProjectMeta metaOf(const BackendJson& row) {
  if (!row.is_object()) throw FormatError("A project row is not an object");
  CloudProjectMeta meta;
  meta.id = requireText(row, "id");
  // A missing or null name leaves meta.name empty, while a name of another type still throws.
  auto name = row.find("name");
  if (name != row.end() && !name->is_null()) meta.name = requireText(row, "name");
  meta.updatedAt = updatedAtOf(row);
  return meta;
}

}  // namespace

QString SupabaseCloudStorage::uid() const {
  const auto session = client_.currentSession();
  // An empty user id counts as signed out; otherwise the owner filter would carry an empty value.
  if (!session || session->userId.isEmpty()) {
    throw StateError("No signed-in user for the cloud project store");
  }
  return session->userId;
}

// Each operation reads the user and builds its request before the first suspension and touches
// no member after it.

QCoro::Task<std::vector<CloudProjectMeta>> SupabaseCloudStorage::list() {
  auto rows = client_.from(kTable)
                  .eq(QStringLiteral("owner"), uid())
                  .order(QStringLiteral("updated_at"), {.ascending = false, .nullsFirst = false})
                  .select(QStringLiteral("id, name, updated_at"));
  const BackendJson answer = co_await std::move(rows);
  std::vector<CloudProjectMeta> metas;
  metas.reserve(answer.size());
  // One malformed row throws, so the caller gets the whole list or none of it.
  for (const auto& row : answer) metas.push_back(metaOf(row));
  co_return metas;
}

QCoro::Task<std::optional<BackendJson>> SupabaseCloudStorage::ownRow(const QString& id,
                                                                     const QString& columns) {
  return client_.from(kTable)
      .eq(QStringLiteral("id"), id)
      .eq(QStringLiteral("owner"), uid())
      .selectMaybeSingle(columns);
}

QCoro::Task<std::optional<QString>> SupabaseCloudStorage::load(QString id) {
  auto request = ownRow(id, QStringLiteral("body"));
  const auto row = co_await std::move(request);
  if (!row) co_return std::nullopt;
  auto body = row->find("body");
  // A row without a body reads the same as no row at all.
  if (body == row->end() || body->is_null()) co_return std::nullopt;
  // A string body is returned as its content, since dump() would add quotes and escapes. Other
  // values are written compactly, so the white space of the saved text is not kept.
  if (body->is_string()) co_return QString::fromStdString(body->get<std::string>());
  co_return QString::fromStdString(body->dump());
}

BackendJson SupabaseCloudStorage::rowOf(const QString& id, const QString& owner,
                                        const QString& text) const {
  BackendJson document = parseOutsideJson<BackendJson>(text.toStdString());
  // A text that fails to parse must stop here, before a discarded value is put into a row and
  // sent.
  if (document.is_discarded()) throw FormatError("The project document is not JSON");
  BackendJson row = {{"id", id.toStdString()}, {"owner", owner.toStdString()}};
  row["body"] = std::move(document);
  return row;
}

QCoro::Task<UtcTime> SupabaseCloudStorage::upsert(QString id, QString text) {
  // No condition on the row's time is sent here; a caller that must not overwrite a newer text
  // needs writeIfUnchanged().
  BackendJson row = rowOf(id, uid(), text);
  auto request = client_.from(kTable).upsertSingle(std::move(row), QStringLiteral("id"),
                                                   QStringLiteral("updated_at"));
  const BackendJson written = co_await std::move(request);
  co_return updatedAtOf(written);
}

// The condition travels with the write, so a row that another device changes between the
// caller's read and this request is never replaced.
QCoro::Task<std::optional<UtcTime>> SupabaseCloudStorage::writeIfUnchanged(
    QString id, QString text, std::optional<UtcTime> seen) {
  const QString owner = uid();
  // Built for both branches, so a bad text is refused either way. The update moves only the body
  // out of it, the insert the whole row, and just one of the two runs.
  BackendJson row = rowOf(id, owner, text);
  const QString columns = QStringLiteral("updated_at");
  auto request =
      seen ? client_.from(kTable)
                 .eq(QStringLiteral("id"), id)
                 .eq(QStringLiteral("owner"), owner)
                 .eq(columns, seen->toIsoString())
                 .update({{"body", std::move(row["body"])}}, columns)
           : client_.from(kTable).insertIfAbsent(std::move(row), QStringLiteral("id"), columns);
  const BackendJson written = co_await std::move(request);
  // An empty answer means nothing was written. If seen is 10:00:00 and the row now says 10:00:05,
  // the filter matches no row and the caller gets none.
  if (!written.is_array() || written.empty()) co_return std::nullopt;
  co_return updatedAtOf(written.front());
}

QCoro::Task<std::optional<UtcTime>> SupabaseCloudStorage::getUpdatedAt(QString id) {
  auto request = ownRow(id, QStringLiteral("updated_at"));
  const auto row = co_await std::move(request);
  if (!row) co_return std::nullopt;
  co_return updatedAtOf(*row);
}

QCoro::Task<void> SupabaseCloudStorage::remove(QString id) {
  auto request =
      client_.from(kTable).eq(QStringLiteral("id"), id).eq(QStringLiteral("owner"), uid()).remove();
  // The answer is dropped, so a caller does not learn whether a row matched.
  co_await std::move(request);
}

}  // namespace korvane
