// The URL launcher over QDesktopServices; anything but a web link is refused and logged.
#pragma once

#include "platform/url_launcher.h"

namespace korvane {

class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override;
};

}  // namespace korvane
