// A loopback stand-in for the crash-report service's envelope endpoint: it accepts
// "POST /api/<project>/envelope/" with the project's key in "X-Sentry-Auth" (else 401, as the
// service does), takes the envelope apart (header line, item header with its length, event) and
// keeps each accepted event. Scripted failures and stalls go through server().
#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include "support/qt/loopback_http_server.h"

namespace korvane::testing {

class FakeCrashService {
 public:
  static constexpr const char* kProjectId = "42";
  static constexpr const char* kPublicKey = "test-public-key";

  // The timers run scripted delays and must outlive the fake.
  explicit FakeCrashService(TimerSource& timers);

  bool start() { return http_.start(); }
  void stop() { http_.stop(); }
  // "http://<key>@127.0.0.1:<port>/42".
  QString dsn() const;

  struct Envelope {
    nlohmann::ordered_json header;
    nlohmann::ordered_json itemHeader;
    nlohmann::ordered_json event;
  };
  // Every envelope the fake accepted, in arrival order.
  const QList<Envelope>& accepted() const { return accepted_; }
  // Runs the event loop until count envelopes were accepted or ms passed (real time).
  bool waitForAccepted(int count, int ms = 5000) const;

  LoopbackHttpServer& server() { return http_; }

 private:
  LoopbackHttpServer::Answer handle(const RecordedRequest& request);

  LoopbackHttpServer http_;
  QList<Envelope> accepted_;
};

}  // namespace korvane::testing
