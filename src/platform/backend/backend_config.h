// Where the hosted backend lives and the publishable key the application sends it. Both come with
// the build (CMake cache variables KORVANE_BACKEND_URL and KORVANE_BACKEND_KEY) and may be
// overridden by environment variables of the same names; with no address the application runs
// fully local.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korvane {

struct BackendConfig {
  QString url;                   // e.g. "https://example.backend.host", no trailing "/rest/v1"
  QString publishableKey;        // sent as "apikey" and as the bearer when nobody is signed in
  int requestTimeoutMs = 30000;  // whole-response limit of each request

  bool hasAddress() const { return !url.trimmed().isEmpty(); }

  // The build's settings, each replaced by its environment variable when that is set.
  static BackendConfig fromBuild(
      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};

}  // namespace korvane
