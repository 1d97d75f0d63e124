#include "data/storage/file_write.h"

#include <QFile>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/temp_file.h"

namespace korvane {
namespace {

FileOperationHook fileOperationHook = nullptr;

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
  if (!temp.ok()) throw FileWriteError(temp.error, temp.reason);
  return temp.path;
}

void renameReplacing(const QString& from, const QString& to) {
  beforeFileOperation();
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::rename(fs::path(from.toStdU16String()), fs::path(to.toStdU16String()), ec);
  if (ec) {
    const QString why = writeFailureReason(ec, QString::fromStdString(ec.message()));
    throw FileWriteError("Cannot rename " + from + " to " + to + ": " + why, why);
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
