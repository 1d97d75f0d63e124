/*
 * Turns the two build-time macros into strings; an undefined macro yields empty text, and
 * surrounding blanks are trimmed.
 */
#include "platform/service_settings.h"

#ifndef KORVANE_CRASH_DSN
#define KORVANE_CRASH_DSN ""
#endif
#ifndef KORVANE_UPDATE_HOST
#define KORVANE_UPDATE_HOST ""
#endif

namespace korvane {

QString buildCrashReportDsn() { return QStringLiteral(KORVANE_CRASH_DSN).trimmed(); }
QString buildUpdateSiteHost() { return QStringLiteral(KORVANE_UPDATE_HOST).trimmed(); }

}  // namespace korvane
