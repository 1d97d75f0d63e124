// Caps the size of the files this process writes while it lives (RLIMIT_FSIZE), so a test can make
// a write fail part-way as a full disk would. A write past the cap fails with "File too large"
// instead of the signal ending the process.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace korvane::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit capped{bytes, before_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*signalBefore_)(int) = nullptr;
};

}  // namespace korvane::testing
