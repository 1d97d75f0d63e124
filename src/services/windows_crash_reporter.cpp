/*
 * Keeps one crash-report client behind coroutine methods that do nothing while no client is held.
 * init builds the client and sends what is saved, recordError hands it reports, and close takes it
 * away after a bounded flush. The pointer backend_ is the on/off switch, while initStarted_ keeps
 * a second init from running, even after a failure or a close.
 */
#include "services/windows_crash_reporter.h"

#include <cxxabi.h>

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "core/timer_source.h"
#include "engine/clock.h"
#include "platform/app_version_reader.h"
#include "platform/crash_report_client.h"

namespace korvane {

namespace {

// The runtime allocates the readable name with malloc, hence std::free as deleter; when it cannot
// decode the name, the raw one is used. For example, "St13runtime_error" becomes
// "std::runtime_error".
QString demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

// The error's C++ type, as the report's exception type.
QString exceptionTypeOf(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined behaviour, so that case is answered first.
  if (!error) return QStringLiteral("unknown");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Caught by reference, so typeid sees the thrown class and not just std::exception.
    return demangled(typeid(e).name());
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace

// Defined here, where CrashReportClient is complete: the unique_ptr member cannot destroy it from
// the header's forward declaration.
WindowsCrashReporter::WindowsCrashReporter() = default;
WindowsCrashReporter::~WindowsCrashReporter() = default;

WindowsCrashReporter& WindowsCrashReporter::instance() {
  // Never destroyed: its client's network objects must not outlive the Qt application at exit.
  static auto* reporter = new WindowsCrashReporter;
  return *reporter;
}

QCoro::Task<void> WindowsCrashReporter::init(WindowsCrashReporterOptions options) {
  if (initStarted_) co_return;
  // Set before the first co_await, so a call arriving while the version is read returns at once.
  initStarted_ = true;
  if (options.dsn.trimmed().isEmpty()) {
    logLine(kLogTag, QStringLiteral("No crash-report DSN configured: crash reporting is off"));
    co_return;
  }
  if (!options.release) {
    auto reading = BuildAppVersionReader().read();
    options.release = (co_await std::move(reading)).version;
  }
  try {
    CrashReportClientOptions client;
    client.dsn = CrashDsn::parse(options.dsn);
    client.folder = options.folder.isEmpty()
                        ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                              .filePath(QStringLiteral("crash-reports"))
                        : options.folder;
    client.release = *options.release;
    client.timers = options.timers ? options.timers : &TimerSource::system();
    client.clock = options.clock ? options.clock : &systemClock();
    // Kept because the options are moved away on the next line and close needs the timers.
    timers_ = client.timers;
    backend_ = std::make_unique<CrashReportClient>(std::move(client));
    backend_->sendSaved();
  } catch (const std::exception& e) {
    // sendSaved may have thrown with the client already stored; dropping it turns reporting off.
    backend_.reset();
    logLine(kLogTag,
            QStringLiteral("init failed, reporting disabled: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> WindowsCrashReporter::recordError(std::exception_ptr error, QString stack,
                                                    bool fatal) {
  if (!backend_) co_return;
  try {
    backend_->capture(exceptionTypeOf(error), describeException(error), stack,
                      fatal ? QStringLiteral("fatal") : QStringLiteral("error"));
  } catch (...) {
    // A report that cannot be saved is lost; the application goes on.
  }
}

QCoro::Task<void> WindowsCrashReporter::recordToolkitError(ToolkitErrorDetails details) {
  return recordError(std::move(details.exception), std::move(details.stack), true);
}

QCoro::Task<void> WindowsCrashReporter::setUser(std::optional<QString> id) {
  // An id given while reporting is off is not kept, so init must have succeeded first.
  if (backend_) backend_->setUser(std::move(id));
  co_return;
}

QCoro::Task<void> WindowsCrashReporter::clearUser() { return setUser(std::nullopt); }

QCoro::Task<void> WindowsCrashReporter::deleteUnsentReports() {
  if (!backend_) co_return;
  if (const int left = backend_->deleteSaved(); left > 0) {
    logLine(kLogTag, QStringLiteral("%1 unsent report(s) could not be deleted").arg(left));
  }
}

QCoro::Task<void> WindowsCrashReporter::close() {
  if (!backend_) co_return;
  // Off from here on: a report made while the client closes is dropped.
  std::unique_ptr<CrashReportClient> client = std::move(backend_);
  try {
    // A client exists only after init has set timers_, so the pointer is not null here.
    auto flushed = withTimeout(client->flush(), kCloseWaitMs, *timers_);
    co_await std::move(flushed);
  } catch (...) {
  }
  // The client goes with this frame: a post still running is cut and its report stays on disk.
}

void WindowsCrashReporter::resetForTests() {
  backend_.reset();
  timers_ = nullptr;
  // Without this, the next init would return at once.
  initStarted_ = false;
}

}  // namespace korvane
