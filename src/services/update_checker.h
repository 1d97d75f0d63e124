// Asks the product's web site whether a newer Windows version exists: "/downloads/latest.json"
// on the build's update host, over HTTPS, answered whole within 10 s.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <nlohmann/json_fwd.hpp>
#include <variant>

#include "platform/service_settings.h"

namespace korvane {

class TimerSource;

struct UpdateUpToDate {
  bool operator==(const UpdateUpToDate&) const = default;
};
struct UpdateAvailable {
  QString version;
  QString url;
  bool operator==(const UpdateAvailable&) const = default;
};
// The running version is below the manifest's minimum: the update cannot be put off.
struct UpdateMandatory {
  QString version;
  QString url;
  bool operator==(const UpdateMandatory&) const = default;
};
struct UpdateError {
  bool operator==(const UpdateError&) const = default;
};
// This copy was given no usable update host: asking again later cannot help.
struct UpdateNoService {
  bool operator==(const UpdateNoService&) const = default;
};
using UpdateResult =
    std::variant<UpdateUpToDate, UpdateAvailable, UpdateMandatory, UpdateError, UpdateNoService>;

// Negative when a is the lower version, 0 when equal, positive when a is higher. Each piece
// between dots is a decimal whole number; anything else ("", "x", "3+4") counts 0, and missing
// trailing pieces count 0.
int compareVersionDotted(const QString& a, const QString& b);

// The decoded manifest's verdict for the running version: UpdateError unless it is an object whose
// "windows" object holds "version" (a non-empty text), "url" (a text) and at most a text
// "minVersion", and, when a newer version is offered, "url" is an https address.
UpdateResult judgeUpdateManifest(const nlohmann::ordered_json& manifest,
                                 const QString& currentVersion);

struct UpdateCheckOptions {
  // "host" or "host:port" of the product's web site; empty: no check.
  QString host = buildUpdateSiteHost();
  // Plain http, honoured only for a loopback host (tests).
  bool plainHttp = false;
  TimerSource* timers = nullptr;  // none: the system's
};

class UpdateChecker {
 public:
  static constexpr const char* kManifestPath = "/downloads/latest.json";
  static constexpr int kTimeLimitMs = 10000;

  // Never fails: without a usable host it answers UpdateNoService and sends nothing; every
  // other failure ends as UpdateError. A body that is not JSON is also reported to
  // the crash reporter (level "error").
  static QCoro::Task<UpdateResult> checkWindows(QString currentVersion,
                                                UpdateCheckOptions options = {});

  // The manifest's address, or an empty URL when the host is missing or not usable.
  static QUrl manifestUrl(const UpdateCheckOptions& options);
};

}  // namespace korvane
