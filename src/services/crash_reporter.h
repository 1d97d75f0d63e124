// The crash reporter of mobile systems. This desktop system never attaches a backend to it, so
// every operation returns at once; callers still call it beside the Windows reporter.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace korvane {

// What the UI toolkit's error hook hands over: the error, its stack text and where it happened.
struct ToolkitErrorDetails {
  std::exception_ptr exception;
  QString stack;
  QString context;
};

class CrashReporter {
 public:
  static CrashReporter& instance();

  QCoro::Task<void> init();
  QCoro::Task<void> recordError(std::exception_ptr error, QString stack);
  void recordToolkitError(const ToolkitErrorDetails& details);
  // The reported user id; none clears it.
  QCoro::Task<void> setUserId(std::optional<QString> id);
  QCoro::Task<void> deleteUnsentReports();

 private:
  CrashReporter() = default;
};

}  // namespace korvane
