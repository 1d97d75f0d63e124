// A saved crash-report event. The input's first line is a saved file's name, which the client
// sends only when it has the client's own form; the rest is split at NUL bytes into the fields
// of an event, whose envelope must be the three JSON lines the service reads, with the event's
// length and texts intact.
#include <QList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "platform/crash_report_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using Json = nlohmann::ordered_json;
  const auto [name, rest] = fuzz::firstLine(fuzz::bytes(data, size));
  if (const auto sequence = savedEnvelopeSequence(QString::fromUtf8(name))) {
    FUZZ_CHECK(name.size() == 10 + 1 + 32 + 9);
    FUZZ_CHECK(*sequence <= 9'999'999'999ULL);
  }

  const QList<QByteArray> fields = rest.split('\0');
  auto field = [&](qsizetype i) { return i < fields.size() ? QString::fromUtf8(fields[i]) : ""; };
  CrashEvent event;
  event.eventId = field(0);
  event.timestamp = UtcTime::fromMicros(1'700'000'000'000'000);
  event.level = field(1);
  event.exceptionType = field(2);
  event.message = field(3);
  event.stack = field(4);
  event.release = field(5);
  if (fields.size() > 6) event.userId = field(6);

  const QByteArray envelope = event.toEnvelope();
  const QList<QByteArray> lines = envelope.split('\n');
  FUZZ_CHECK(lines.size() == 4 && lines[3].isEmpty());
  const Json header = Json::parse(lines[0].toStdString());
  const Json item = Json::parse(lines[1].toStdString());
  const Json payload = Json::parse(lines[2].toStdString());
  FUZZ_CHECK(header["event_id"].get<std::string>() == event.eventId.toStdString());
  FUZZ_CHECK(item["length"].get<std::size_t>() == static_cast<std::size_t>(lines[2].size()));
  const Json& exception = payload["exception"]["values"][0];
  FUZZ_CHECK(exception["type"].get<std::string>() == event.exceptionType.toStdString());
  FUZZ_CHECK(exception["value"].get<std::string>() == event.message.toStdString());
  return 0;
}
