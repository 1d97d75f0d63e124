#include "canvas/frame_threads.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <latch>

namespace korvane {

namespace {

// Their own pool, so that no file read waiting on the global one holds a frame up; kept for the
// program's life, idle threads cost nothing.
QThreadPool& frameThreads() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::max(1, std::min(3, QThread::idealThreadCount() - 1)));
    p->setExpiryTimeout(-1);
    return p;
  }();
  return *pool;
}

}  // namespace

int frameParts() { return frameThreads().maxThreadCount() + 1; }

void runInParts(int parts, const std::function<void(int part)>& work) {
  parts = std::clamp(parts, 1, frameParts());
  std::latch done(parts - 1);
  for (int part = 1; part < parts; ++part) {
    frameThreads().start([&, part] {
      work(part);
      done.count_down();
    });
  }
  work(0);
  done.wait();
}

}  // namespace korvane
