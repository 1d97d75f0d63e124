/*
 * Turns a failed registration into one log line naming the scheme and the error.
 */
#include "services/scheme_registrar.h"

#include "core/log.h"

namespace korvane {

void SchemeRegistrar::logFailure(const QString& scheme, const QString& error) {
  logLine(QStringLiteral("scheme"),
          QStringLiteral("%1:// registration failed (ignored): %2").arg(scheme, error));
}

}  // namespace korvane
