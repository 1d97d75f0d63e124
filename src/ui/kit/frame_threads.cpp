#include "ui/kit/frame_threads.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <latch>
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
  // A throw must not leave a pool's task (that ends the process) nor skip the count: each part's
  // is kept in its own slot, and the lowest part's is thrown here once every part has ended.
  std::vector<std::exception_ptr> thrown(static_cast<std::size_t>(parts));
  const auto runPart = [&](int part) {
    try {
      work(part);
    } catch (...) {
      thrown[static_cast<std::size_t>(part)] = std::current_exception();
    }
  };
  if (onFrameThread) {
    for (int part = 0; part < parts; ++part) runPart(part);
  } else {
    std::latch done(parts - 1);
    for (int part = 1; part < parts; ++part) {
      frameThreads().start([&, part] {
        onFrameThread = true;
        runPart(part);
        done.count_down();
      });
    }
    runPart(0);
    // The other parts hold references into this frame: they end before it unwinds.
    done.wait();
  }
  for (const std::exception_ptr& error : thrown) {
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
