/*
 * Stores each captured error as an envelope file first and sends from the folder afterwards, so
 * the files themselves are the queue and outlast the process. capture() builds the event, writes
 * it, trims the folder and calls sendSaved(), which starts sendPass() unless one is running. The
 * pass is a coroutine that may outlive the client, so what it needs sits in a shared State. The
 * State's completion marks a pass as running, and flush() waits on it.
 */
#include "platform/crash_report_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/completion.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/task_helpers.h"
#include "core/temp_file.h"
#include "core/uuid.h"
#include "engine/clock.h"
#include "platform/http_exchange.h"
#include "platform/loopback_host.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kClientName[] = "korvane-crash/1.0";
// Far above any report this client writes (a message, a stack and a few tags).
constexpr std::int64_t kMaxEnvelopeBytes = 4 * 1024 * 1024;

std::string utf8(const QString& text) { return text.toStdString(); }

// "<sequence, 10 digits>-<event id>.envelope": names sort oldest first.
const QRegularExpression& envelopeNamePattern() {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{10})-[0-9a-f]{32}\\.envelope$"));
  return pattern;
}

// The sequence is padded to ten digits, so sorting by name is sorting by number: 0000000009 comes
// before 0000000010. Files that only share the suffix are left out, so they are neither sent nor
// deleted by this client.
QStringList savedEnvelopes(const QString& folder) {
  const QStringList names = QDir(folder).entryList(
      {QStringLiteral("*") + QLatin1String(CrashReportClient::kEnvelopeSuffix)}, QDir::Files,
      QDir::Name);
  QStringList saved;
  for (const QString& name : names) {
    if (savedEnvelopeSequence(name)) saved.append(name);
  }
  return saved;
}

// Written in full to a new temporary file, then renamed over the target in one step, so a
// half-written envelope is never sent.
bool writeThroughTemp(const QString& target, const QByteArray& bytes) {
  const TempFileWrite temp = writeTempBeside(target, bytes);
  if (!temp.ok()) return false;
  // QFile::rename does not replace an existing file, so a target that is already there also ends
  // here, with the temporary file removed. Names from capture() hold a fresh UUID and do not meet
  // this case.
  if (!QFile::rename(temp.path, target)) {
    QFile::remove(temp.path);
    return false;
  }
  syncFolderOf(target);
  return true;
}

}  // namespace

std::optional<std::uint64_t> savedEnvelopeSequence(const QString& fileName) {
  const auto match = envelopeNamePattern().match(fileName);
  if (!match.hasMatch()) return std::nullopt;
  // Ten digits are at most 9999999999, which fits in 64 bits, so the conversion cannot overflow.
  return match.captured(1).toULongLong();
}

// ---- DSN

CrashDsn CrashDsn::parse(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) {
    throw CrashReportSetupError("The crash-report DSN is not an http(s) address");
  }
  // Reports carry the key and the user's id.
  if (isPlainHttpToAnotherMachine(url)) {
    throw CrashReportSetupError("The crash-report DSN is plain http to another machine");
  }
  CrashDsn dsn;
  dsn.scheme = url.scheme();
  dsn.publicKey = url.userName();
  dsn.secretKey = url.password();
  dsn.host = url.host();
  dsn.port = url.port();
  if (dsn.publicKey.isEmpty()) throw CrashReportSetupError("The crash-report DSN has no key");
  if (dsn.host.isEmpty()) throw CrashReportSetupError("The crash-report DSN has no host");
  QString path = url.path();
  while (path.endsWith(u'/')) path.chop(1);
  // The last path segment is the project and the rest is the prefix: "/a/b/42" gives "42" and
  // "/a/b", while "/42" has its slash at 0 and gives an empty prefix. A path of only slashes was
  // chopped to nothing and fails the project check below.
  const qsizetype slash = path.lastIndexOf(u'/');
  dsn.projectId = path.mid(slash + 1);
  dsn.pathPrefix = slash > 0 ? path.left(slash) : QString();
  if (dsn.projectId.isEmpty()) {
    throw CrashReportSetupError("The crash-report DSN has no project id");
  }
  return dsn;
}

QUrl CrashDsn::envelopeUrl() const {
  QUrl url;
  url.setScheme(scheme);
  url.setHost(host);
  // A DSN without a port holds -1, which QUrl takes as no port, so the address then has none.
  url.setPort(port);
  url.setPath(pathPrefix + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
  return url;
}

QByteArray CrashDsn::authHeader() const {
  QByteArray header = "Sentry sentry_version=7, sentry_client=" + QByteArray(kClientName) +
                      ", sentry_key=" + publicKey.toUtf8();
  if (!secretKey.isEmpty()) header += ", sentry_secret=" + secretKey.toUtf8();
  return header;
}

// ---- Event

QByteArray CrashEvent::toEnvelope() const {
  Json exception = {{"type", utf8(exceptionType)}, {"value", utf8(message)}};
  Json event = {{"event_id", utf8(eventId)}, {"timestamp", utf8(timestamp.toIsoString())},
                {"platform", "native"},      {"level", utf8(level)},
                {"release", utf8(release)},  {"exception", {{"values", Json::array({exception})}}}};
  if (!stack.isEmpty()) event["extra"] = {{"stack", utf8(stack)}};
  if (userId) event["user"] = {{"id", utf8(*userId)}};
  // dump() without an indent escapes line feeds inside strings, so the event stays on one line.
  // The item's length counts the UTF-8 bytes of this text, without the line feed that follows it;
  // changing the payload after this point would make the length wrong.
  const std::string payload = event.dump();
  const Json header = {{"event_id", utf8(eventId)}};
  const Json item = {{"type", "event"}, {"length", payload.size()}};
  return QByteArray::fromStdString(header.dump() + '\n' + item.dump() + '\n' + payload + '\n');
}

// ---- Client

struct CrashReportClient::State {
  // The timers and the clock in here are borrowed pointers that get dereferenced, so both must be
  // set. The timers must also outlive a running pass.
  CrashReportClientOptions options;
  std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
  std::optional<QString> userId;
  std::uint64_t nextSequence = 1;
  bool stopped = false;
  std::shared_ptr<Completion<void>> running;  // set while a send pass runs
};

CrashReportClient::CrashReportClient(CrashReportClientOptions options)
    : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  const QString& folder = state_->options.folder;
  // The order matters: the folder must exist before its permissions can be narrowed to the owner.
  if (folder.isEmpty() || !QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
    throw CrashReportSetupError("The crash-report folder cannot be made");
  }
  // Left by a write that never reached its rename.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files)) {
    QFile::remove(QDir(folder).filePath(name));
  }
  const QStringList saved = savedEnvelopes(folder);
  // Numbering goes on after the highest saved file, so new reports sort behind those of earlier
  // runs: a last file 0000000041 gives 42. With nothing saved it starts at 1 again.
  if (!saved.isEmpty()) state_->nextSequence = *savedEnvelopeSequence(saved.last()) + 1;
}

CrashReportClient::~CrashReportClient() {
  // Set before the abort, because the aborted post resumes the pass: it then sees the flag, logs
  // no failure and ends. The pass holds its own share of the State, so it may do so after this
  // client is gone.
  state_->stopped = true;
  abortRunningReplies(*state_->network);
}

void CrashReportClient::setUser(std::optional<QString> userId) {
  state_->userId = std::move(userId);
}

void CrashReportClient::capture(const QString& exceptionType, const QString& message,
                                const QString& stack, const QString& level) {
  const CrashReportClientOptions& options = state_->options;
  CrashEvent event;
  // Without its dashes the UUID has the 32 digits that envelopeNamePattern() requires; a file
  // whose name does not match would never be sent.
  event.eventId = newUuidV4().remove(u'-');
  event.timestamp = UtcTime::now(*options.clock);
  event.level = level;
  event.exceptionType = exceptionType;
  const QString home = options.homeFolder.isEmpty() ? QDir::homePath() : options.homeFolder;
  // An error's text may quote what the user typed, such as an address.
  event.message = withMaskedEmails(withoutHome(message, home));
  event.stack = withMaskedEmails(withoutHome(stack, home));
  event.release = options.release;
  event.userId = state_->userId;

  // Sequence 7 gives "0000000007-<event id>.envelope". The counter moves on even when the write
  // below fails, so a number is not reused within a run.
  const QString name = QStringLiteral("%1-%2%3")
                           .arg(state_->nextSequence++, 10, 10, QLatin1Char('0'))
                           .arg(event.eventId, QLatin1String(kEnvelopeSuffix));
  const QDir folder(options.folder);
  if (!writeThroughTemp(folder.filePath(name), event.toEnvelope())) {
    throw CrashReportSetupError("The crash report could not be written");
  }
  const QStringList saved = savedEnvelopes(options.folder);
  // With 52 files and a limit of 50, i runs over 0 and 1 and the two oldest go. The new report has
  // the highest number, so it is the last in line.
  for (qsizetype i = 0; i + options.maxSavedReports < saved.size(); ++i) {
    QFile::remove(folder.filePath(saved[i]));
  }
  // If a pass is already running this does nothing, and that pass finds the new file when it next
  // lists the folder.
  sendSaved();
}

int CrashReportClient::deleteSaved() {
  const QDir folder(state_->options.folder);
  int left = 0;
  for (const QString& name : savedEnvelopes(state_->options.folder)) {
    if (!QFile::remove(folder.filePath(name))) ++left;
  }
  return left;
}

void CrashReportClient::sendSaved() {
  if (state_->running || state_->stopped) return;
  // Must be set before sendPass() is called: a QCoro task starts running at once, and with an
  // empty folder it reaches its end inside the call, where it takes this completion out and
  // completes it.
  state_->running = std::make_shared<Completion<void>>();
  fireAndForget(sendPass(state_));
}

QCoro::Task<void> CrashReportClient::flush() {
  if (!state_->running) co_return;
  const auto running = state_->running;  // this client may be gone when the pass ends
  co_await running->wait();
}

// Posts the oldest saved envelope until none is left, one fails or the client goes. Each
// iteration lists the folder again, so envelopes saved meanwhile join the pass.
QCoro::Task<void> CrashReportClient::sendPass(std::shared_ptr<State> state) {
  const QDir folder(state->options.folder);
  QNetworkRequest request(state->options.dsn.envelopeUrl());
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", state->options.dsn.authHeader());
  while (!state->stopped) {
    const QStringList saved = savedEnvelopes(state->options.folder);
    if (saved.isEmpty()) break;
    const QString path = folder.filePath(saved.first());
    const RegularFileRead read = readRegularFile(path, {"a crash report", kMaxEnvelopeBytes});
    if (!read.ok()) {
      // Never sendable; left in place it would stop every later pass.
      logLine(kLogTag, QStringLiteral("Dropped an unreadable saved report"));
      QFile::remove(path);
      continue;
    }
    const QByteArray& envelope = read.bytes;
    auto exchange = exchangeHttp(state->network, request, "POST", envelope, *state->options.timers,
                                 state->options.requestTimeoutMs);
    const HttpOutcome outcome = co_await std::move(exchange);
    if (!outcome.succeeded()) {
      if (!state->stopped) {
        logLine(kLogTag,
                QStringLiteral("Sending a report failed (%1): kept for later")
                    .arg(outcome.answered() ? QStringLiteral("status %1").arg(outcome.status)
                                            : outcome.errorText));
      }
      // The file stays and the pass ends, so the next pass begins with this same report and the
      // order is kept.
      break;
    }
    // Deleted only after a successful post. If the application ends between the two, the next
    // start finds the file and posts it again with the same event id.
    QFile::remove(path);
  }
  // Cleared before completing, so a waiter that resumes inside complete() sees no running pass and
  // can start a new one.
  const auto running = std::exchange(state->running, nullptr);
  running->complete();
}

}  // namespace korvane
