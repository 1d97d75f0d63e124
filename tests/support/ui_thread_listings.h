// Counts the folder listings the project store makes on the UI thread while it lives: every
// listing of the store reports to one probe (project_files::listingHookForTests). A page that
// never waits on the disk makes none.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "data/storage/internal/project_files.h"

namespace korvane::testing {

class UiThreadFolderListings {
 public:
  UiThreadFolderListings() {
    count_ = 0;
    project_files::listingHookForTests = &hook;
  }
  ~UiThreadFolderListings() { project_files::listingHookForTests = nullptr; }
  UiThreadFolderListings(const UiThreadFolderListings&) = delete;
  UiThreadFolderListings& operator=(const UiThreadFolderListings&) = delete;

  int count() const { return count_; }

 private:
  static void hook(const QString&) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++count_;
  }
  static inline std::atomic<int> count_{0};
};

}  // namespace korvane::testing
