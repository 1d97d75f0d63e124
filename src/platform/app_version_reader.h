// The application's version text (as "1.2.3") and build number, for the about section and the
// update check.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace korvane {

struct AppVersion {
  QString version;
  QString buildNumber;

  bool operator==(const AppVersion&) const = default;
};

class AppVersionReader {
 public:
  virtual ~AppVersionReader() = default;
  virtual QCoro::Task<AppVersion> read() = 0;
};

// The version this program was built as (the project's version and the build number given to
// the build).
class BuildAppVersionReader final : public AppVersionReader {
 public:
  QCoro::Task<AppVersion> read() override;
};

}  // namespace korvane
