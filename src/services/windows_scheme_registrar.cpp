/*
 * Writes each app scheme under the current user's Software\Classes key, so that Windows starts
 * this executable with the link as argument. registerScheme compares the stored command and
 * friendly name with the wanted ones and writes only on a difference. Registry access goes through
 * the replaceable functions read and write, which the constructor sets by way of resetForTesting.
 */
#include "services/windows_scheme_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

#include "engine/errors.h"
#include "platform/deep_link_source.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <cwchar>
#include <string>
#endif

namespace korvane {
namespace {

const QString kProtocolName = QStringLiteral("URL:Korvane Protocol");
const QString kFriendlyTypeName = QStringLiteral("Korvane");
const QString kFriendlyTypeValue = QStringLiteral("FriendlyTypeName");
const QString kDefaultValue;  // the key's unnamed value

// Both arguments are filled in a single pass, so the inserted "%1" survives for Windows to replace
// with the link: C:\a.exe gives "C:\a.exe" "%1".
QString commandFor(const QString& executable) {
  return QStringLiteral("\"%1\" \"%2\"").arg(executable, QStringLiteral("%1"));
}

}  // namespace

WindowsSchemeRegistrar& WindowsSchemeRegistrar::instance() {
  static WindowsSchemeRegistrar registrar;
  return registrar;
}

WindowsSchemeRegistrar::WindowsSchemeRegistrar() { resetForTesting(); }

void WindowsSchemeRegistrar::resetForTesting() {
  // Looked up when a scheme is registered, not here, since the path needs a QCoreApplication to
  // exist.
  executablePath = [] { return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()); };
#ifdef Q_OS_WIN
  read = &win32Read;
  write = &win32Write;
#else
  read = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
  write = [](const QString&, const QString&, const QString&) {
    throw UnsupportedOperationError("There is no Windows registry on this system");
  };
#endif
}

void WindowsSchemeRegistrar::registerSchemes() {
  for (const auto& scheme : DeepLinkSource::appSchemes()) registerScheme(scheme);
}

void WindowsSchemeRegistrar::registerScheme(const QString& scheme) {
  const QString classKey = QStringLiteral("Software\\Classes\\") + scheme;
  const QString commandKey = classKey + QStringLiteral("\\shell\\open\\command");
  const QString command = commandFor(executablePath());

  // A missing value reads as nullopt, which equals no text, so it leads to a write; so does a
  // moved executable, whose path changes the command.
  if (read(commandKey, kDefaultValue) == command &&
      read(classKey, kFriendlyTypeValue) == kFriendlyTypeName) {
    return;  // current: nothing to write
  }
  try {
    write(classKey, kDefaultValue, kProtocolName);
    // Windows takes a class key for a URL scheme by the presence of this value, whatever its text.
    write(classKey, QStringLiteral("URL Protocol"), QString());
    write(classKey, kFriendlyTypeValue, kFriendlyTypeName);
    // Written last: if an earlier write fails on a first registration, the command is still
    // missing and the next run tries again.
    write(commandKey, kDefaultValue, command);
  } catch (const std::exception& e) {
    logFailure(scheme, QString::fromUtf8(e.what()));
  }
}

#ifdef Q_OS_WIN

std::optional<QString> WindowsSchemeRegistrar::win32Read(const QString& keyPath,
                                                         const QString& valueName) {
  HKEY key = nullptr;
  const std::wstring path = keyPath.toStdWString();
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring name = valueName.toStdWString();
  std::optional<QString> result;
  DWORD bytes = 0;
  if (RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ==
      ERROR_SUCCESS) {
    // The size counts the terminator: "Korvane" needs 16 bytes, so 9 characters are reserved, and
    // wcsnlen later cuts the text back to 7.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size) ==
        ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), text.size()));
      result = QString::fromStdWString(text);
    }
  }
  RegCloseKey(key);
  return result;
}

void WindowsSchemeRegistrar::win32Write(const QString& keyPath, const QString& valueName,
                                        const QString& text) {
  HKEY key = nullptr;
  const std::wstring path = keyPath.toStdWString();
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    throw std::runtime_error("RegCreateKeyExW failed with code " + std::to_string(status));
  }
  const std::wstring name = valueName.toStdWString();
  const std::wstring data = text.toStdWString();
  // REG_SZ data carries its terminator, so the size is one character more than the text.
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  // Closed before the status check, so the throw below cannot leak the handle.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    throw std::runtime_error("RegSetValueExW failed with code " + std::to_string(status));
  }
}

#endif

}  // namespace korvane
