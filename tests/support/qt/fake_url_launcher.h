// Records the links it is asked to open and answers as the real launcher would; opens nothing.
#pragma once

#include <QList>

#include "platform/url_launcher.h"

namespace korvane::testing {

class FakeUrlLauncher final : public UrlLauncher {
 public:
  bool result = true;     // what open() answers for a web link
  QList<QUrl> requested;  // every link asked for, refused ones included

  bool open(const QUrl& url) override {
    requested.append(url);
    return result && isWebLink(url);
  }
};

}  // namespace korvane::testing
