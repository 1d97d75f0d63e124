/*
 * Checks the shared log of sync events: how a record is stamped and filled, and how the oldest one
 * goes once the log is full.
 */
#include "data/storage/sync_telemetry.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace korvane {
namespace {

class SyncTelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SyncTelemetry::resetForTests();
    // The 250 microseconds make a stamp cut to milliseconds fail the comparison.
    clock.setNowUs(1'714'557'600'000'250);  // 2024-05-01T10:00:00.000250Z
    SyncTelemetry::instance().useClock(&clock);
  }
  // The instance holds a pointer to this fixture's clock, so the reset runs while that clock still
  // exists.
  void TearDown() override { SyncTelemetry::resetForTests(); }

  testing::FakeClock clock;
};

TEST_F(SyncTelemetryTest, RecordsCarryTheMomentAndTheOptionalFields) {
  auto& telemetry = SyncTelemetry::instance();
  telemetry.record("drain_start");
  clock.advanceMs(1);
  telemetry.record("drain_error", "p1", "network");

  const std::deque<SyncTelemetryRecord> expected = {
      {"2024-05-01T10:00:00.000250Z", "drain_start", std::nullopt, std::nullopt},
      {"2024-05-01T10:00:00.001250Z", "drain_error", "p1", "network"},
  };
  EXPECT_EQ(telemetry.records(), expected);
}

TEST_F(SyncTelemetryTest, The201stRecordRemovesTheFirst) {
  auto& telemetry = SyncTelemetry::instance();
  // One record past capacity: event 1 drops out, leaving events 2 to 201, which is 200 records.
  for (int i = 1; i <= 201; ++i) telemetry.record(QString("event %1").arg(i));

  ASSERT_EQ(telemetry.records().size(), SyncTelemetry::kCapacity);
  EXPECT_EQ(telemetry.records().front().event, "event 2");
  EXPECT_EQ(telemetry.records().back().event, "event 201");

  SyncTelemetry::resetForTests();
  // Fetched anew, so the check does not rely on the reference taken before the reset.
  EXPECT_TRUE(SyncTelemetry::instance().records().empty());
}

}  // namespace
}  // namespace korvane
