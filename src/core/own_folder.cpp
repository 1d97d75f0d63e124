#include "core/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/posix_fd.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>
#endif

namespace korvane {

namespace {

constexpr QFile::Permissions kOwnerOnlyFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

void (*beforeFolderWalkHook)(const QString&) = nullptr;

#ifdef Q_OS_WIN
// A link to a folder is a folder entry on Windows, which QFile cannot remove.
bool removeLink(const QString& path) { return QFile::remove(path) || QDir().rmdir(path); }

bool removeTree(const QString& path) {
  if (isLink(path)) return removeLink(path);
  const QFileInfo info(path);
  if (!info.exists()) return true;
  if (!info.isDir()) return QFile::remove(path);
  if (beforeFolderWalkHook) beforeFolderWalkHook(path);
  bool removed = true;
  const QStringList names =
      QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    removed = removeTree(path + u'/' + name) && removed;
  }
  return QDir().rmdir(path) && removed;
}
#else
// Every step names the entry relative to a folder already open, and a folder is opened only
// when it is no link (O_NOFOLLOW): an entry swapped for a link after it was looked at is then
// refused by the system itself, never walked through.
bool removeEntry(int parentFd, const std::string& name, const QString& shownPath) {
  struct stat info {};
  if (::fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) {
    return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
  }
  if (beforeFolderWalkHook) beforeFolderWalkHook(shownPath);
  const PosixFd folder(
      ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    // Replaced by a link (or a file) since it was looked at: that entry goes as itself.
    if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(parentFd, name.c_str(), 0) == 0;
    return errno == ENOENT;
  }
  bool removed = true;
  for (const std::string& child : entryNamesOf(folder.get())) {
    removed =
        removeEntry(folder.get(), child, shownPath + u'/' + QFile::decodeName(child.c_str())) &&
        removed;
  }
  // Refused when the name now holds a link instead of the folder just emptied.
  return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 && removed;
}

bool removeTree(const QString& path) {
  if (path.isEmpty()) return true;  // not the current folder
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  const QFileInfo info(clean);
  if (info.fileName().isEmpty()) return false;  // the file system's root
  const PosixFd parent(
      ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) return errno == ENOENT;  // no parent, nothing there
  return removeEntry(parent.get(), QFile::encodeName(info.fileName()).toStdString(), clean);
}
#endif

}  // namespace

bool isLink(const QString& path) {
  const QFileInfo info(path);
  return info.isSymLink() || info.isJunction();
}

bool makeOwnerOnlyPath(const QString& path) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).path();
  if (parent == clean || !makeOwnerOnlyPath(parent)) return false;
  // Another process may create it meanwhile: what counts is that it is a folder.
  return QDir().mkdir(clean, kOwnerOnlyFolder) || QFileInfo(clean).isDir();
}

bool removeWithoutFollowingLinks(const QString& path) { return removeTree(path); }

#ifndef Q_OS_WIN
bool removeEntryWithoutFollowingLinks(int parentFd, const std::string& name) {
  return removeEntry(parentFd, name, QFile::decodeName(name.c_str()));
}
#endif

void setBeforeFolderWalkHookForTests(void (*hook)(const QString& folder)) {
  beforeFolderWalkHook = hook;
}

}  // namespace korvane
