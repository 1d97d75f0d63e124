#include "services/update_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/log.h"
#include "core/task_helpers.h"
#include "core/timer_source.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/http_exchange.h"
#include "platform/loopback_host.h"
#include "services/windows_crash_reporter.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kLogTag[] = "update_checker";

// The whole numbers of a version text, one per piece between dots.
std::vector<qint64> parts(const QString& version) {
  std::vector<qint64> numbers;
  for (const QString& piece : version.split(u'.')) {
    bool digitsOnly = !piece.isEmpty();
    for (const QChar c : piece) digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    bool ok = false;
    const qint64 number = digitsOnly ? piece.toLongLong(&ok) : 0;
    numbers.push_back(ok ? number : 0);
  }
  return numbers;
}

// A member that must be a text or absent: the text, or none when absent; a member of another
// kind sets wrongKind.
std::optional<QString> optionalText(const Json& object, const char* key, bool& wrongKind) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (!it->is_string()) {
    wrongKind = true;
    return std::nullopt;
  }
  return QString::fromStdString(it->get<std::string>());
}

// The download is opened in the user's browser: only over https to a named host, so that no
// manifest can send the user to a plain-http page or a local file or program.
bool isHttpsDownload(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

}  // namespace

UpdateResult judgeUpdateManifest(const nlohmann::ordered_json& manifest,
                                 const QString& currentVersion) {
  if (!manifest.is_object()) return UpdateError{};
  const auto windows = manifest.find("windows");
  if (windows == manifest.end() || !windows->is_object()) return UpdateError{};
  bool wrongKind = false;
  const auto version = optionalText(*windows, "version", wrongKind);
  const auto minVersion = optionalText(*windows, "minVersion", wrongKind);
  const auto url = optionalText(*windows, "url", wrongKind);
  if (wrongKind || !version || version->isEmpty() || !url) return UpdateError{};
  if (compareVersionDotted(currentVersion, *version) >= 0) return UpdateUpToDate{};
  if (!isHttpsDownload(*url)) {
    logLine(kLogTag, QStringLiteral("The manifest's download address is not https: ignored"));
    return UpdateError{};
  }
  if (minVersion && !minVersion->isEmpty() &&
      compareVersionDotted(currentVersion, *minVersion) < 0) {
    return UpdateMandatory{*version, *url};
  }
  return UpdateAvailable{*version, *url};
}

int compareVersionDotted(const QString& a, const QString& b) {
  const std::vector<qint64> left = parts(a);
  const std::vector<qint64> right = parts(b);
  const std::size_t length = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < length; ++i) {
    const qint64 x = i < left.size() ? left[i] : 0;
    const qint64 y = i < right.size() ? right[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QUrl UpdateChecker::manifestUrl(const UpdateCheckOptions& options) {
  const QString host = options.host.trimmed();
  if (host.isEmpty()) return {};
  QUrl url(QStringLiteral("https://") + host + QLatin1String(kManifestPath), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.path() != QLatin1String(kManifestPath) ||
      !url.userInfo().isEmpty()) {
    return {};
  }
  if (options.plainHttp && isLoopbackHost(url.host())) url.setScheme(QStringLiteral("http"));
  return url;
}

QCoro::Task<UpdateResult> UpdateChecker::checkWindows(QString currentVersion,
                                                      UpdateCheckOptions options) {
  const QUrl url = manifestUrl(options);
  if (url.isEmpty()) {
    logLine(kLogTag, QStringLiteral("No usable update host configured: no update check"));
    co_return UpdateNoService{};
  }
  TimerSource& timers = options.timers ? *options.timers : TimerSource::system();
  // A client of its own for each check, gone with it.
  auto network = std::make_shared<QNetworkAccessManager>();
  auto exchange = exchangeHttp(network, QNetworkRequest(url), "GET", {}, timers, kTimeLimitMs);
  const HttpOutcome outcome = co_await std::move(exchange);
  if (!outcome.answered()) {
    logLine(kLogTag, QStringLiteral("The check failed: ") + outcome.errorText);
    co_return UpdateError{};
  }
  // An error page must not pass for an answer, or it could hide a mandatory update.
  if (!outcome.succeeded()) {
    logLine(kLogTag, QStringLiteral("The check failed: status %1").arg(outcome.status));
    co_return UpdateError{};
  }
  Json manifest;
  try {
    manifest = parseOutsideJson<Json>(outcome.body.toStdString(), true);
  } catch (const Json::exception& e) {  // a syntax error, or a number beyond a double
    logLine(kLogTag, QStringLiteral("The manifest is not JSON"));
    const auto error = std::make_exception_ptr(
        FormatError(std::string("Update manifest is not JSON: ") + e.what()));
    fireAndForget(WindowsCrashReporter::instance().recordError(error, QString(), false));
    co_return UpdateError{};
  }
  co_return judgeUpdateManifest(manifest, currentVersion);
}

}  // namespace korvane
