/*
 * Turns a path into the file's bytes or a reason there are none, with one readChecked for POSIX
 * and another for Windows. On POSIX the path is checked with stat, opened, checked again through
 * the descriptor, and only then read, so the final verdict concerns the file actually opened.
 * Results pass through logOutcomeOnce, whose set of outcomes already logged is shared by all
 * threads behind a mutex. regularFileStatus takes one look at the path and opens nothing.
 */
#include "core/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

#include "core/log.h"
#include "core/posix_fd.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace korvane {
namespace {

using Status = RegularFileRead::Status;

const QString kRegularFileLogTag = QStringLiteral("files");

// Whole units, cut toward zero: 1572864 bytes (1.5 MB) gives "1 MB", and 1023 stays "1023 bytes".
QString sizeText(std::int64_t bytes) {
  constexpr std::int64_t kKb = 1024;
  constexpr std::int64_t kMb = 1024 * kKb;
  if (bytes >= kMb) return QStringLiteral("%1 MB").arg(bytes / kMb);
  if (bytes >= kKb) return QStringLiteral("%1 KB").arg(bytes / kKb);
  return QStringLiteral("%1 bytes").arg(bytes);
}

// Only the file's name reaches the log: the folders above it are the user's.
void logOutcomeOnce(const QString& path, const RegularFileRead& result, RegularFileKind kind) {
  if (result.status == Status::read || result.status == Status::missing) return;
  static QMutex mutex;
  static QSet<QString> logged;
  {
    // Lookup and insert share one lock, so two threads with the same outcome cannot both log it;
    // the text is built after the lock is released.
    QMutexLocker lock(&mutex);
    // The status is part of the key, so a file that goes from unreadable to too large is logged
    // again. Entries stay for the life of the process.
    const QString key = QString::number(static_cast<int>(result.status)) + u':' + path;
    if (logged.contains(key)) return;
    logged.insert(key);
  }
  const QString name = QFileInfo(path).fileName();
  QString text;
  switch (result.status) {
    case Status::notRegular:
      text = QStringLiteral("%1 is not a regular file: not read").arg(name);
      break;
    case Status::tooLarge:
      text = QStringLiteral("%1 is too large to be %2 (%3): skipped")
                 .arg(name, QString::fromLatin1(kind.article), sizeText(result.size));
      break;
    // Only unreadable gets here: read and missing returned at the top.
    default:
      text = QStringLiteral("%1 cannot be read").arg(name);
      break;
  }
  logLine(kRegularFileLogTag, text);
}

#ifndef Q_OS_WIN

// The type is judged before the size, so a folder or device is notRegular whatever size it
// reports. A file of exactly maxBytes passes.
Status statusOfStat(const struct stat& st, std::int64_t maxBytes) {
  if (!S_ISREG(st.st_mode)) return Status::notRegular;
  if (st.st_size > maxBytes) return Status::tooLarge;
  return Status::read;
}

void noteStat(const struct stat& st, RegularFileRead& result) {
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  result.size = st.st_size;
  result.node = static_cast<std::int64_t>(st.st_ino);
  result.modifiedNs = ns(st.st_mtim);
  result.changedNs = ns(st.st_ctim);
}

RegularFileRead readChecked(const QString& path, std::int64_t maxBytes) {
  RegularFileRead result;
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // Looked at before opening: opening some devices has effects of its own.
  if (::stat(native.constData(), &st) != 0) {
    // ENOTDIR means a part of the path above the name is not a folder, so nothing can be there
    // either. Other errors, such as a denied folder, count as unreadable.
    result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
    return result;
  }
  noteStat(st, result);
  result.status = statusOfStat(st, maxBytes);
  if (result.status != Status::read) return result;

  // O_NONBLOCK: should a FIFO have been put there since, the open returns at once.
  const PosixFd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    result.status = errno == ENOENT ? Status::missing : Status::unreadable;
    return result;
  }
  // The path may have been given to another file between stat and open. The descriptor stays with
  // the file that was opened, so its type, size and times replace the earlier ones.
  if (::fstat(fd.get(), &st) != 0) {
    result.status = Status::unreadable;
    return result;
  }
  noteStat(st, result);
  result.status = statusOfStat(st, maxBytes);
  if (result.status != Status::read) return result;

  // One byte more than the cap tells a file that grew meanwhile.
  result.bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
  std::int64_t filled = 0;
  // With a cap of 100, a 10-byte file gets an 11-byte buffer: one read fills 10, the next returns
  // 0 and ends the loop. If the file keeps growing, the buffer goes 11, 22, 44, 88, 101, and 101
  // filled bytes mean too large. It never exceeds maxBytes + 1.
  while (filled < result.bytes.size()) {
    const ssize_t n = ::read(fd.get(), result.bytes.data() + filled,
                             static_cast<size_t>(result.bytes.size() - filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.status = Status::unreadable;
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    filled += n;
    if (filled == result.bytes.size() && filled <= maxBytes) {
      result.bytes.resize(std::min<std::int64_t>(filled * 2, maxBytes + 1));
    }
  }
  if (filled > maxBytes) {
    result.status = Status::tooLarge;
    result.size = filled;
    result.bytes.clear();
    return result;
  }
  // Drops the spare byte and any unused growth, so bytes holds just what was read.
  result.bytes.resize(static_cast<qsizetype>(filled));
  return result;
}

#else

// Windows has no FIFOs or devices among a user's files, but a link may lead to anything.
RegularFileRead readChecked(const QString& path, std::int64_t maxBytes) {
  RegularFileRead result;
  const QFileInfo info(path);
  if (!info.exists()) return result;
  result.size = info.size();
  result.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
  result.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
  if (!info.isFile()) {
    result.status = Status::notRegular;
    return result;
  }
  if (info.size() > maxBytes) {
    result.status = Status::tooLarge;
    return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = Status::unreadable;
    return result;
  }
  result.bytes = file.read(maxBytes + 1);
  // An empty file and a failed read can both give no bytes; the error state tells them apart.
  if (file.error() != QFileDevice::NoError) {
    result.status = Status::unreadable;
    result.bytes.clear();
  } else if (result.bytes.size() > maxBytes) {
    result.status = Status::tooLarge;
    result.bytes.clear();
  } else {
    result.status = Status::read;
  }
  return result;
}

#endif

}  // namespace

RegularFileRead readRegularFile(const QString& path, RegularFileKind kind) {
  RegularFileRead result = readChecked(path, kind.maxBytes);
  logOutcomeOnce(path, result, kind);
  return result;
}

RegularFileRead::Status regularFileStatus(const QString& path, std::int64_t maxBytes) {
#ifndef Q_OS_WIN
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
  }
  // Judged without opening, so read here does not promise that a later open succeeds.
  return statusOfStat(st, maxBytes);
#else
  const QFileInfo info(path);
  if (!info.exists()) return Status::missing;
  if (!info.isFile()) return Status::notRegular;
  return info.size() > maxBytes ? Status::tooLarge : Status::read;
#endif
}

}  // namespace korvane
