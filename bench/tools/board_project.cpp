// Writes one of the benchmark boards as a project document, to try the running program on it:
// korvane_board_project <200|1000> <file>. The board is the one the page benchmarks run.
#include <QFile>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <string>

#include "data/project_serializer.h"
#include "support/bench_circuits.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <200|1000> <file>\n", argv[0]);
    return 2;
  }
  const int components = std::stoi(argv[1]);
  korvane::testing::CircuitBuilder board = components >= 1000
                                               ? korvane::testing::fuseLampBoard(245, 4, 15)
                                               : korvane::testing::fuseLampBoard();
  const std::string name = "Board " + std::to_string(board.comps.size());
  const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const std::string text =
      korvane::ProjectSerializer::encode(board.comps, board.wires, name, id, now);
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      out.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size())) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
