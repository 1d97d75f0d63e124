/*
 * Checks which links a deep link source accepts and who gets to hear of them. The launch link is
 * picked from the program's arguments, while later links are offered to a fake source that passes
 * accepted ones to its subscribers. A subscription lasts as long as the handle that onLink
 * returns, so the tests keep each handle in a local variable.
 */
#include "platform/deep_link_source.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/qt/fake_deep_link_source.h"

namespace korvane {
namespace {

TEST(DeepLinkSourceTest, LaunchLinkIsTheFirstArgumentOfAnAppScheme) {
  struct Case {
    QStringList arguments;
    std::optional<QUrl> link;
  };
  const Case cases[] = {
      {{"korvan://project/7"}, QUrl("korvan://project/7")},
      {{"--minimized", "app.korvan.simulator://login-callback?code=abc"},
       QUrl("app.korvan.simulator://login-callback?code=abc")},
      {{"https://example.org", "KORVAN://First", "korvan://second"}, QUrl("korvan://First")},
      {{" korvan://padded "}, QUrl("korvan://padded")},
      {{}, std::nullopt},
      {{"korvanx://a", "file:///etc/passwd", "app.korvan://x", "korvan"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(ArgumentDeepLinkSource(c.arguments).launchLink(), c.link);
  }
}

TEST(DeepLinkSourceTest, LaterLinksReachSubscribersEveryTime) {
  LogCapture log;
  testing::FakeDeepLinkSource source;
  QList<QUrl> seen;
  auto sub = source.onLink([&](const QUrl& link) { seen.append(link); });

  EXPECT_TRUE(source.offerLink("app.korvan.simulator://login-callback?code=secret"));
  EXPECT_TRUE(source.offerLink("app.korvan.simulator://login-callback?code=secret"));
  EXPECT_FALSE(source.offerLink("https://example.org"));
  EXPECT_FALSE(source.offerLink(""));
  sub.reset();
  EXPECT_TRUE(source.offerLink("korvan://after"));

  const QUrl callback("app.korvan.simulator://login-callback?code=secret");
  EXPECT_EQ(seen, (QList<QUrl>{callback, callback}));
  EXPECT_TRUE(log.contains("[deep-link] Link app.korvan.simulator://login-callback"));
  EXPECT_TRUE(log.contains("[deep-link] Ignored"));
  EXPECT_FALSE(log.contains("secret"));  // the one-time code stays out of the log
}

TEST(DeepLinkSourceTest, ListenerMayDropTheSourceWhileOthersRun) {
  auto source = std::make_unique<testing::FakeDeepLinkSource>();
  int later = 0;
  // This listener destroys the source in the middle of its own offerLink call. The second listener
  // must still run once, and both handles are then released after their source is gone.
  auto first = source->onLink([&](const QUrl&) { source.reset(); });
  auto second = source->onLink([&](const QUrl&) { ++later; });
  source->offerLink("korvan://x");
  EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace korvane
