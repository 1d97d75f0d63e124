#include "core/temp_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace korvane {

namespace {

constexpr QLatin1StringView kTempSuffix(".tmp");
constexpr qsizetype kRandomPartLength = 6;  // QTemporaryFile's "XXXXXX"

// "<name>.tmp" (as older versions wrote) or "<name>.XXXXXX.tmp".
bool isTempOf(const QString& fileName, const QString& targetName) {
  if (!fileName.startsWith(targetName) || !fileName.endsWith(kTempSuffix)) return false;
  const qsizetype middle = fileName.size() - targetName.size() - kTempSuffix.size();
  return middle == 0 || (middle == kRandomPartLength + 1 && fileName[targetName.size()] == u'.');
}

void removeLeftOvers(const QFileInfo& target) {
  const QDir folder = target.absoluteDir();
  const QStringList candidates =
      folder.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::System | QDir::Hidden);
  for (const QString& name : candidates) {
    if (isTempOf(name, target.fileName())) QFile::remove(folder.filePath(name));
  }
}

}  // namespace

TempFileWrite writeTempBeside(const QString& target, const QByteArray& bytes) {
  const QFileInfo info(target);
  removeLeftOvers(info);
  QTemporaryFile file(target + QStringLiteral(".XXXXXX") + kTempSuffix);
  file.setAutoRemove(false);
  if (!file.open()) return {{}, QStringLiteral("Cannot create a temporary file for ") + target};
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  const QString path = file.fileName();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    const QString why = file.errorString();
    QFile::remove(path);
    return {{}, QStringLiteral("Cannot write (") + why + QStringLiteral(") ") + path};
  }
  return {path, {}};
}

}  // namespace korvane
