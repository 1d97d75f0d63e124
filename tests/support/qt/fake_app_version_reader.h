// A version reader with a set answer, or a failure when `fail` is set.
#pragma once

#include <stdexcept>

#include "platform/app_version_reader.h"

namespace korvane::testing {

class FakeAppVersionReader final : public AppVersionReader {
 public:
  AppVersion version{QStringLiteral("1.0.0"), QStringLiteral("1")};
  bool fail = false;

  QCoro::Task<AppVersion> read() override {
    if (fail) throw std::runtime_error("FakeAppVersionReader: version unavailable");
    co_return AppVersion(version);  // a copy: co_return of a member would move it out
  }
};

}  // namespace korvane::testing
