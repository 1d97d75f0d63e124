#include "core/safe_path.h"

#include <QString>
#include <QUuid>
#include <array>

namespace korvane {

namespace {

constexpr std::array<QStringView, 7> kReservedDevices = {u"CON",    u"PRN",     u"AUX",   u"NUL",
                                                         u"CONIN$", u"CONOUT$", u"CLOCK$"};
constexpr std::array<QStringView, 2> kNumberedDevices = {u"COM", u"LPT"};
constexpr QStringView kRefusedByWindows = u"/\\:<>\"|?*";

// Windows takes the superscript digits for device numbers too ("COM¹"), and some versions 0.
bool isDeviceNumber(QChar c) {
  return (c >= u'0' && c <= u'9') || c == u'\u00b9' || c == u'\u00b2' || c == u'\u00b3';
}

// Windows opens the device whatever the extension: only the part before the first dot counts,
// and blanks before that dot are dropped.
bool isReservedDeviceName(QStringView text) {
  QStringView base = text.left(text.indexOf(u'.'));
  while (base.endsWith(u' ')) base.chop(1);
  for (const QStringView device : kReservedDevices) {
    if (base.compare(device, Qt::CaseInsensitive) == 0) return true;
  }
  if (base.size() != 4 || !isDeviceNumber(base[3])) return false;
  for (const QStringView device : kNumberedDevices) {
    if (base.left(3).compare(device, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

bool isSafePathComponent(QStringView text) {
  if (text.isEmpty() || text.size() > kMaxPathComponentBytes) return false;  // no UTF-8 needed
  if (text.endsWith(u'.') || text.endsWith(u' ')) return false;              // also "." and ".."
  for (const QChar c : text) {
    if (kRefusedByWindows.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  if (text.toUtf8().size() > kMaxPathComponentBytes) return false;
  return !isReservedDeviceName(text);
}

bool isRecordId(QStringView text) {
  for (const QChar c : text) {
    const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    if (!allowed) return false;
  }
  return isSafePathComponent(text);
}

namespace {
// Under this namespace an id of another form names the same new id on every device.
const QUuid kReIdNamespace(QStringLiteral("{6d1f3c2a-4b7e-5c19-9a0d-2f8e7b3c4d51}"));
}  // namespace

std::optional<QString> derivedProjectId(const QString& projectId) {
  if (projectId.isEmpty() || isRecordId(projectId)) return std::nullopt;
  const QUuid uuid = QUuid::fromString(projectId);
  const QString lower = uuid.toString(QUuid::WithoutBraces);
  if (!uuid.isNull() && projectId.compare(lower, Qt::CaseInsensitive) == 0) return lower;
  return QUuid::createUuidV5(kReIdNamespace, projectId).toString(QUuid::WithoutBraces);
}

}  // namespace korvane
