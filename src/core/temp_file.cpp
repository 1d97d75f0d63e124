#include "core/temp_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace korvane {

namespace {

constexpr QLatin1StringView kTempSuffix(".tmp");
constexpr qsizetype kRandomPartLength = 6;  // QTemporaryFile's "XXXXXX"

// "<name>.tmp" (as older versions wrote) or "<name>.XXXXXX.tmp".
bool isTempOf(const QString& fileName, const QString& targetName) {
  if (!fileName.startsWith(targetName) || !fileName.endsWith(kTempSuffix)) return false;
  const qsizetype middle = fileName.size() - targetName.size() - kTempSuffix.size();
  return middle == 0 || (middle == kRandomPartLength + 1 && fileName[targetName.size()] == u'.');
}

void removeLeftOvers(const QFileInfo& target) {
  const QDir folder = target.absoluteDir();
  const QStringList candidates =
      folder.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::System | QDir::Hidden);
  for (const QString& name : candidates) {
    if (isTempOf(name, target.fileName())) QFile::remove(folder.filePath(name));
  }
}

// Asks the system to put the file's bytes on the disk, not only in its cache, so a crash or power
// cut right after the rename cannot leave the target empty or partial.
bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
  // Qt may hold the file by a native handle only; then there is no descriptor to commit.
  const int fd = file.handle();
  return fd < 0 || ::_commit(fd) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

// Why the last system call failed, as the user reads it; fallback when the system says nothing.
QString systemReason(const QString& fallback) {
  const std::error_code code = lastSystemError();
  return writeFailureReason(code, code ? QString::fromStdString(code.message()) : fallback);
}

}  // namespace

std::error_code lastSystemError() {
#ifdef Q_OS_WIN
  return {static_cast<int>(::GetLastError()), std::system_category()};
#else
  return {errno, std::generic_category()};
#endif
}

void clearSystemError() {
#ifdef Q_OS_WIN
  ::SetLastError(0);
#else
  errno = 0;
#endif
}

QString writeFailureReason(const std::error_code& code, const QString& systemText) {
  bool full = code == std::errc::no_space_on_device;
#ifdef Q_OS_WIN
  full = full || (code.category() == std::system_category() &&
                  (code.value() == ERROR_DISK_FULL || code.value() == ERROR_HANDLE_DISK_FULL));
#else
  const std::error_condition condition = code.default_error_condition();
  full = full || (condition.category() == std::generic_category() && condition.value() == EDQUOT);
#endif
  return full ? QStringLiteral("the disk is full") : systemText;
}

bool syncFolderOf(const QString& path) {
#ifdef Q_OS_LINUX
  // The rename is an entry of the folder: it lasts a crash only once the folder is synced too.
  const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
#else
  Q_UNUSED(path);
  return true;
#endif
}

TempFileWrite writeTempBeside(const QString& target, const QByteArray& bytes) {
  const QFileInfo info(target);
  removeLeftOvers(info);
  QTemporaryFile file(target + QStringLiteral(".XXXXXX") + kTempSuffix);
  file.setAutoRemove(false);
  if (!file.open()) {
    const QString why = systemReason(file.errorString());
    return {{},
            QStringLiteral("Cannot create a temporary file (") + why + QStringLiteral(") for ") +
                target,
            why};
  }
  clearSystemError();
  const bool written = file.write(bytes) == bytes.size() && file.flush() && syncToDisk(file);
  // Read before the close, which clears the file's error. Qt says nothing of a short write and
  // may give a failed flush no text: the system's error tells.
  const QString writeWhy = written ? QString() : systemReason(file.errorString());
  const QString path = file.fileName();
  file.close();
  const bool closed = file.error() == QFileDevice::NoError;
  if (!written || !closed) {
    const QString why = written ? systemReason(file.errorString()) : writeWhy;
    QFile::remove(path);
    return {{}, QStringLiteral("Cannot write (") + why + QStringLiteral(") ") + path, why};
  }
  return {path, {}, {}};
}

}  // namespace korvane
