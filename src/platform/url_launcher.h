// Opens web pages in the user's browser. Only http and https links are ever handed on: a link
// from a manifest or a document must not start a local program or open a local file.
#pragma once

#include <QUrl>

namespace korvane {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;

  // False when the link is refused or the system could not open it.
  virtual bool open(const QUrl& url) = 0;

  // A valid http or https link with a host.
  static bool isWebLink(const QUrl& url);
};

}  // namespace korvane
