// The URL schemes on Linux desktops: a desktop entry "korvane.desktop" that opens links with this
// program, and that entry as the default handler of each scheme in the user's mimeapps.list.
// Only the user's own XDG folders are written; no external command runs.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "services/scheme_registrar.h"

namespace korvane {

struct DesktopSchemeRegistrarOptions {
  QString dataHome;                         // empty: $XDG_DATA_HOME, else ~/.local/share
  QString configHome;                       // empty: $XDG_CONFIG_HOME, else ~/.config
  std::function<QString()> executablePath;  // empty: the running program's full path
};

class DesktopSchemeRegistrar final : public SchemeRegistrar {
 public:
  static constexpr const char* kDesktopFileName = "korvane.desktop";

  explicit DesktopSchemeRegistrar(DesktopSchemeRegistrarOptions options = {});

  QString desktopFilePath() const;
  QString mimeAppsPath() const;

  void registerSchemes() override;

  // The desktop entry that starts the program with a link.
  static QString desktopEntry(const QString& programPath);
  // One argument of an Exec line, quoted and escaped by the desktop-entry rules.
  static QString quoteExecArgument(const QString& argument);
  // mimeapps.list with the key in [Default Applications] set to the value: in every such group
  // that holds it, else added to the first one. Every other line stays as it was, byte for byte,
  // whatever its encoding (a byte order mark included).
  static QByteArray withDefaultApplication(const QByteArray& mimeApps, const QByteArray& key,
                                           const QByteArray& value);

 private:
  void registerScheme(const QString& scheme);

  DesktopSchemeRegistrarOptions options_;
};

}  // namespace korvane
