/*
 * Reads the backend's address and key from the environment; each falls back separately to its
 * build macro, and a variable that is present wins even if blank.
 */
#include "platform/backend/backend_config.h"

#ifndef KORVANE_BACKEND_URL
#define KORVANE_BACKEND_URL ""
#endif
#ifndef KORVANE_BACKEND_KEY
#define KORVANE_BACKEND_KEY ""
#endif

namespace korvane {

BackendConfig BackendConfig::fromBuild(const QProcessEnvironment& env) {
  BackendConfig config;
  config.url =
      env.value(QStringLiteral("KORVANE_BACKEND_URL"), QStringLiteral(KORVANE_BACKEND_URL));
  config.publishableKey =
      env.value(QStringLiteral("KORVANE_BACKEND_KEY"), QStringLiteral(KORVANE_BACKEND_KEY));
  return config;
}

}  // namespace korvane
