// A small in-memory ring of what project sync did (drain passes, triggers, activation), kept for
// diagnosis while debugging. Nothing reads, stores or sends it on its own.
#pragma once

#include <QString>
#include <deque>
#include <optional>

namespace korvane {

class Clock;

struct SyncTelemetryRecord {
  QString timestamp;  // UTC ISO-8601 text of the moment of recording
  QString event;
  std::optional<QString> projectId;
  std::optional<QString> details;

  friend bool operator==(const SyncTelemetryRecord&, const SyncTelemetryRecord&) = default;
};

class SyncTelemetry {
 public:
  static constexpr std::size_t kCapacity = 200;

  // The one ring of the process.
  static SyncTelemetry& instance();

  // Appends the record, dropping the oldest once the ring is full.
  void record(const QString& event, std::optional<QString> projectId = std::nullopt,
              std::optional<QString> details = std::nullopt);
  const std::deque<SyncTelemetryRecord>& records() const { return records_; }

  // The clock that stamps records (null: the system clock); it must outlive its use.
  void useClock(const Clock* clock);
  // Test-only: no records, the system clock.
  static void resetForTests();

 private:
  SyncTelemetry();

  std::deque<SyncTelemetryRecord> records_;
  const Clock* clock_;
};

}  // namespace korvane
