// Stops the stores' Nth file operation (a write, rename or delete, file_write.h) with a
// StorageError, as a full disk for a moment would, or every one from it on, as a kill would. The
// hook it replaces is back once it ends. One at a time; the pass's thread may reach it too.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "data/storage/internal/file_write.h"

namespace korvane::testing {

class FileOperationStop {
 public:
  enum class Until { once, forGood };

  // onStop runs at the Nth operation, on the thread that reached it, before it fails.
  explicit FileOperationStop(int nth, Until until = Until::once,
                             std::function<void()> onStop = {}) {
    State& s = state();
    s.count = 0;
    s.nth = nth;
    s.forGood = until == Until::forGood;
    s.onStop = std::move(onStop);
    previous_ = setFileOperationHookForTests(&reached);
  }
  ~FileOperationStop() {
    setFileOperationHookForTests(previous_);
    state().onStop = {};
  }
  FileOperationStop(const FileOperationStop&) = delete;
  FileOperationStop& operator=(const FileOperationStop&) = delete;

  // The file operations reached so far, the stopped ones among them.
  int operations() const { return state().count; }

 private:
  struct State {
    std::atomic<int> count{0};
    std::atomic<int> nth{0};
    std::atomic<bool> forGood{false};
    std::function<void()> onStop;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void reached() {
    State& s = state();
    const int op = ++s.count;
    if (op < s.nth || (op > s.nth && !s.forGood)) return;
    if (op == s.nth && s.onStop) s.onStop();
    throw StorageError("stopped at a file operation");
  }

  FileOperationHook previous_ = nullptr;
};

}  // namespace korvane::testing
