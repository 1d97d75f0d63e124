// Our client of the crash-report service: it turns an error into the service's event, keeps it as
// an envelope file in its own folder (written through a new temporary file and a rename; the
// newest 50 kept), and posts the files, oldest first, to the envelope endpoint of the DSN's
// project with the service's auth header, deleting each once accepted. A file that could not be
// sent waits for the next send pass (the next report, or the next start).
//
// An event carries only its id, time, level, exception type and message, stack text, release and
// the user id when one is set: never a host name, address or environment, and the texts show the
// home folder as "~".
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/utc_time.h"

namespace korvane {

class Clock;
class TimerSource;

// A configuration the client cannot work with: a DSN that does not parse, a folder that cannot
// be made.
class CrashReportSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<scheme>://<public key>[:<secret>]@<host>[:<port>][/<path>]/<project id>".
struct CrashDsn {
  QString scheme;
  QString publicKey;
  QString secretKey;  // old DSNs only; sent when present
  QString host;
  int port = -1;
  QString pathPrefix;  // "" or "/<path>", without a trailing "/"
  QString projectId;

  // Throws CrashReportSetupError naming what is wrong (never the key).
  static CrashDsn parse(const QString& text);

  QUrl envelopeUrl() const;       // "<scheme>://<host>[:<port>]<path>/api/<project id>/envelope/"
  QByteArray authHeader() const;  // the value of "X-Sentry-Auth"
};

struct CrashEvent {
  QString eventId;  // 32 lower-case hex digits
  UtcTime timestamp;
  QString level;  // "error" or "fatal"
  QString exceptionType;
  QString message;
  QString stack;  // may be empty
  QString release;
  std::optional<QString> userId;

  // The envelope: its header line, the event item's header line and the event, each ending in a
  // line feed.
  QByteArray toEnvelope() const;
};

// The sequence number of a saved envelope's file name ("<10 digits>-<32 hex digits>.envelope");
// none for any other name, which the client never sends.
std::optional<std::uint64_t> savedEnvelopeSequence(const QString& fileName);

struct CrashReportClientOptions {
  CrashDsn dsn;
  QString folder;   // made when missing
  QString release;  // the application's version text
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
  int maxSavedReports = 50;
  int requestTimeoutMs = 30000;  // whole-answer limit of each post
  QString homeFolder;            // shown as "~" in report texts; empty: the user's home
};

class CrashReportClient {
 public:
  static constexpr const char* kLogTag = "crash_report";
  static constexpr const char* kEnvelopeSuffix = ".envelope";

  // Makes the folder, readable by this user only; throws CrashReportSetupError when it cannot.
  // Sends nothing yet.
  explicit CrashReportClient(CrashReportClientOptions options);
  // Aborts the post in flight; what is unsent stays in the folder.
  ~CrashReportClient();
  CrashReportClient(const CrashReportClient&) = delete;
  CrashReportClient& operator=(const CrashReportClient&) = delete;

  // The user id of later events; none attaches no user.
  void setUser(std::optional<QString> userId);

  // Writes the event's envelope (the home folder in its texts as "~", the file readable by this
  // user only; the oldest beyond the limit dropped) and starts a send pass in the background.
  // Throws when the envelope could not be written.
  void capture(const QString& exceptionType, const QString& message, const QString& stack,
               const QString& level);

  // Starts a send pass over what the folder holds, unless one is running.
  void sendSaved();

  // Completes when no send pass is running.
  QCoro::Task<void> flush();

  // Deletes every saved report, so none is sent later; gives how many could not be deleted.
  int deleteSaved();

 private:
  struct State;
  static QCoro::Task<void> sendPass(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace korvane
