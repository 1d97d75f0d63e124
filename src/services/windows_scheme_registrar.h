// The URL schemes in the current user's Windows registry (HKEY_CURRENT_USER\Software\Classes).
// The registry is reached through two replaceable functions, so the logic runs on a fake
// registry anywhere; the real reader and writer exist only in Windows builds.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "services/scheme_registrar.h"

namespace korvane {

class WindowsSchemeRegistrar final : public SchemeRegistrar {
 public:
  // A string value of a key under HKEY_CURRENT_USER; nullopt when the key or value is missing or
  // cannot be read.
  using Reader =
      std::function<std::optional<QString>(const QString& keyPath, const QString& valueName)>;
  // Sets a string value, creating the key; throws std::runtime_error with the reason on failure.
  using Writer =
      std::function<void(const QString& keyPath, const QString& valueName, const QString& text)>;

  // The one process-wide registrar.
  static WindowsSchemeRegistrar& instance();

  // The running program's full path, by default in native form.
  std::function<QString()> executablePath;
  Reader read;
  Writer write;

  void registerSchemes() override;

  // Puts back the default functions.
  void resetForTesting();

 private:
  WindowsSchemeRegistrar();

  void registerScheme(const QString& scheme);

#ifdef Q_OS_WIN
  static std::optional<QString> win32Read(const QString& keyPath, const QString& valueName);
  static void win32Write(const QString& keyPath, const QString& valueName, const QString& text);
#endif
};

}  // namespace korvane
