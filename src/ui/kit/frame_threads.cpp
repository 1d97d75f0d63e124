#include "ui/kit/frame_threads.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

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

// Set on the frame threads: work they hand out again runs where it is, so that no frame thread
// waits on parts queued behind itself.
thread_local bool onFrameThread = false;

// The longest the caller leaves the parts it has not claimed to the frame threads, once its own
// ran: about what a frame thread takes to get a processor that another thread just left.
constexpr std::chrono::microseconds kCallerGraceMost{2000};

}  // namespace

int frameParts() { return frameThreads().maxThreadCount() + 1; }

void runInParts(int parts, const std::function<void(int part)>& work) {
  parts = std::clamp(parts, 1, frameParts());
  // A throw must not leave a pool's task (that ends the process) nor the count short: each
  // part's is kept in its own slot, and the lowest part's is thrown here once every part ended.
  if (onFrameThread) {
    std::exception_ptr first;
    for (int part = 0; part < parts; ++part) {
      try {
        work(part);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
    return;
  }
  // Each part goes to whichever thread claims it first. The frame threads are woken before the
  // caller claims a part; once its part has run, the caller leaves what is left to them for as
  // long as its part took (kCallerGraceMost at most) and only then claims it itself: a frame
  // thread that merely wakes late keeps its part off the caller's frame, and one that gets no
  // processor holds the frame up by that grace at most.
  // A claim that comes after the last part finds nothing and leaves `work` alone, so a frame
  // thread may start after this call returned; the claims outlive it for that.
  struct Claims {
    explicit Claims(int parts) : thrown(static_cast<std::size_t>(parts)) {}
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::vector<std::exception_ptr> thrown;
    std::mutex mutex;
    std::condition_variable allClaimed;  // told by whoever claims the last part
  };
  const auto claims = std::make_shared<Claims>(parts);
  // Claims a part and runs it; false when none was left.
  const auto runOne = [parts, &work](Claims& c) {
    const int part = c.next.fetch_add(1);
    if (part >= parts) return false;
    if (part == parts - 1) {
      const std::lock_guard lock(c.mutex);
      c.allClaimed.notify_all();
    }
    try {
      work(part);
    } catch (...) {
      c.thrown[static_cast<std::size_t>(part)] = std::current_exception();
    }
    if (c.done.fetch_add(1) + 1 == parts) c.done.notify_all();
    return true;
  };
  for (int part = 1; part < parts; ++part) {
    frameThreads().start([claims, runOne] {
      onFrameThread = true;
      while (runOne(*claims)) {
      }
    });
  }
  const auto began = std::chrono::steady_clock::now();
  runOne(*claims);
  const auto ownPart = std::chrono::steady_clock::now() - began;
  {
    std::unique_lock lock(claims->mutex);
    claims->allClaimed.wait_for(
        lock, std::min<std::chrono::steady_clock::duration>(ownPart, kCallerGraceMost),
        [&] { return claims->next.load() >= parts; });
  }
  while (runOne(*claims)) {
  }
  // The parts other threads claimed hold references into this frame: they end before it unwinds.
  for (int seen = claims->done.load(); seen < parts; seen = claims->done.load()) {
    claims->done.wait(seen);
  }
  for (const std::exception_ptr& error : claims->thrown) {
    if (error) std::rethrow_exception(error);
  }
}

void runInRanges(int count, int parts, const std::function<void(int begin, int end)>& work) {
  parts = std::clamp(parts, 1, frameParts());
  runInParts(parts, [&](int part) {
    const int begin = static_cast<int>(std::int64_t{count} * part / parts);
    const int end = static_cast<int>(std::int64_t{count} * (part + 1) / parts);
    if (begin < end) work(begin, end);
  });
}

void paintInBands(QImage& picture, const std::function<void(QPainter& p, QRect band)>& paint,
                  int leastPixels) {
  if (picture.isNull()) return;
  const int bands = picture.width() * picture.height() < leastPixels
                        ? 1
                        : std::min(frameParts(), picture.height());
  uchar* const pixels = picture.bits();
  runInRanges(picture.height(), bands, [&](int top, int bottom) {
    QImage band(pixels + top * picture.bytesPerLine(), picture.width(), bottom - top,
                picture.bytesPerLine(), picture.format());
    QPainter p(&band);
    p.translate(0, -top);
    paint(p, QRect(0, top, picture.width(), bottom - top));
  });
}

}  // namespace korvane
