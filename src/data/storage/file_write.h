// Writing a file in place the way every store does: the bytes go to a new temporary file beside
// it (core/temp_file.h), which is flushed, closed and then renamed over the target, all without a
// suspension in between, so two writers never interleave and a reader sees the old file or the new
// one, never a partial one.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// Writes a new "<target>.XXXXXX.tmp" in full and gives its path. Throws StorageError on any
// failure, leaving the target untouched.
QString writeTempFile(const QString& target, const QByteArray& bytes);
// Renames from over to, replacing it. Throws StorageError.
void renameReplacing(const QString& from, const QString& to);
// Both steps; a failed rename removes the temporary file before the StorageError goes on.
void writeReplacing(const QString& target, const QByteArray& bytes);

// Test-only: called before every write, rename and delete of a store file, so a crash test can
// end the process at any one of them. None by default.
void setFileOperationHookForTests(void (*hook)());
void beforeFileOperation();

}  // namespace korvane
