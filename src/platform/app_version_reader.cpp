/*
 * Answers with version texts compiled in, so reading needs no waiting.
 */
#include "platform/app_version_reader.h"

namespace korvane {

QCoro::Task<AppVersion> BuildAppVersionReader::read() {
  co_return AppVersion{QStringLiteral(KORVANE_VERSION), QStringLiteral(KORVANE_BUILD_NUMBER)};
}

}  // namespace korvane
