// Where errors go that no caller can receive: a task nobody awaits, a timer callback. The shell's
// start-up installs the handler (logging and crash reports); until then each error is written as
// a "[task]" log line.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace korvane {

class ErrorHooks {
 public:
  using Handler = std::function<void(std::exception_ptr error)>;

  // Process-wide; replaces any handler set before. An empty handler restores the log line.
  static void setHandler(Handler handler);
  // Hands the error to the handler, or logs it when none is set.
  static void report(std::exception_ptr error);
  // Test-only: back to no handler.
  static void resetForTests();
};

// The error's what() text, or "unknown error" for something that is not a std::exception.
QString describeException(const std::exception_ptr& error);

// Calls fn; whatever it throws goes to the error hooks instead of up through the event loop.
void callReportingErrors(const std::function<void()>& fn);

}  // namespace korvane
