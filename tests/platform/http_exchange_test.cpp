// One HTTP exchange: a redirect to another origin is refused, and the failure names where it
// pointed, never the request's own origin.
#include "platform/http_exchange.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/loopback_http_server.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::LoopbackHttpServer;
using testing::runSync;

TEST(HttpExchangeTest, ARefusedRedirectNamesItsTargetsOriginWithoutPathOrQuery) {
  testing::FakeClock clock;
  testing::FakeTimerSource timers{&clock};
  const auto answer = [](const testing::RecordedRequest&) {
    return LoopbackHttpServer::Answer{.body = "{}"};
  };
  // An origin is scheme, host and port together, so two servers listening at the same time count
  // as two origins.
  LoopbackHttpServer origin(timers, answer);
  LoopbackHttpServer elsewhere(timers, answer);
  ASSERT_TRUE(origin.start());
  ASSERT_TRUE(elsewhere.start());
  // A 307 keeps the method and the body, so following it would send the POST again and leave a
  // request in elsewhere.requests().
  origin.redirectNext(307, elsewhere.url().toUtf8() + "/collect?token=secret");

  const auto network = std::make_shared<QNetworkAccessManager>();
  const HttpOutcome outcome = runSync(exchangeHttp(
      network, QNetworkRequest(QUrl(origin.url() + "/api")), "POST", "{}", timers, 10000));

  EXPECT_FALSE(outcome.answered());
  // The closing bracket directly after the origin is the proof that no path follows: had /collect
  // been kept, the text would not contain this string.
  EXPECT_TRUE(outcome.errorText.contains("(" + elsewhere.url() + ")"))
      << outcome.errorText.toStdString();
  EXPECT_FALSE(outcome.errorText.contains("secret"));
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

}  // namespace
}  // namespace korvane
