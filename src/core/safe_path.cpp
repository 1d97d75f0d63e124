#include "core/safe_path.h"

#include <array>

namespace korvane {

namespace {

constexpr std::array<QStringView, 4> kReservedDevices = {u"CON", u"PRN", u"AUX", u"NUL"};
constexpr std::array<QStringView, 2> kNumberedDevices = {u"COM", u"LPT"};

// Windows opens the device whatever the extension: only the part before the first dot counts,
// and blanks before that dot are dropped.
bool isReservedDeviceName(QStringView text) {
  QStringView base = text.left(text.indexOf(u'.'));
  while (base.endsWith(u' ')) base.chop(1);
  for (const QStringView device : kReservedDevices) {
    if (base.compare(device, Qt::CaseInsensitive) == 0) return true;
  }
  if (base.size() != 4 || base[3] < u'1' || base[3] > u'9') return false;
  for (const QStringView device : kNumberedDevices) {
    if (base.left(3).compare(device, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

bool isSafePathComponent(QStringView text) {
  if (text.isEmpty() || text.size() > kMaxPathComponentLength) return false;
  if (text.endsWith(u'.') || text.endsWith(u' ')) return false;  // also "." and ".."
  for (const QChar c : text) {
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f) {
      return false;
    }
  }
  return !isReservedDeviceName(text);
}

}  // namespace korvane
