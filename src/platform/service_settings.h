// Addresses of the services the build was given: the crash-report DSN (CMake cache variable
// KORVANE_CRASH_DSN) and the host of the product's web site (KORVANE_UPDATE_HOST). Either may be
// empty: that service is then off and the application runs fully local.
#pragma once

#include <QString>

namespace korvane {

QString buildCrashReportDsn();
QString buildUpdateSiteHost();

}  // namespace korvane
