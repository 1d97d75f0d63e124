/*
 * Checks that permissions are narrowed to the owner on exactly the folders and files meant, and
 * that links are left alone. The tests build a tree with known modes, run the narrowing, then
 * compare both its result and the modes on disk. The result matters as much as the modes: it tells
 * what was changed, not what is narrow now.
 */
#include "core/owner_only_modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The permission bits, as ls shows them in octal.
unsigned modeOf(const QString& path) {
  struct stat st {};
  // lstat describes a link itself instead of its target. A path that cannot be read gives 0, which
  // matches none of the modes expected below.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

void makeWith(const QString& path, unsigned mode, bool folder) {
  if (folder) {
    ASSERT_TRUE(QDir().mkpath(path));
  } else {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The umask can take bits away when a file or folder is created, so the mode is set in a step of
  // its own. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// An upgraded home: every folder 0755, as an older version (or a wide umask) left it.
TEST(OwnerOnlyModesTest, NarrowsEachNamedLevelAndNothingElseNorThroughALink) {
  QTemporaryDir tmp;
  const QString top = tmp.filePath("korvan");
  const QString outside = tmp.filePath("outside");
  for (const QString& folder :
       {top, top + "/projects", top + "/projects/_guest", top + "/projects/_guest/trash",
        top + "/projects/user-1", top + "/projects/user-1/other", top + "/elsewhere", outside,
        outside + "/trash"}) {
    makeWith(folder, 0755, true);
  }
  makeWith(top + "/projects/_guest/p1.korvan", 0644, false);
  makeWith(top + "/projects/user-1/trash", 0700, true);  // already narrow: not counted
  // This link fits the "*" level and its target holds a 0755 trash folder, so following it would
  // narrow outside/trash and raise the count.
  fs::create_directory_symlink(outside.toStdString(), (top + "/projects/linked").toStdString());
  fs::create_directory_symlink(outside.toStdString(),
                               (top + "/projects/_guest/trash/entry").toStdString());

  // The five are top, projects, _guest, user-1 and _guest/trash. Each pattern part names one level
  // below top, "*" stands for each real folder there, and top itself counts too.
  EXPECT_EQ(narrowFoldersToOwnerOnly(top, {"projects", "*", "trash"}), 5);

  for (const QString& folder :
       {top, top + "/projects", top + "/projects/_guest", top + "/projects/_guest/trash",
        top + "/projects/user-1", top + "/projects/user-1/trash"}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
  }
  // Not named, a file, or reached only through a link: as they were.
  for (const QString& folder :
       {top + "/projects/user-1/other", top + "/elsewhere", outside, outside + "/trash"}) {
    EXPECT_EQ(modeOf(folder), 0755u) << folder.toStdString();
  }
  EXPECT_EQ(modeOf(top + "/projects/_guest/p1.korvan"), 0644u);

  // A top that is a link is not ours to change.
  const QString linkedTop = tmp.filePath("linked-korvan");
  fs::create_directory_symlink(outside.toStdString(), linkedTop.toStdString());
  // Here the link is the starting point: outside does hold a trash folder, so a count of 0 shows
  // that the walk stopped at the top.
  EXPECT_EQ(narrowFoldersToOwnerOnly(linkedTop, {"trash"}), 0);
  EXPECT_EQ(modeOf(outside), 0755u);
  EXPECT_EQ(modeOf(outside + "/trash"), 0755u);
}

TEST(OwnerOnlyModesTest, NarrowsARegularFileOnlyAndNeverBlocksOnAFifo) {
  QTemporaryDir tmp;
  const QString wide = tmp.filePath("korvane.ini");
  const QString narrow = tmp.filePath("narrow.ini");
  const QString target = tmp.filePath("dotfiles.ini");
  const QString linked = tmp.filePath("linked.ini");
  const QString fifo = tmp.filePath("fifo.ini");
  makeWith(wide, 0644, false);
  makeWith(narrow, 0600, false);
  makeWith(target, 0644, false);
  fs::create_symlink(target.toStdString(), linked.toStdString());
  // Opening a FIFO for reading normally waits for a writer. None exists here, so a plain open
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

  EXPECT_TRUE(narrowFileToOwnerOnly(wide));
  EXPECT_FALSE(narrowFileToOwnerOnly(narrow));
  // The target is 0644, so following the link would return true and change it; its mode is checked
  // again below.
  EXPECT_FALSE(narrowFileToOwnerOnly(linked));
  EXPECT_FALSE(narrowFileToOwnerOnly(fifo));
  EXPECT_FALSE(narrowFileToOwnerOnly(tmp.filePath("missing.ini")));

  EXPECT_EQ(modeOf(wide), 0600u);
  EXPECT_EQ(modeOf(narrow), 0600u);
  EXPECT_EQ(modeOf(target), 0644u);
  EXPECT_EQ(modeOf(fifo), 0644u);
}

}  // namespace
}  // namespace korvane
