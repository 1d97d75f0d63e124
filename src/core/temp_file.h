// The first half of replacing a file in one step: its new bytes in a temporary file beside it,
// created exclusively under a name nobody could have chosen beforehand, so a link planted there
// can never make the write land somewhere else. The caller renames it over the target.
#pragma once

#include <QByteArray>
#include <QString>
#include <system_error>

namespace korvane {

struct TempFileWrite {
  QString path;    // the written temporary file; empty when the write failed
  QString error;   // why it failed, with the file's path, for the log (no temporary file is left)
  QString reason;  // why it failed, without a path, for the user (writeFailureReason)
  bool ok() const { return !path.isEmpty(); }
};

// Why a write failed, as the user reads it: "the disk is full" when the system ran out of room or
// of the user's quota, else the system's own text.
QString writeFailureReason(const std::error_code& code, const QString& systemText);
// The error of the system call that failed last on this thread, and its clearing.
std::error_code lastSystemError();
void clearSystemError();

// Writes the bytes in full to a new "<target>.XXXXXX.tmp" (readable and writable by its owner
// only), syncs it to the disk and closes it. Temporary files of earlier writes of the same target
// that never reached their rename are removed first (never followed, if they are links).
TempFileWrite writeTempBeside(const QString& target, const QByteArray& bytes);

// After the rename of a temporary file over path: syncs the folder holding path, so the rename
// itself lasts a crash (Linux; elsewhere nothing to do). False when the folder cannot be synced.
bool syncFolderOf(const QString& path);

}  // namespace korvane
