// The desktop crash reporter: errors go to the crash-report service through our client
// (platform/crash_report_client.h). Off until init succeeds, off for the rest of the process
// after a failed init or a close. No operation throws; a report made while off is dropped, and
// a report completes once it is on disk (sending goes on in the background).
//
// Our client installs no error handlers of its own: only the application's hooks report.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "platform/service_settings.h"
#include "services/crash_reporter.h"

namespace korvane {

class Clock;
class CrashReportClient;
class TimerSource;

struct WindowsCrashReporterOptions {
  QString dsn = buildCrashReportDsn();  // empty: reporting off
  QString folder;                       // empty: "crash-reports" in the application data folder
  std::optional<QString> release;       // none: the build's version
  TimerSource* timers = nullptr;        // none: the system's
  const Clock* clock = nullptr;         // none: the system's
};

class WindowsCrashReporter {
 public:
  static constexpr const char* kLogTag = "windows_crash_reporter";
  static constexpr int kCloseWaitMs = 1000;

  static WindowsCrashReporter& instance();

  // Awaited once by the application start; later calls do nothing. Sends what an earlier run
  // left unsent.
  QCoro::Task<void> init(WindowsCrashReporterOptions options = {});

  // At level "fatal" when fatal, else "error".
  QCoro::Task<void> recordError(std::exception_ptr error, QString stack, bool fatal = false);
  // Always at level "fatal".
  QCoro::Task<void> recordToolkitError(ToolkitErrorDetails details);
  // The user id of later reports; none attaches no user.
  QCoro::Task<void> setUser(std::optional<QString> id);
  QCoro::Task<void> clearUser();
  // Deletes the reports saved and not yet sent (they name the user whose account is going).
  QCoro::Task<void> deleteUnsentReports();
  // Waits at most 1 s for reports still being sent (what is left stays on disk for the next
  // start); the reporter is off afterwards.
  QCoro::Task<void> close();

  bool isOn() const { return backend_ != nullptr; }

  // Test-only: a fresh reporter (what a new process has), dropping any client.
  void resetForTests();

 private:
  WindowsCrashReporter();
  ~WindowsCrashReporter();

  std::unique_ptr<CrashReportClient> backend_;
  TimerSource* timers_ = nullptr;
  bool initStarted_ = false;
};

}  // namespace korvane
