// An open POSIX file descriptor, closed when it goes (none when negative), and a folder's listing
// by one.
#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>

#include <string>
#include <vector>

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

// The names of the entries of an opened folder, "." and ".." left out, as the system gives them.
std::vector<std::string> entryNamesOf(int folderFd);

}  // namespace korvane
#endif
