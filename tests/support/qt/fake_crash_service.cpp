/*
 * Checks crash envelopes posted over loopback HTTP and keeps those that pass. handle() tests
 * route, key, framing and event in that order and answers with the first failure, so a refused
 * request never reaches accepted_. waitForAccepted() watches the size of that list while the event
 * loop runs, so refused requests don't count towards it.
 */
#include "support/qt/fake_crash_service.h"

#include <QTest>

namespace korvane::testing {

namespace {

using Json = nlohmann::ordered_json;

LoopbackHttpServer::Answer refuse(int status, const char* detail) {
  return {status, QByteArray::fromStdString(Json{{"detail", detail}}.dump())};
}

}  // namespace

FakeCrashService::FakeCrashService(TimerSource& timers)
    : http_(timers, [this](const RecordedRequest& request) { return handle(request); }) {}

QString FakeCrashService::dsn() const {
  QString url = http_.url();
  url.insert(url.indexOf(u"//") + 2, QLatin1String(kPublicKey) + u'@');
  return url + u'/' + QLatin1String(kProjectId);
}

bool FakeCrashService::waitForAccepted(int count, int ms) const {
  return QTest::qWaitFor([&] { return accepted_.size() >= count; }, ms);
}

LoopbackHttpServer::Answer FakeCrashService::handle(const RecordedRequest& request) {
  if (request.method != "POST" ||
      request.path != QStringLiteral("/api/%1/envelope/").arg(QLatin1String(kProjectId))) {
    return refuse(404, "not found");
  }
  const QByteArray auth = request.header("x-sentry-auth");
  if (!auth.startsWith("Sentry ") || !auth.contains("sentry_version=7") ||
      !auth.contains(QByteArray("sentry_key=") + kPublicKey)) {
    return refuse(401, "bad authentication");
  }
  // Header line, item header line, then exactly "length" bytes of event.
  const QByteArray& body = request.body;
  const qsizetype first = body.indexOf('\n');
  const qsizetype second = first < 0 ? -1 : body.indexOf('\n', first + 1);
  if (second < 0) return refuse(400, "invalid envelope");
  Envelope envelope;
  envelope.header = Json::parse(body.left(first).toStdString(), nullptr, false);
  envelope.itemHeader =
      Json::parse(body.mid(first + 1, second - first - 1).toStdString(), nullptr, false);
  // The item header must be known to be an object before value() is called, which throws on other
  // types. The envelope header only has to parse.
  if (envelope.header.is_discarded() || !envelope.itemHeader.is_object() ||
      envelope.itemHeader.value("type", "") != "event" ||
      !envelope.itemHeader.value("length", Json()).is_number_unsigned()) {
    return refuse(400, "invalid envelope");
  }
  const auto length = envelope.itemHeader["length"].get<qsizetype>();
  // mid() would silently return fewer bytes than asked. With the second newline at 59 and a
  // 100-byte body, a length of 40 fits and 41 is refused; bytes after the event are ignored.
  if (second + 1 + length > body.size()) return refuse(400, "invalid envelope");
  envelope.event = Json::parse(body.mid(second + 1, length).toStdString(), nullptr, false);
  if (!envelope.event.is_object()) return refuse(400, "invalid event");
  const std::string id = envelope.event.value("event_id", "");
  accepted_.append(std::move(envelope));
  return {200, QByteArray::fromStdString(Json{{"id", id}}.dump())};
}

}  // namespace korvane::testing
