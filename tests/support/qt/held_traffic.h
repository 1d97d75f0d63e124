// Drives a FakeBackend that holds its requests, so a test decides alone, on virtual time, when
// each request is handled and answered. Every exchange the process starts is numbered in the
// header "x-test-exchange"; settle() waits in real time until each exchange under way is held at
// the fake (or waits inside the client for a free connection) or has ended, and until what its
// end set off has run. After that nothing moves but what the test does next.
#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/http_exchange.h"
#include "support/qt/fake_backend.h"

namespace korvane::testing {

class HeldTraffic final : public HttpExchangeWatcher {
 public:
  // Turns holding on and watches the process's exchanges until destroyed.
  explicit HeldTraffic(FakeBackend& fake);
  ~HeldTraffic() override;
  HeldTraffic(const HeldTraffic&) = delete;
  HeldTraffic& operator=(const HeldTraffic&) = delete;

  void started(QNetworkRequest& request) override;
  void ended(const QNetworkRequest& request) override;

  // False when the traffic was not still within the real-time limit.
  bool settle(int limitMs = 30000);
  // Indices into the fake's held() of the requests that may be answered now, the earliest
  // exchange first.
  std::vector<std::size_t> ready() const;
  // Handles and answers held()[index] (afterHandled runs between the two), then settles.
  bool release(std::size_t index, const std::function<void()>& afterHandled = {});
  int running() const { return int(running_.size()); }

  // "POST /rest/v1/projects on_conflict=id ... {body}" with the given text put for `hide`.
  static QString describe(const RecordedRequest& request, const QString& hide = {});

 private:
  bool still() const;
  static std::int64_t exchangeOf(const RecordedRequest& request);

  FakeBackend& fake_;
  std::int64_t started_ = 0;
  std::int64_t ended_ = 0;
  QSet<std::int64_t> running_;
  QSet<std::int64_t> authRunning_;  // the auth client's manager has its own connections
};

}  // namespace korvane::testing
