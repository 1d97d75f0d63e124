#include "data/storage/file_write.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "data/storage/save_storage.h"

namespace korvane {
namespace {

void (*fileOperationHook)() = nullptr;

}  // namespace

void setFileOperationHookForTests(void (*hook)()) { fileOperationHook = hook; }

void beforeFileOperation() {
  if (fileOperationHook) fileOperationHook();
}

QString writeTempFile(const QString& target, const QByteArray& bytes) {
  beforeFileOperation();
  const QString temp = target + QStringLiteral(".tmp");
  QFile file(temp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw StorageError(("Cannot open " + temp).toStdString());
  }
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    throw StorageError(("Cannot write (" + file.errorString() + ") " + temp).toStdString());
  }
  return temp;
}

void renameReplacing(const QString& from, const QString& to) {
  beforeFileOperation();
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::rename(fs::path(from.toStdU16String()), fs::path(to.toStdU16String()), ec);
  if (ec) {
    throw StorageError(
        ("Cannot rename " + from + " to " + to + ": " + QString::fromStdString(ec.message()))
            .toStdString());
  }
}

}  // namespace korvane
