#include "core/log.h"

#include <QDebug>
#include <QDir>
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

QString withoutHome(QString text, const QString& home) {
  if (home.size() <= 1) return text;  // "/" or nothing: no folder of the user's own
  for (const QString& form : {home, QDir::toNativeSeparators(home)}) {
    const QRegularExpression pattern(QRegularExpression::escape(form) +
                                     QStringLiteral("(?![\\w.-])"));
    text.replace(pattern, QStringLiteral("~"));
  }
  return text;
}

void logLine(const QString& tag, const QString& text) {
  // Masked here, not at the call sites: a server's error text or a file path can carry an
  // address or the user's name that no caller knows of.
  const QString line =
      QStringLiteral("[%1] %2").arg(tag, withMaskedEmails(withoutHome(text, QDir::homePath())));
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
