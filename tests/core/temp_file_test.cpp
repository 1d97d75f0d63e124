// The temporary half of a one-step file replacement. That the bytes were synced to the disk
// cannot be seen from here (only a power cut would tell); what can be seen is that the write
// still lands whole, owner-only, and leaves nothing behind when it fails.
#include "core/temp_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include "support/file_size_limit.h"

namespace korvane {
namespace {

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TempFileTest, WritesTheBytesWholeIntoANewOwnerOnlyFileAndClearsEarlierLeftOvers) {
  QTemporaryDir tmp;
  const QString target = tmp.filePath("doc.korvan");
  // a write that never reached its rename, in both the old and the current naming
  for (const QString& leftOver : {target + ".tmp", target + ".Ab12Cd.tmp"}) {
    QFile file(leftOver);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QByteArray bytes(100'000, 'k');

  const TempFileWrite written = writeTempBeside(target, bytes);

  ASSERT_TRUE(written.ok()) << written.error.toStdString();
  EXPECT_EQ(contentOf(written.path), bytes);
  EXPECT_EQ(QFileInfo(written.path).permissions() & 0x0077, QFile::Permissions());
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files),
            QStringList{QFileInfo(written.path).fileName()});
  // the caller's rename, then the folder's sync
  ASSERT_TRUE(QFile::rename(written.path, target));
  EXPECT_TRUE(syncFolderOf(target));
  EXPECT_EQ(contentOf(target), bytes);
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"doc.korvan"});
}

TEST(TempFileTest, AWriteThatCannotStartSaysWhyAndLeavesNothing) {
  QTemporaryDir tmp;
  const QString target = tmp.filePath("missing/doc.korvan");
  const TempFileWrite written = writeTempBeside(target, "x");
  EXPECT_FALSE(written.ok());
  EXPECT_TRUE(written.error.contains(target)) << written.error.toStdString();
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
#ifdef Q_OS_LINUX
  EXPECT_FALSE(syncFolderOf(target)) << "a missing folder cannot be synced";
#endif
}

// The reason is what a message to the user carries: no path (it holds the home folder and the
// account's user id), the system's own text, and a full disk by its name.
TEST(TempFileTest, AWriteThatFailsPartWaySaysWhyWithoutThePath) {
  QTemporaryDir tmp;
  const QString target = tmp.filePath("doc.korvan");
  TempFileWrite written;
  {
    const testing::FileSizeLimit limit(1024);
    written = writeTempBeside(target, QByteArray(64 * 1024, 'k'));
  }
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(written.reason, "File too large") << "read before the close cleared it";
  EXPECT_TRUE(written.error.contains(tmp.path())) << "the log's text names the file";
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST(TempFileTest, AFullDiskIsToldByItsName) {
  struct Case {
    int error;
    const char* reason;
  };
  for (const Case c : {Case{ENOSPC, "the disk is full"}, Case{EDQUOT, "the disk is full"},
                       Case{EACCES, "system text"}, Case{0, "system text"}}) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(writeFailureReason({c.error, std::generic_category()}, "system text"), c.reason);
  }
  EXPECT_EQ(writeFailureReason(std::make_error_code(std::errc::no_space_on_device), "x"),
            "the disk is full");
}

}  // namespace
}  // namespace korvane
