// Registers the application as the handler of its own URL schemes for the current user, so the
// system starts it with the link as its argument. Failures are logged and ignored: the
// application runs on without the scheme.
#pragma once

#include <QString>

namespace korvane {

class SchemeRegistrar {
 public:
  virtual ~SchemeRegistrar() = default;

  // Registers every scheme; a failure of one does not stop the next.
  virtual void registerSchemes() = 0;

 protected:
  // "[scheme] <scheme>:// registration failed (ignored): <error>"
  static void logFailure(const QString& scheme, const QString& error);
};

}  // namespace korvane
