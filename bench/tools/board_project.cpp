// Writes one of the benchmark boards as a project document, to try the running program on it:
//   korvane_board_project <200|1000>         into the projects of this user's local guest, the
//                                            partition the program opens without a backend
//   korvane_board_project <200|1000> <file>  to that file
// The board is the one the page benchmarks run. Its id is the same at every run, so a second run
// finds the board there and leaves it (and any change made to it) as it is.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/own_folder.h"
#include "core/temp_file.h"
#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "platform/ini_key_value_store.h"
#include "services/auth_service.h"
#include "support/bench_circuits.h"

namespace {

using namespace korvane;

// Names the boards' ids: each board's id is derived from its name.
const QUuid kBoardIdSpace(QStringLiteral("5a0e6f7c-2c1d-4b8e-9f3a-6d2b7c4e8a10"));

void say(std::FILE* stream, const QString& line) {
  std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
}

QString alreadyThere(const QString& path) {
  return QStringLiteral(
             "%1 already exists: it is left as it is (open it in the program, or "
             "delete it to write the board again)")
      .arg(path);
}

// The whole file appears at once and never replaces one that is there.
bool writeNew(const QString& path, const std::string& text) {
  if (QFileInfo::exists(path) || isLink(path)) {
    say(stderr, alreadyThere(path));
    return false;
  }
  const TempFileWrite written =
      writeTempBeside(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  if (!written.ok()) {
    say(stderr, QStringLiteral("cannot write the board: ") + written.error);
    return false;
  }
  if (QFile::rename(written.path, path)) return true;
  QFile::remove(written.path);
  say(stderr, QFileInfo::exists(path) ? alreadyThere(path)
                                      : QStringLiteral("cannot write the board to ") + path);
  return false;
}

// The folder of the guest partition the program opens without a backend; the guest id is made
// and kept in the preferences as the program does when there is none yet.
QString guestPartition() {
  IniKeyValueStore prefs;
  return LocalSaveStorage(localGuestIdIn(&prefs)).dir();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  const QStringList args = QCoreApplication::arguments();
  if ((args.size() != 2 && args.size() != 3) ||
      (args[1] != QLatin1String("200") && args[1] != QLatin1String("1000"))) {
    std::fprintf(stderr, "usage: %s <200|1000> [file]\n", argv[0]);
    return 2;
  }
  const bool large = args[1] == QLatin1String("1000");
  korvane::testing::CircuitBuilder board =
      large ? korvane::testing::fuseLampBoard(245, 4, 15) : korvane::testing::fuseLampBoard();
  const std::string name = "Board " + std::to_string(board.comps.size());
  const QString id = QUuid::createUuidV5(kBoardIdSpace, QString::fromStdString(name))
                         .toString(QUuid::WithoutBraces);
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const std::string text =
      ProjectSerializer::encode(board.comps, board.wires, name, id.toStdString(), now);

  QString path;
  if (args.size() == 3) {
    path = args[2];
  } else {
    try {
      path = guestPartition() + QStringLiteral("/") + id + QStringLiteral(".korvan");
    } catch (const std::exception& error) {
      say(stderr,
          QStringLiteral("cannot find the projects folder: ") + QString::fromUtf8(error.what()));
      return 1;
    }
  }
  if (!writeNew(path, text)) return 1;
  say(stdout, args.size() == 3
                  ? QStringLiteral("wrote \"%1\" to %2").arg(QString::fromStdString(name), path)
                  : QStringLiteral("wrote \"%1\" to %2: the program's Open lists it")
                        .arg(QString::fromStdString(name), path));
  return 0;
}
