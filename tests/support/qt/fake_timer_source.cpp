/*
 * Runs timers on virtual time. Each timer is an entry in the registry's map, keyed by an id that
 * the returned handle carries. Time stands still until advance() walks from due time to due time,
 * moving the optional clock along and running one callback per step. runOut() repeats that walk
 * from one due time to the next.
 */
#include "support/qt/fake_timer_source.h"

#include <algorithm>
#include <map>

#include "core/error_hooks.h"

namespace korvane::testing {

class FakeTimerSource::Registry final : public detail::TimerRegistry {
 public:
  explicit Registry(FakeClock* clock) : clock_(clock) {}

  std::uint64_t add(std::int64_t delay, std::int64_t interval, std::function<void()> fn) {
    const auto id = nextId_++;
    // A negative delay counts as 0, so the timer is due at once, yet it fires only in the next
    // advance(), even advance(0).
    timers_[id] = {now_ + std::max<std::int64_t>(delay, 0), nextSeq_++, interval, std::move(fn)};
    return id;
  }

  void release(std::uint64_t id) override { timers_.erase(id); }
  bool isActive(std::uint64_t id) const override { return timers_.contains(id); }

  void advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
    // The search starts afresh after each callback, which may have added or erased timers. With a
    // 40 ms repeating timer, advance(100) from 0 fires at 40 and 80, leaves 120 set and ends at
    // 100.
    while (true) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due > target) continue;
        if (next == timers_.end() || std::pair(it->second.due, it->second.seq) <
                                         std::pair(next->second.due, next->second.seq)) {
          next = it;
        }
      }
      if (next == timers_.end()) break;
      moveTo(next->second.due);
      auto fn = next->second.fn;  // a copy: the callback may cancel its own timer
      // Rescheduling or erasing comes before the callback, so a callback that cancels its own
      // timer erases the new entry too. The fresh sequence number puts a repeat behind timers
      // already set for the same time.
      if (next->second.interval > 0) {
        next->second.due += next->second.interval;
        next->second.seq = nextSeq_++;
      } else {
        timers_.erase(next);
      }
      callReportingErrors(fn);
    }
    moveTo(target);
  }

  std::int64_t now() const { return now_; }
  int count() const { return int(timers_.size()); }
  // Ids start at 1 and are not reused, so the last id given equals the number started.
  int started() const { return int(nextId_ - 1); }
  std::optional<std::int64_t> nextDue() const {
    std::optional<std::int64_t> next;
    for (const auto& [id, entry] : timers_) {
      if (!next || entry.due < *next) next = entry.due;
    }
    return next;
  }

 private:
  struct Entry {
    std::int64_t due;
    std::uint64_t seq;
    std::int64_t interval;  // 0 for a single shot
    std::function<void()> fn;
  };

  void moveTo(std::int64_t time) {
    if (clock_) clock_->advanceMs(time - now_);
    now_ = time;
  }

  FakeClock* clock_;
  std::map<std::uint64_t, Entry> timers_;
  std::int64_t now_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextSeq_ = 1;
};

FakeTimerSource::FakeTimerSource(FakeClock* clock) : registry_(std::make_shared<Registry>(clock)) {}
FakeTimerSource::~FakeTimerSource() = default;

TimerHandle FakeTimerSource::singleShot(int ms, std::function<void()> fn) {
  return {registry_, registry_->add(ms, 0, std::move(fn))};
}

TimerHandle FakeTimerSource::repeating(int ms, std::function<void()> fn) {
  // At least 1, since add() would take an interval of 0 for a single shot.
  const std::int64_t interval = std::max(ms, 1);
  return {registry_, registry_->add(interval, interval, std::move(fn))};
}

TimerHandle FakeTimerSource::ticker(std::function<void(std::int64_t elapsedMs)> fn) {
  const std::int64_t start = registry_->now();
  // The raw pointer avoids a cycle: the registry stores this callback, and a shared pointer in it
  // would keep the registry alive.
  auto tick = [registry = registry_.get(), start, fn = std::move(fn)] {
    fn(registry->now() - start);
  };
  return {registry_, registry_->add(kFrameIntervalMs, kFrameIntervalMs, std::move(tick))};
}

void FakeTimerSource::advance(std::int64_t ms) { registry_->advance(ms); }

void FakeTimerSource::runOut() {
  for (int step = 0; step < kRunOutLimit; ++step) {
    const auto due = registry_->nextDue();
    if (!due) return;
    registry_->advance(*due - registry_->now());
  }
}
std::int64_t FakeTimerSource::nowMs() const { return registry_->now(); }
int FakeTimerSource::pendingCount() const { return registry_->count(); }
int FakeTimerSource::startedCount() const { return registry_->started(); }
std::optional<std::int64_t> FakeTimerSource::nextDueMs() const { return registry_->nextDue(); }

}  // namespace korvane::testing
