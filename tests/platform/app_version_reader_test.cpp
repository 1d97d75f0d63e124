/*
 * Checks that the build's reader returns the version and build number given to the tests as
 * macros, and that the fake returns its preset pair until its fail flag makes reading throw.
 */
#include "platform/app_version_reader.h"

#include <gtest/gtest.h>

#include "support/qt/fake_app_version_reader.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

TEST(AppVersionReaderTest, ReadsTheVersionTheBuildWasGiven) {
  BuildAppVersionReader reader;
  const AppVersion version = testing::runSync(reader.read());
  EXPECT_EQ(version.version, QStringLiteral(KORVANE_EXPECTED_VERSION));
  EXPECT_EQ(version.buildNumber, QStringLiteral(KORVANE_EXPECTED_BUILD_NUMBER));
}

TEST(AppVersionReaderTest, FakeAnswersOrFails) {
  testing::FakeAppVersionReader reader;
  reader.version = {"2.3.4", "56"};
  EXPECT_EQ(testing::runSync(reader.read()), (AppVersion{"2.3.4", "56"}));
  reader.fail = true;
  EXPECT_THROW(testing::runSync(reader.read()), std::runtime_error);
}

}  // namespace
}  // namespace korvane
