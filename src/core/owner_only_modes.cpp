#include "core/owner_only_modes.h"

#include <QFile>

#include "core/posix_fd.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#endif

namespace korvane {
namespace {

#ifndef Q_OS_WIN

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Narrows what fd refers to when it is of that kind, belongs to this user and is wider.
bool narrowOpened(int fd, mode_t kind, mode_t mode) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != kind) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & kOthersBits) == 0) return false;
  return ::fchmod(fd, mode) == 0;
}

int narrowBelow(int folderFd, const QStringList& below) {
  if (below.isEmpty()) return 0;
  const QString& level = below.first();
  const QStringList rest = below.mid(1);
  QStringList names{level};
  if (level == QStringLiteral("*")) {
    names.clear();
    for (const std::string& name : entryNamesOf(folderFd)) {
      names.append(QFile::decodeName(name.c_str()));
    }
  }
  int narrowed = 0;
  for (const QString& name : names) {
    // O_NOFOLLOW: a link there fails to open, and neither it nor anything past it is touched.
    const PosixFd child(::openat(folderFd, QFile::encodeName(name).constData(), kFolderFlags));
    if (child.get() < 0) continue;
    narrowed += narrowOpened(child.get(), S_IFDIR, S_IRWXU) ? 1 : 0;
    narrowed += narrowBelow(child.get(), rest);
  }
  return narrowed;
}

#endif

}  // namespace

bool narrowFileToOwnerOnly(const QString& path) {
#ifndef Q_OS_WIN
  // O_NONBLOCK: a FIFO in its place must not hold the start.
  const PosixFd file(::open(QFile::encodeName(path).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return narrowOpened(file.get(), S_IFREG, S_IRUSR | S_IWUSR);
#else
  Q_UNUSED(path);
  return false;  // the user's profile folder already keeps others out
#endif
}

int narrowFoldersToOwnerOnly(const QString& top, const QStringList& below) {
#ifndef Q_OS_WIN
  const PosixFd folder(::open(QFile::encodeName(top).constData(), kFolderFlags));
  if (folder.get() < 0) return 0;
  const int narrowed = narrowOpened(folder.get(), S_IFDIR, S_IRWXU) ? 1 : 0;
  return narrowed + narrowBelow(folder.get(), below);
#else
  Q_UNUSED(top);
  Q_UNUSED(below);
  return 0;
#endif
}

}  // namespace korvane
