/*
 * Checks how a link from a second program start reaches the running one: a command line arrives as
 * an "onUri" message, the first link with an app scheme is extracted, and the callback receives
 * it. The extraction is tested alone on a table, then the path through a fake method channel.
 * Links count only once `start` has connected the channel and the callback.
 */
#include "services/windows_single_instance.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/qt/fake_method_channel.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

TEST(ExtractUriTest, FirstLinkOfAnAppSchemeInACommandLine) {
  struct Case {
    const char* commandLine;
    std::optional<QUrl> link;
  };
  const Case cases[] = {
      {R"("/opt/korvane/korvane" "app.korvan.simulator://login-callback?code=abc")",
       QUrl("app.korvan.simulator://login-callback?code=abc")},
      {R"("C:\Program Files\Korvane\Korvane.exe" "app.korvan.simulator://login-callback?code=a%20b")",
       QUrl("app.korvan.simulator://login-callback?code=a%20b")},
      {R"(C:\Korvane\Korvane.exe korvan://project/1)", QUrl("korvan://project/1")},
      {"\t korvan://first\n korvan://second ", QUrl("korvan://first")},
      {"https://example.org/x korvan://later", QUrl("korvan://later")},
      {"KORVAN://x", QUrl("korvan://x")},
      {R"("C:\Program Files\Korvane\Korvane.exe" "https://example.org/login?code=abc")",
       std::nullopt},
      {R"(c:\korvan korvanx://a app.korvan://b korvan "" "   ")", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(WindowsSingleInstance::extractUri(c.commandLine), c.link);
  }
}

class WindowsSingleInstanceTest : public ::testing::Test {
 protected:
  // The callback captures this fixture, so the singleton has to let go of it before the fixture is
  // destroyed.
  void TearDown() override { service_.resetForTesting(); }

  void givenStarted() {
    service_.start(channel_, [this](const QUrl& link) { received_.append(link); });
  }

  WindowsSingleInstance& service_ = WindowsSingleInstance::instance();
  testing::FakeMethodChannel channel_{WindowsSingleInstance::kChannelName};
  QList<QUrl> received_;
};

TEST_F(WindowsSingleInstanceTest, OnUriBeforeStartIsDropped) {
  EXPECT_EQ(channel_.receive("onUri", "korvan://early"), Json());
  // Starting afterwards must not replay the early link, which is why the list is checked only
  // after the start.
  givenStarted();
  EXPECT_TRUE(received_.isEmpty());
}

TEST_F(WindowsSingleInstanceTest, ActsOnlyOnOnUriWithATextAndAnswersNull) {
  givenStarted();
  // Wrong argument types, wrong method names (case counts) and a command line without an app link.
  // The answer is null in every row, the same as for a link that is accepted, so the sender cannot
  // tell them apart.
  const std::pair<const char*, Json> ignored[] = {
      {"onUri", Json(42)},
      {"onUri", Json::array({"korvan://in-a-list"})},
      {"onUri", Json()},
      {"onURI", Json("korvan://wrong-case-method")},
      {"focus", Json("korvan://other-method")},
      {"onUri", Json("C:\\Korvane.exe https://example.org")},
  };
  for (const auto& [method, arguments] : ignored) {
    SCOPED_TRACE(method);
    EXPECT_EQ(channel_.receive(method, arguments), Json());
  }
  EXPECT_TRUE(received_.isEmpty());

  EXPECT_EQ(channel_.receive("onUri", R"("C:\K.exe" "korvan://project/7?x=1")"), Json());
  EXPECT_EQ(received_, (QList<QUrl>{QUrl("korvan://project/7?x=1")}));
}

}  // namespace
}  // namespace korvane
