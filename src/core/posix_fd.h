// An open POSIX file descriptor, closed when it goes (none when negative).
#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>

namespace korvane {

class PosixFd {
 public:
  explicit PosixFd(int fd) : fd_(fd) {}
  ~PosixFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFd(const PosixFd&) = delete;
  PosixFd& operator=(const PosixFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace korvane
#endif
