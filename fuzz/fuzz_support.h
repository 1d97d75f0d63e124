// Shared by the fuzz targets: a check that stops the run with the failed condition (the fuzzer
// keeps the input), and the splitting of one input into the parts a target reads.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#define FUZZ_CHECK(condition)                                                \
  do {                                                                       \
    if (!(condition)) ::korvane::fuzz::fail(#condition, __FILE__, __LINE__); \
  } while (false)

namespace korvane::fuzz {

[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The text before the first line feed and the bytes after it (all of it and nothing when
// there is none).
inline std::pair<QByteArray, QByteArray> firstLine(const QByteArray& input) {
  const qsizetype at = input.indexOf('\n');
  if (at < 0) return {input, {}};
  return {input.left(at), input.mid(at + 1)};
}

}  // namespace korvane::fuzz
