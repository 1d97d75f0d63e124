#include "core/own_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

namespace korvane {
namespace {

namespace fs = std::filesystem;

void writeFile(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kept");
}

TEST(OwnFolderTest, RemovesATreeWithoutWalkingThroughLinksAtAnyLevel) {
  QTemporaryDir tmp;
  const QString outside = tmp.path() + "/outside";
  writeFile(outside + "/sub/file.txt");
  const QString tree = tmp.path() + "/tree";
  writeFile(tree + "/a/b/.hidden");
  fs::create_directory_symlink(outside.toStdString(), (tree + "/top").toStdString());
  fs::create_directory_symlink("../../../outside", (tree + "/a/b/relative").toStdString());
  fs::create_symlink((outside + "/sub/file.txt").toStdString(), (tree + "/a/file").toStdString());
  fs::create_symlink("nowhere", (tree + "/a/dangling").toStdString());
  ASSERT_TRUE(QFileInfo(tree + "/a/b/relative/sub/file.txt").isFile());

  EXPECT_TRUE(removeWithoutFollowingLinks(tree));
  EXPECT_FALSE(QFileInfo::exists(tree));
  EXPECT_TRUE(QFileInfo(outside + "/sub/file.txt").isFile());

  // A link itself is removed as a link; nothing there is nothing to do.
  const QString link = tmp.path() + "/link";
  fs::create_directory_symlink(outside.toStdString(), link.toStdString());
  EXPECT_TRUE(isLink(link));
  EXPECT_FALSE(isLink(outside));
  EXPECT_TRUE(removeWithoutFollowingLinks(link));
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo(outside + "/sub/file.txt").isFile());
  EXPECT_TRUE(removeWithoutFollowingLinks(tmp.path() + "/missing"));
}

// What another process could do between the look at an entry and the walk into it: swap the
// folder for a link to the user's own files.
struct SwapRace {
  static inline QString folder;   // swapped when the walk reaches it
  static inline QString outside;  // what the link points at
  static void swap(const QString& path) {
    if (path != folder) return;
    ASSERT_TRUE(QDir().rename(folder, folder + "-moved"));
    fs::create_directory_symlink(outside.toStdString(), folder.toStdString());
  }
};

TEST(OwnFolderTest, AFolderSwappedForALinkJustBeforeItsWalkIsNotWalkedThrough) {
  QTemporaryDir tmp;
  SwapRace::outside = tmp.path() + "/outside";
  writeFile(SwapRace::outside + "/sub/file.txt");
  writeFile(SwapRace::outside + "/top.txt");
  const QString tree = tmp.path() + "/tree";
  writeFile(tree + "/a/inner.txt");
  SwapRace::folder = tree + "/a";
  setBeforeFolderWalkHookForTests(&SwapRace::swap);

  const bool removed = removeWithoutFollowingLinks(tree);
  setBeforeFolderWalkHookForTests(nullptr);

  // the link went as a link; the folder moved aside keeps the tree from going, and says so
  EXPECT_FALSE(removed);
  EXPECT_FALSE(QFileInfo(tree + "/a").isSymLink() || QFileInfo::exists(tree + "/a"));
  EXPECT_TRUE(QFileInfo(tree + "/a-moved/inner.txt").isFile());
  EXPECT_TRUE(QFileInfo(SwapRace::outside + "/sub/file.txt").isFile());
  EXPECT_TRUE(QFileInfo(SwapRace::outside + "/top.txt").isFile());
}

TEST(OwnFolderTest, NewFoldersAreOwnerOnlyAndExistingOnesKeepTheirPermissions) {
  QTemporaryDir tmp;
  const QString existing = tmp.path() + "/existing";
  ASSERT_TRUE(QDir().mkdir(existing));
  const auto before = QFileInfo(existing).permissions();
  ASSERT_TRUE(makeOwnerOnlyPath(existing + "/a/b"));
  EXPECT_EQ(QFileInfo(existing).permissions(), before);
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther;
  for (const QString& folder : {existing + "/a", existing + "/a/b"}) {
    EXPECT_EQ(QFileInfo(folder).permissions() & (ownerOnly | others), ownerOnly);
  }
  EXPECT_TRUE(makeOwnerOnlyPath(existing + "/a/b"));  // already there
  writeFile(tmp.path() + "/file");
  EXPECT_FALSE(makeOwnerOnlyPath(tmp.path() + "/file/below"));
}

}  // namespace
}  // namespace korvane
