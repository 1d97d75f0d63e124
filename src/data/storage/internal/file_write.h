// Writing a file in place the way every store does: the bytes go to a new temporary file beside
// it (core/temp_file.h), which is flushed, closed and then renamed over the target, all without a
// suspension in between, so two writers never interleave and a reader sees the old file or the new
// one, never a partial one.
#pragma once

#include <QByteArray>
#include <QString>

#include "data/storage/save_storage.h"

namespace korvane {

// A write or rename of a store file that failed. Neither its text nor reason() names a path, which
// holds the home folder and the account's user id: the path goes to the log only. A caller whose
// failure a user may read names the project or the folder, with reason().
class FileWriteError : public StorageError {
 public:
  FileWriteError(const QString& text, QString reason)
      : StorageError(text.toStdString()), reason_(std::move(reason)) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// Writes a new "<target>.XXXXXX.tmp" in full and gives its path. Throws FileWriteError on any
// failure, leaving the target untouched.
QString writeTempFile(const QString& target, const QByteArray& bytes);
// Renames from over to, replacing it. Throws FileWriteError.
void renameReplacing(const QString& from, const QString& to);
// Both steps; a failed rename removes the temporary file before the FileWriteError goes on.
void writeReplacing(const QString& target, const QByteArray& bytes);

// Test-only: called before every write, rename and delete of a store file, so a crash test can
// end the process at any one of them. None by default; setting one gives the one it replaces.
using FileOperationHook = void (*)();
FileOperationHook setFileOperationHookForTests(FileOperationHook hook);
void beforeFileOperation();

}  // namespace korvane
