#include "core/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane {

namespace {

constexpr QFile::Permissions kOwnerOnlyFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A link to a folder is a folder entry on Windows, which QFile cannot remove.
bool removeLink(const QString& path) { return QFile::remove(path) || QDir().rmdir(path); }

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

bool removeWithoutFollowingLinks(const QString& path) {
  if (isLink(path)) return removeLink(path);
  const QFileInfo info(path);
  if (!info.exists()) return true;
  if (!info.isDir()) return QFile::remove(path);
  bool removed = true;
  const QStringList names =
      QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    removed = removeWithoutFollowingLinks(path + u'/' + name) && removed;
  }
  return QDir().rmdir(path) && removed;
}

}  // namespace korvane
