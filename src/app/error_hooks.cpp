/*
 * Takes errors that nothing else caught along two paths to the same pair of crash reporters.
 * Errors of detached tasks arrive through the core's ErrorHooks and are judged by
 * handlePlatformError. Exceptions thrown during event delivery are caught under notify, given a
 * text naming the event and its receiver, and handed to the hook in the ToolkitErrorHooks slot.
 * Installing the toolkit hook wraps whatever the slot holds at that moment, so a hook that is to
 * be called as the previous one must be set first.
 */
#include "app/error_hooks.h"

#include <QEvent>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <utility>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "platform/backend/backend_errors.h"
#include "services/windows_crash_reporter.h"

namespace korvane {
namespace {

// A static inside a function is created on first use, so the slot and its mutex work even for a
// caller running during static initialisation.
QMutex& toolkitHookMutex() {
  static QMutex m;
  return m;
}

ToolkitErrorHook& toolkitHook() {
  static ToolkitErrorHook hook;
  return hook;
}

bool isBackgroundRefreshAuthError(const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is found, and rethrowing a null one is
  // undefined, so null is answered first.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& authError) {
    return authError.raisedByBackgroundRefresh();
  } catch (...) {
    return false;
  }
}

// C++ exceptions carry no stack trace; the reports go without one.
const QString kNoStack;

QString describeDelivery(QObject* receiver, QEvent* event) {
  // Null for event types without a name in the enum, such as an application's own; the number is
  // written then. A named receiver gives, for example, `delivering Paint to
  // korvane::SidebarSignOut "sidebar_sign_out"`.
  const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
  QString text = QStringLiteral("delivering ") +
                 (type ? QString::fromLatin1(type) : QString::number(int(event->type()))) +
                 QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
  if (!receiver->objectName().isEmpty())
    text += QStringLiteral(" \"") + receiver->objectName() + QStringLiteral("\"");
  return text;
}

}  // namespace

bool isAdPlatformViewRace(const QString& text) {
  return text.contains(QStringLiteral("recreating_view")) ||
         text.contains(QStringLiteral("already created platform view"));
}

// Judged by the described text alone, so an exception of any type matches if its description holds
// one of the two phrases.
bool isAdPlatformViewRace(const std::exception_ptr& error) {
  return isAdPlatformViewRace(describeException(error));
}

CrashReports CrashReports::processWide() {
  CrashReports reports;
  // The reporters are looked up when a report is sent, not when this struct is built.
  reports.recordError = [](std::exception_ptr error, QString stack) {
    return CrashReporter::instance().recordError(std::move(error), std::move(stack));
  };
  reports.windowsRecordError = [](std::exception_ptr error, QString stack, bool fatal) {
    return WindowsCrashReporter::instance().recordError(std::move(error), std::move(stack), fatal);
  };
  reports.recordToolkitError = [](const ToolkitErrorDetails& details) {
    CrashReporter::instance().recordToolkitError(details);
  };
  reports.windowsRecordToolkitError = [](ToolkitErrorDetails details) {
    return WindowsCrashReporter::instance().recordToolkitError(std::move(details));
  };
  return reports;
}

bool handlePlatformError(const std::exception_ptr& error, const CrashReports& reports) {
  // The backend client's own token refresh fails whenever the network is away; that is no fault
  // of the application. The same error raised by application code is reported.
  if (isBackgroundRefreshAuthError(error)) return true;
  if (isAdPlatformViewRace(error)) return true;
  fireAndForget(reports.recordError(error, kNoStack));
  // The last argument marks the report as fatal.
  fireAndForget(reports.windowsRecordError(error, kNoStack, true));
  return true;
}

void installPlatformErrorHook(CrashReports reports) {
  ErrorHooks::setHandler([reports = std::move(reports)](std::exception_ptr error) {
    handlePlatformError(error, reports);
  });
}

// ---- the toolkit hook

ToolkitErrorHook ToolkitErrorHooks::current() {
  // The lock covers only the copying of the hook; callers run their copy after it is released.
  QMutexLocker lock(&toolkitHookMutex());
  return toolkitHook();
}

void ToolkitErrorHooks::set(ToolkitErrorHook hook) {
  QMutexLocker lock(&toolkitHookMutex());
  toolkitHook() = std::move(hook);
}

// The hook must run outside the lock: the mutex isn't recursive, so a hook calling set() under it
// would deadlock.
void ToolkitErrorHooks::deliver(const ToolkitErrorDetails& details) {
  const ToolkitErrorHook hook = current();  // a copy: the hook may replace itself
  if (hook) {
    hook(details);
  } else {
    presentOnConsole(details);
  }
}

void ToolkitErrorHooks::presentOnConsole(const ToolkitErrorDetails& details) {
  QString text = QStringLiteral("exception caught");
  if (!details.context.isEmpty()) text += QStringLiteral(" while ") + details.context;
  text += QStringLiteral(": ") + describeException(details.exception);
  if (!details.stack.isEmpty()) text += QLatin1Char('\n') + details.stack;
  logLine(QStringLiteral("toolkit"), text);
}

void ToolkitErrorHooks::resetForTests() { set(nullptr); }

void handleToolkitError(const ToolkitErrorDetails& details, const ToolkitErrorHook& previous,
                        const CrashReports& reports) {
  if (isAdPlatformViewRace(details.exception)) {
    logLine(QStringLiteral("ad"), QStringLiteral("suppressed platform-view race: ") +
                                      describeException(details.exception));
    return;
  }
  reports.recordToolkitError(details);
  // The Windows report takes the details by value, so its task can go on after this call has
  // returned.
  fireAndForget(reports.windowsRecordToolkitError(details));
  if (previous) {
    previous(details);
  } else {
    ToolkitErrorHooks::presentOnConsole(details);
  }
}

void installToolkitErrorHook(CrashReports reports) {
  // With an empty slot `previous` is empty and errors end on the console. Install once: a second
  // call would wrap the first hook, and each error would be reported by both.
  ToolkitErrorHook previous = ToolkitErrorHooks::current();
  ToolkitErrorHooks::set([previous = std::move(previous),
                          reports = std::move(reports)](const ToolkitErrorDetails& details) {
    handleToolkitError(details, previous, reports);
  });
}

bool deliverReportingErrors(QObject* receiver, QEvent* event,
                            const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    // The exception has to be captured here, inside the handler, where it is still the current
    // one.
    ToolkitErrorHooks::deliver(
        {std::current_exception(), kNoStack, describeDelivery(receiver, event)});
    return false;
  }
}

KorvaneApplication::KorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Events sent from within a handler pass through here too, so an exception is caught at the
// innermost delivery and the outer handler carries on with false as the answer.
bool KorvaneApplication::notify(QObject* receiver, QEvent* event) {
  return deliverReportingErrors(receiver, event,
                                [&] { return QApplication::notify(receiver, event); });
}

}  // namespace korvane
