/*
 * Passes stray exceptions to one process-wide handler, or to the log while none is set. A mutex
 * guards the handler slot but is released before the handler runs, so a handler may call back in
 * here without deadlock.
 */
#include "core/error_hooks.h"

#include <QMutex>
#include <QMutexLocker>

#include "core/log.h"

namespace korvane {
namespace {

QMutex& handlerMutex() {
  static QMutex m;
  return m;
}

ErrorHooks::Handler& handler() {
  static ErrorHooks::Handler h;
  return h;
}

}  // namespace

void ErrorHooks::setHandler(Handler h) {
  QMutexLocker lock(&handlerMutex());
  handler() = std::move(h);
}

void ErrorHooks::report(std::exception_ptr error) {
  Handler h;
  {
    QMutexLocker lock(&handlerMutex());
    h = handler();  // a copy: the handler may replace itself
  }
  if (h) {
    h(error);
  } else {
    logLine(QStringLiteral("task"), describeException(error));
  }
}

void ErrorHooks::resetForTests() { setHandler(nullptr); }

QString describeException(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
  if (!error) return QStringLiteral("unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

void callReportingErrors(const std::function<void()>& fn) {
  try {
    // An empty fn throws std::bad_function_call here, which is reported like any other error.
    fn();
  } catch (...) {
    ErrorHooks::report(std::current_exception());
  }
}

}  // namespace korvane
