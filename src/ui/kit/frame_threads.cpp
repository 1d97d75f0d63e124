#include "ui/kit/frame_threads.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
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
  // Each part goes to whichever thread claims it first, the caller included: a frame thread
  // that is slow to get a processor leaves its part to the caller instead of holding the frame.
  // A claim that comes after the last part finds nothing and leaves `work` alone, so a frame
  // thread may start after this call returned; the claims outlive it for that.
  struct Claims {
    explicit Claims(int parts) : thrown(static_cast<std::size_t>(parts)) {}
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::vector<std::exception_ptr> thrown;
  };
  const auto claims = std::make_shared<Claims>(parts);
  const auto runClaimed = [parts, &work](Claims& c) {
    for (int part = c.next.fetch_add(1); part < parts; part = c.next.fetch_add(1)) {
      try {
        work(part);
      } catch (...) {
        c.thrown[static_cast<std::size_t>(part)] = std::current_exception();
      }
      if (c.done.fetch_add(1) + 1 == parts) c.done.notify_all();
    }
  };
  for (int part = 1; part < parts; ++part) {
    frameThreads().start([claims, runClaimed] {
      onFrameThread = true;
      runClaimed(*claims);
    });
  }
  runClaimed(*claims);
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
