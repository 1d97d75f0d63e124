/*
 * Answers each reporting call without doing any work: the coroutines finish without waiting,
 * errors and user ids are dropped, and no order of calls matters.
 */
#include "services/crash_reporter.h"

namespace korvane {

CrashReporter& CrashReporter::instance() {
  static CrashReporter reporter;
  return reporter;
}

QCoro::Task<void> CrashReporter::init() { co_return; }

QCoro::Task<void> CrashReporter::recordError(std::exception_ptr, QString) { co_return; }

void CrashReporter::recordToolkitError(const ToolkitErrorDetails&) {}

QCoro::Task<void> CrashReporter::setUserId(std::optional<QString>) { co_return; }

QCoro::Task<void> CrashReporter::deleteUnsentReports() { co_return; }

}  // namespace korvane
