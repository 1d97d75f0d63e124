// Reading a file that a user or another program could have replaced: it is opened only when it is
// a regular file (a link is resolved first), without blocking, and read up to a cap that fits its
// kind. A FIFO, a device or a link to one would otherwise hang the read or fill the memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace korvane {

struct RegularFileRead {
  enum class Status {
    read,        // bytes holds the whole file
    missing,     // nothing there (or a dangling link)
    notRegular,  // a folder, FIFO, device or socket, or a link to one
    tooLarge,    // larger than the cap; size holds its size
    unreadable,  // there, but it could not be opened or read
  };
  Status status = Status::missing;
  QByteArray bytes;
  std::int64_t size = 0;
  // The file as the read last looked at it, before reading (unless missing): where the file
  // system keeps it (0 where it tells none) and its times, in ns.
  std::int64_t node = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool ok() const { return status == Status::read; }
};

// What a reader calls the file in its log line when it is too large: "<file> is too large to be
// <kind> (N MB): skipped".
struct RegularFileKind {
  const char* article;  // "a project", "a sync sidecar", ...
  std::int64_t maxBytes;
};

// Reads the file when it is a regular file of at most kind.maxBytes. Any other outcome but
// missing is written to the log once per file and outcome in this process, so a listing repeated
// every few seconds does not repeat it.
RegularFileRead readRegularFile(const QString& path, RegularFileKind kind);

// The file's state as readRegularFile would find it, without reading: read when it is a regular
// file within the cap. Nothing is logged.
RegularFileRead::Status regularFileStatus(const QString& path, std::int64_t maxBytes);

}  // namespace korvane
