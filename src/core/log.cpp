#include "core/log.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace korvane {
namespace {

QMutex& sinkMutex() {
  static QMutex m;
  return m;
}

std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> s;
  return s;
}

}  // namespace

QString maskedEmail(const QString& address) {
  const qsizetype at = address.lastIndexOf(u'@');
  if (at < 1) return QStringLiteral("…");
  return address.left(1) + QStringLiteral("…") + address.mid(at);
}

QString withMaskedEmails(const QString& text) {
  // Loose on purpose: whatever looks like local-part@domain is masked, valid or not.
  static const QRegularExpression address(
      QStringLiteral("[\\w.!#$%&'*+/=?^`{|}~-]+@[\\w-]+(?:\\.[\\w-]+)+"),
      QRegularExpression::UseUnicodePropertiesOption);
  QString masked;
  qsizetype from = 0;
  for (auto it = address.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    masked += QStringView(text).mid(from, match.capturedStart() - from);
    masked += maskedEmail(match.captured());
    from = match.capturedEnd();
  }
  masked += QStringView(text).mid(from);
  return masked;
}

void logLine(const QString& tag, const QString& text) {
  const QString line = QStringLiteral("[%1] %2").arg(tag, text);
  QMutexLocker lock(&sinkMutex());
  if (sink()) {
    sink()(line);
  } else {
    qDebug().noquote() << line;
  }
}

LogCapture::LogCapture() {
  QMutexLocker lock(&sinkMutex());
  previous_ = sink();
  sink() = [this](const QString& line) { lines_.append(line); };
}

LogCapture::~LogCapture() {
  QMutexLocker lock(&sinkMutex());
  sink() = previous_;
}

bool LogCapture::contains(const QString& part) const {
  for (const auto& l : lines_) {
    if (l.contains(part)) return true;
  }
  return false;
}

}  // namespace korvane
