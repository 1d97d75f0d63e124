/*
 * Checks reading a file whole only if it is a regular file within a size cap, with other kinds
 * reported by status. Each path goes through both readRegularFile and regularFileStatus, which
 * must agree. The last test checks the log lines that odd files leave behind. Links are judged by
 * what they point at, so a link to a file is read and a link to a FIFO is not.
 */
#include "core/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "core/log.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Status = RegularFileRead::Status;

// The cap is inclusive: 16 bytes are read and 17 are too large. The text is the kind's name as log
// lines use it, as in "too large to be a project".
constexpr RegularFileKind kSmall{"a small file", 16};

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
  QString path(const QString& name) const { return tmp_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  void fifo(const QString& name) const {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
  }
  void link(const QString& target, const QString& name) const {
    fs::create_symlink(target.toStdString(), path(name).toStdString());
  }

  QTemporaryDir tmp_;
};

// Each would block the open, never end the read or fill the memory if read as a plain file.
TEST_F(RegularFileTest, ReadsOnlyARegularFileWithinTheCapAndNeverBlocks) {
  write("exact", QByteArray(16, 'x'));
  write("over", QByteArray(17, 'x'));
  write("empty", {});
  link(path("exact"), "link-to-file");
  fifo("fifo");
  link(path("fifo"), "link-to-fifo");
  // /dev/zero gives bytes without end, so a read that waits for the end of the file would not
  // return.
  link("/dev/zero", "link-to-device");
  link(path("nowhere"), "dangling");
  ASSERT_TRUE(QDir().mkdir(path("folder")));

  // For a file that is read, size is the number of x bytes expected; for one that is too large, it
  // is the size reported. The checks below use it in no other row.
  const struct {
    const char* name;
    Status status;
    std::int64_t size;
  } cases[] = {
      {"exact", Status::read, 16},
      {"link-to-file", Status::read, 16},
      {"empty", Status::read, 0},
      {"over", Status::tooLarge, 17},
      {"fifo", Status::notRegular, 0},
      {"link-to-fifo", Status::notRegular, 0},
      {"link-to-device", Status::notRegular, 0},
      {"folder", Status::notRegular, -1},
      {"dangling", Status::missing, 0},
      {"missing", Status::missing, 0},
  };
  LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RegularFileRead read = readRegularFile(path(c.name), kSmall);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(regularFileStatus(path(c.name), kSmall.maxBytes), c.status);
    if (c.status == Status::read) {
      EXPECT_EQ(read.bytes, QByteArray(c.size, 'x'));
    } else {
      // Even a file that is only too large gives back no part of its content.
      EXPECT_TRUE(read.bytes.isEmpty());
    }
    if (c.status == Status::tooLarge) {
      EXPECT_EQ(read.size, c.size);
    }
  }
  EXPECT_EQ(QFileInfo(path("fifo")).isFile(), false) << "the FIFO stays as it was";
}

TEST_F(RegularFileTest, EachOddFileIsLoggedOnceByItsNameAlone) {
  fifo("korvane.ini");
  // Three times the 1 MiB cap passed below, and the source of the "3 MB" in the expected line.
  write("big.korvan", QByteArray(3 * 1024 * 1024, ' '));
  write("fine", "x");
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    readRegularFile(path("korvane.ini"), kSmall);
    readRegularFile(path("big.korvan"), {"a project", 1024 * 1024});
    readRegularFile(path("fine"), kSmall);
    readRegularFile(path("missing"), kSmall);
  }
  // Three rounds over four paths leave two lines, in the order the odd files were first met. A
  // fine file and a missing one log nothing, and the temporary folder's path does not appear.
  EXPECT_EQ(log.lines(),
            (QStringList{"[files] korvane.ini is not a regular file: not read",
                         "[files] big.korvan is too large to be a project (3 MB): skipped"}));
}

}  // namespace
}  // namespace korvane
