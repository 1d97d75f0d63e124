#include "services/desktop_scheme_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/regular_file.h"
#include "platform/deep_link_source.h"

namespace korvane {
namespace {

const QByteArray kDefaultGroup = QByteArrayLiteral("[Default Applications]");

QString schemeMimeType(const QString& scheme) {
  return QStringLiteral("x-scheme-handler/") + scheme;
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Both files are small; a larger one is not what it claims to be.
constexpr std::int64_t kMaxListBytes = 1024 * 1024;

// The file's bytes; empty when it does not exist. A file that exists but is not a regular file
// (a FIFO, a device, a link to one), is too large or cannot be read fails, so it is never
// replaced by our text alone and never holds the start.
QByteArray readBytes(const QString& path) {
  const RegularFileRead read = readRegularFile(path, {"a desktop file list", kMaxListBytes});
  if (read.status == RegularFileRead::Status::missing) return {};
  if (!read.ok()) fail(QStringLiteral("%1 is left as it is").arg(QFileInfo(path).fileName()));
  return read.bytes;
}

// Writes the bytes unless the file already holds them, replacing the file in one step.
void writeIfChanged(const QString& path, const QByteArray& bytes) {
  if (QFileInfo::exists(path) && readBytes(path) == bytes) return;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    fail(QStringLiteral("%1: cannot create the folder").arg(path));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
    fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
  }
}

// The characters a desktop-entry string value escapes.
constexpr std::pair<char, const char*> kStringEscapes[] = {
    {'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}};

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// The line as a reader of the list takes it: a byte order mark before the first line belongs to
// the file, not to that line.
QByteArray mimeAppsLine(const QByteArrayList& lines, qsizetype i) {
  const QByteArray& line = lines[i];
  return (i == 0 && line.startsWith(kUtf8Bom) ? line.mid(kUtf8Bom.size()) : line).trimmed();
}

bool isGroupHeader(const QByteArray& line) { return line.startsWith('['); }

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
    writeIfChanged(desktopFilePath(), desktopEntry(options_.executablePath()).toUtf8());
    const QString mimeApps = mimeAppsPath();
    writeIfChanged(mimeApps,
                   withDefaultApplication(readBytes(mimeApps), schemeMimeType(scheme).toUtf8(),
                                          QByteArray(kDesktopFileName)));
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

// Line by line as bytes: the rest of the file may be in any encoding, and it is written back
// exactly as it was read.
QByteArray DesktopSchemeRegistrar::withDefaultApplication(const QByteArray& mimeApps,
                                                          const QByteArray& key,
                                                          const QByteArray& value) {
  const QByteArray entry = key + '=' + value;
  QByteArrayList lines = mimeApps.split('\n');
  if (lines.last().isEmpty()) lines.removeLast();  // the final line break

  // Readers merge groups of one name, a later key winning: the key is set wherever it stands.
  QList<qsizetype> groups;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (mimeAppsLine(lines, i) == kDefaultGroup) groups.append(i);
  }
  if (groups.isEmpty()) {
    if (!lines.isEmpty() && !mimeAppsLine(lines, lines.size() - 1).isEmpty()) {
      lines.append(QByteArray());
    }
    lines.append(kDefaultGroup);
    lines.append(entry);
    return lines.join('\n') + '\n';
  }

  qsizetype insertAt = groups.first() + 1;  // after the first group's last non-empty line
  bool found = false;
  for (const qsizetype group : groups) {
    for (qsizetype i = group + 1; i < lines.size(); ++i) {
      const QByteArray line = mimeAppsLine(lines, i);
      if (isGroupHeader(line)) break;
      const qsizetype equals = line.indexOf('=');
      if (equals >= 0 && line.left(equals).trimmed() == key) {
        lines[i] = entry;
        found = true;
      }
      if (group == groups.first() && !line.isEmpty()) insertAt = i + 1;
    }
  }
  if (!found) lines.insert(insertAt, entry);
  return lines.join('\n') + '\n';
}

}  // namespace korvane
