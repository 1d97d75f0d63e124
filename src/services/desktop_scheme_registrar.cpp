#include "services/desktop_scheme_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/deep_link_source.h"

namespace korvane {
namespace {

const QString kDefaultGroup = QStringLiteral("[Default Applications]");

QString schemeMimeType(const QString& scheme) {
  return QStringLiteral("x-scheme-handler/") + scheme;
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// The file's text; empty when it does not exist. A file that exists but cannot be read fails,
// so its content is never replaced by ours alone.
QString readText(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
  return QString::fromUtf8(file.readAll());
}

// Writes the text unless the file already holds it, replacing the file in one step.
void writeIfChanged(const QString& path, const QString& text) {
  if (QFileInfo::exists(path) && readText(path) == text) return;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    fail(QStringLiteral("%1: cannot create the folder").arg(path));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
  }
}

// The characters a desktop-entry string value escapes.
constexpr std::pair<char, const char*> kStringEscapes[] = {
    {'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}};

bool isGroupHeader(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

}  // namespace

DesktopSchemeRegistrar::DesktopSchemeRegistrar(DesktopSchemeRegistrarOptions options)
    : options_(std::move(options)) {
  if (options_.dataHome.isEmpty()) {
    options_.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  }
  if (options_.configHome.isEmpty()) {
    options_.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  }
  if (!options_.executablePath) {
    options_.executablePath = [] { return QCoreApplication::applicationFilePath(); };
  }
}

QString DesktopSchemeRegistrar::desktopFilePath() const {
  return QDir(options_.dataHome).filePath(QStringLiteral("applications/") + kDesktopFileName);
}

QString DesktopSchemeRegistrar::mimeAppsPath() const {
  return QDir(options_.configHome).filePath(QStringLiteral("mimeapps.list"));
}

void DesktopSchemeRegistrar::registerSchemes() {
  for (const auto& scheme : DeepLinkSource::appSchemes()) registerScheme(scheme);
}

void DesktopSchemeRegistrar::registerScheme(const QString& scheme) {
  try {
    writeIfChanged(desktopFilePath(), desktopEntry(options_.executablePath()));
    const QString mimeApps = mimeAppsPath();
    writeIfChanged(mimeApps, withDefaultApplication(readText(mimeApps), schemeMimeType(scheme),
                                                    QString::fromLatin1(kDesktopFileName)));
  } catch (const std::exception& e) {
    logFailure(scheme, QString::fromUtf8(e.what()));
  }
}

QString DesktopSchemeRegistrar::desktopEntry(const QString& programPath) {
  QString mimeTypes;
  for (const auto& scheme : DeepLinkSource::appSchemes()) {
    mimeTypes += schemeMimeType(scheme) + QLatin1Char(';');
  }
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Korvane\n"
             "Exec=%1 %u\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=%2\n")
      .arg(quoteExecArgument(programPath), mimeTypes);
}

QString DesktopSchemeRegistrar::quoteExecArgument(const QString& argument) {
  // Inside double quotes, '"', '`', '$' and '\' take a backslash and '%' is doubled; the whole
  // value is then escaped as a desktop-entry string, which doubles every backslash again.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    } else if (c == QLatin1Char('%')) {
      quoted += QLatin1Char('%');
    }
    quoted += c;
  }
  quoted += QLatin1Char('"');

  QString value;
  for (const QChar c : quoted) {
    const auto escape = std::find_if(std::begin(kStringEscapes), std::end(kStringEscapes),
                                     [c](const auto& e) { return c == QLatin1Char(e.first); });
    value += escape == std::end(kStringEscapes) ? QString(c) : QLatin1String(escape->second);
  }
  return value;
}

QString DesktopSchemeRegistrar::withDefaultApplication(const QString& mimeApps, const QString& key,
                                                       const QString& value) {
  const QString entry = key + QLatin1Char('=') + value;
  QStringList lines = mimeApps.split(QLatin1Char('\n'));
  if (lines.last().isEmpty()) lines.removeLast();  // the final line break

  const auto group = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
    return line.trimmed() == kDefaultGroup;
  });
  if (group == lines.end()) {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
    lines.append(kDefaultGroup);
    lines.append(entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  }

  qsizetype insertAt = group - lines.begin() + 1;  // after the group's last non-empty line
  bool found = false;
  for (qsizetype i = insertAt; i < lines.size() && !isGroupHeader(lines[i]); ++i) {
    const QString& line = lines[i];
    if (line.section(QLatin1Char('='), 0, 0).trimmed() == key && line.contains(QLatin1Char('='))) {
      lines[i] = entry;
      found = true;
    }
    if (!line.trimmed().isEmpty()) insertAt = i + 1;
  }
  if (!found) lines.insert(insertAt, entry);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace korvane
