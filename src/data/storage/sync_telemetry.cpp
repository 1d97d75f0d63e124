/*
 * Keeps the latest sync events in one process-wide buffer, stamping each from a replaceable clock.
 */
#include "data/storage/sync_telemetry.h"

#include "core/utc_time.h"
#include "engine/clock.h"

namespace korvane {
namespace {

// Built on first use and kept until exit, so pointers to it stay valid.
const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace

SyncTelemetry::SyncTelemetry() : clock_(&systemClock()) {}

SyncTelemetry& SyncTelemetry::instance() {
  static SyncTelemetry telemetry;
  return telemetry;
}

void SyncTelemetry::record(const QString& event, std::optional<QString> projectId,
                           std::optional<QString> details) {
  while (records_.size() >= kCapacity) records_.pop_front();
  records_.push_back(
      {UtcTime::now(*clock_).toIsoString(), event, std::move(projectId), std::move(details)});
}

// Null is swapped for the system clock, so record can dereference clock_ unchecked.
void SyncTelemetry::useClock(const Clock* clock) { clock_ = clock ? clock : &systemClock(); }

void SyncTelemetry::resetForTests() {
  instance().records_.clear();
  instance().useClock(nullptr);
}

}  // namespace korvane
