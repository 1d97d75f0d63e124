#include "data/storage/internal/file_write.h"

#include <QFile>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "core/temp_file.h"

namespace korvane {
namespace {

FileOperationHook fileOperationHook = nullptr;

// The whole story, path and all, to the log; to the caller the part without the path.
[[noreturn]] void failWrite(const QString& logged, const QString& said, const QString& reason) {
  logLine(QStringLiteral("local_store"), logged);
  throw FileWriteError(said + reason, reason);
}

}  // namespace

FileOperationHook setFileOperationHookForTests(FileOperationHook hook) {
  return std::exchange(fileOperationHook, hook);
}

void beforeFileOperation() {
  if (fileOperationHook) fileOperationHook();
}

QString writeTempFile(const QString& target, const QByteArray& bytes) {
  beforeFileOperation();
  const TempFileWrite temp = writeTempBeside(target, bytes);
  if (!temp.ok())
    failWrite(temp.error, QStringLiteral("A file could not be written: "), temp.reason);
  return temp.path;
}

void renameReplacing(const QString& from, const QString& to) {
  beforeFileOperation();
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::rename(fs::path(from.toStdU16String()), fs::path(to.toStdU16String()), ec);
  if (ec) {
    const QString why = writeFailureReason(ec, QString::fromStdString(ec.message()));
    failWrite("Cannot rename " + from + " to " + to + ": " + why,
              QStringLiteral("A file could not be moved into place: "), why);
  }
  // The file is in place either way; a folder that cannot be synced leaves its rename as durable
  // as the system makes it, which is no reason to report the write as failed.
  syncFolderOf(to);
}

void writeReplacing(const QString& target, const QByteArray& bytes) {
  const QString temp = writeTempFile(target, bytes);
  try {
    renameReplacing(temp, target);
  } catch (...) {
    QFile::remove(temp);
    throw;
  }
}

}  // namespace korvane
