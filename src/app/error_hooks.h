// The application's two process-wide error hooks. The platform hook takes every error that no
// caller could receive (a detached task's, through the core's ErrorHooks); the toolkit hook takes
// errors escaping Qt's event delivery (painting, layout, input handlers), caught by
// KorvaneApplication::notify. Both send reports to the crash reporters without waiting for them,
// and neither ends the application.
#pragma once

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include "services/crash_reporter.h"

namespace korvane {

// The known race of the mobile ad view: its text holds "recreating_view" or "already created
// platform view". Never worth a report.
bool isAdPlatformViewRace(const QString& text);
bool isAdPlatformViewRace(const std::exception_ptr& error);

// Where the hooks send their reports; processWide() uses both process-wide crash reporters.
struct CrashReports {
  std::function<QCoro::Task<void>(std::exception_ptr error, QString stack)> recordError;
  std::function<QCoro::Task<void>(std::exception_ptr error, QString stack, bool fatal)>
      windowsRecordError;
  std::function<void(const ToolkitErrorDetails&)> recordToolkitError;
  std::function<QCoro::Task<void>(ToolkitErrorDetails details)> windowsRecordToolkitError;

  static CrashReports processWide();
};

// The platform hook's decision for one error; always true (handled), so nothing else acts on it.
// An authentication error of the backend client's own background refresh and an ad race are
// dropped quietly; every other error goes to both reporters as fatal.
bool handlePlatformError(const std::exception_ptr& error, const CrashReports& reports);
// Fills the core's ErrorHooks slot with the platform hook.
void installPlatformErrorHook(CrashReports reports = CrashReports::processWide());

// ---- the toolkit hook

using ToolkitErrorHook = std::function<void(const ToolkitErrorDetails&)>;

// The process-wide toolkit hook slot that KorvaneApplication::notify hands its errors to.
class ToolkitErrorHooks {
 public:
  static ToolkitErrorHook current();
  static void set(ToolkitErrorHook hook);
  // To the installed hook, or to the console when there is none.
  static void deliver(const ToolkitErrorDetails& details);
  // The toolkit's own presentation: one "[toolkit]" line on the debug console.
  static void presentOnConsole(const ToolkitErrorDetails& details);
  // Test-only: back to no hook.
  static void resetForTests();
};

// An ad race writes "[ad] suppressed platform-view race: <text>" and stops; any other error goes
// to both reporters, then to the previous hook, or to the console when there was none.
void handleToolkitError(const ToolkitErrorDetails& details, const ToolkitErrorHook& previous,
                        const CrashReports& reports);
// Installs the toolkit hook, keeping the one installed now as its previous hook.
void installToolkitErrorHook(CrashReports reports = CrashReports::processWide());

// Runs one event delivery; what it throws becomes toolkit error details for the hook (the answer
// is then false: the event counts as not handled).
bool deliverReportingErrors(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

// The application object: Qt's, with event delivery guarded by the toolkit hook.
class KorvaneApplication : public QApplication {
 public:
  KorvaneApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
