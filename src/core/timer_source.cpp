#include "core/timer_source.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "core/completion.h"
#include "core/error_hooks.h"

namespace korvane {

QCoro::Task<void> TimerSource::sleep(int ms) {
  auto done = std::make_shared<Completion<void>>();
  // The handle stays in this frame: the timer lives exactly as long as the sleep.
  const auto timer = singleShot(ms, [done] { done->complete(); });
  auto waiting = done->wait();
  co_await std::move(waiting);
}

TimerSource& TimerSource::system() {
  // Never destroyed: timers must not outlive the application object in a static destructor.
  static auto* source = new QtTimerSource();
  return *source;
}

// One QObject's Qt timers; callbacks are looked up by the Qt timer id on each event.
class QtTimerSource::Registry final : public detail::TimerRegistry,
                                      public std::enable_shared_from_this<Registry> {
 public:
  Registry() : dispatcher_(new Dispatcher(this)) {}
  ~Registry() override {
    // Deleting the object inside its own timer event is left to the event loop.
    if (dispatcher_->inEvent) {
      dispatcher_->owner = nullptr;
      dispatcher_->deleteLater();
    } else {
      delete dispatcher_;
    }
  }

  std::uint64_t start(int ms, bool single, Qt::TimerType type, std::function<void()> fn) {
    const int qtId = dispatcher_->startTimer(std::max(ms, 0), type);
    const auto id = nextId_++;
    timers_[id] = {qtId, single, std::move(fn)};
    byQtId_[qtId] = id;
    return id;
  }

  void release(std::uint64_t id) override {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    dispatcher_->killTimer(it->second.qtId);
    byQtId_.erase(it->second.qtId);
    timers_.erase(it);
  }

  bool isActive(std::uint64_t id) const override { return timers_.contains(id); }

  // The timer's next event comes `ms` from now, and then every `ms` until re-armed again.
  void rearm(std::uint64_t id, int ms) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    dispatcher_->killTimer(it->second.qtId);
    byQtId_.erase(it->second.qtId);
    it->second.qtId = dispatcher_->startTimer(std::max(ms, 1), Qt::PreciseTimer);
    byQtId_[it->second.qtId] = id;
  }

 private:
  struct Entry {
    int qtId;
    bool single;
    std::function<void()> fn;
  };

  class Dispatcher final : public QObject {
   public:
    explicit Dispatcher(Registry* r) : owner(r) {}
    Registry* owner;
    bool inEvent = false;

   protected:
    void timerEvent(QTimerEvent* event) override {
      if (!owner) return;
      inEvent = true;
      owner->fire(event->timerId());  // may destroy the registry, never this object
      inEvent = false;
    }
  };

  void fire(int qtId) {
    const auto byQt = byQtId_.find(qtId);
    if (byQt == byQtId_.end()) return;
    const auto it = timers_.find(byQt->second);
    auto fn = it->second.fn;  // a copy: the callback may cancel its own timer
    if (it->second.single) release(it->first);
    auto keep = shared_from_this();  // the callback may destroy the source
    callReportingErrors(fn);
  }

  Dispatcher* dispatcher_;
  std::unordered_map<std::uint64_t, Entry> timers_;
  std::unordered_map<int, std::uint64_t> byQtId_;
  std::uint64_t nextId_ = 1;
};

namespace {
std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

QtTimerSource::QtTimerSource() : registry_(std::make_shared<Registry>()), startNs_(steadyNs()) {}
QtTimerSource::~QtTimerSource() = default;

TimerHandle QtTimerSource::singleShot(int ms, std::function<void()> fn) {
  return {registry_, registry_->start(ms, true, Qt::CoarseTimer, std::move(fn))};
}

TimerHandle QtTimerSource::repeating(int ms, std::function<void()> fn) {
  return {registry_, registry_->start(std::max(ms, 1), false, Qt::CoarseTimer, std::move(fn))};
}

TimerHandle QtTimerSource::ticker(std::function<void(std::int64_t elapsedMs)> fn) {
  // Each tick is aimed at the next frame of a 60 Hz display (16 or 17 ms apart), not every
  // 16 ms: frames then fall on the display's grid, where animations repeat exactly.
  struct Ticking {
    QElapsedTimer clock;
    std::uint64_t id = 0;
  };
  auto ticking = std::make_shared<Ticking>();
  ticking->clock.start();
  Registry* registry = registry_.get();  // the tick lives in the registry's own entry
  auto tick = [ticking, registry, fn = std::move(fn)] {
    const std::int64_t elapsed = ticking->clock.elapsed();
    const std::int64_t next = elapsed * kFramesPerSecond / 1000 + 1;
    const std::int64_t due = (next * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
    registry->rearm(ticking->id, static_cast<int>(due - elapsed));
    fn(elapsed);
  };
  ticking->id = registry_->start(kFrameIntervalMs + 1, false, Qt::PreciseTimer, std::move(tick));
  return {registry_, ticking->id};
}

std::int64_t QtTimerSource::nowMs() const { return (steadyNs() - startNs_) / 1000000; }

}  // namespace korvane
