// The file steps that give a partition's document another id, shared by the folder pass
// (folder_pass.h) and the sync's moves (project_moves.h), and the one lock both take: a listing
// off the UI thread and a move on the pool never act on the same file at once.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvane::document_steps {

// Held by every pass and every move of the process.
std::mutex& passMutex();

// Moves the folder's file to a new name; false when the name is taken or the move fails.
// A rename never replaces an existing file.
bool moveToFreeName(const QString& folder, const QString& fromName, const QString& toName);

// The document's bytes once it names the id, and the name when given.
QByteArray withId(nlohmann::ordered_json doc, const QString& id,
                  const std::optional<QString>& name);
// The rewrite step of a re-id: the document at target (moved there) becomes withId; the file
// keeps the time it had. The bytes written.
QByteArray rewriteWithId(const QString& target, nlohmann::ordered_json doc, const QString& id,
                         const std::optional<QString>& name, const QDateTime& modified);

// The moved file, read again for its rewrite: a save that replaced the file between the read and
// the move is what moved, and is what the rewrite keeps. readBefore when it cannot be read.
nlohmann::ordered_json movedText(const QString& target, const nlohmann::ordered_json& readBefore);

// The document at path read as an object holding id, when its text is the one whose digest
// (documentDigest) is given (none: any text). Never through a link.
std::optional<nlohmann::ordered_json> readHolding(const QString& path, const QString& id,
                                                  const std::optional<QString>& digest);

// Whether any entry bears the document name of id (a link, or a file that cannot be read, too).
bool hasDocumentEntry(const QString& folder, const QString& id);

// The digest (documentDigest) of the text in the file; none when it cannot be read by the rule
// (no link, a regular file within the document cap).
std::optional<QString> fileDigest(const QString& path);
// fromId's backups, each by the digest of its text (links and unreadable files left out: they
// hold no text of the project).
QMap<QString, QString> backupsOf(const QString& folder, const QString& fromId);
// Moves the backups of fromId to toId under the same times: they hold texts of the document that
// moved, so the project that comes to hold fromId is never offered them. With only, just the
// ones it names that still hold the text it names for them. A name taken under toId is never
// replaced: that backup stays, as does one that cannot be moved (both logged). Whether every one
// moved.
bool moveBackups(const QString& folder, const QString& fromId, const QString& toId,
                 const std::optional<QMap<QString, QString>>& only = std::nullopt);

}  // namespace korvane::document_steps
