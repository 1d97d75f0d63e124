// Diagnostic lines "[tag] text" to the debug console; tests capture them through a sink.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korvane {

// Writes "[tag] text" to the installed sink (qDebug by default), every e-mail address in the text
// masked as withMaskedEmails() does and the home folder shown as "~" (withoutHome()).
void logLine(const QString& tag, const QString& text);

// An e-mail address as a log may show it: its first character and its domain, "a…@example.com";
// "…" alone for a text that is no address.
QString maskedEmail(const QString& address);
// The text with every e-mail address in it masked as maskedEmail() does.
QString withMaskedEmails(const QString& text);
// The text with the home folder (in either separator style) as "~": a log or report need not say
// who the user is by the path of a file. "/home/ada2" is not "/home/ada" followed by "2".
QString withoutHome(QString text, const QString& home);

// While alive, every log line goes to lines() instead of the console (the last one created wins).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return lines_; }
  bool contains(const QString& part) const;
  void clear() { lines_.clear(); }

 private:
  QStringList lines_;
  std::function<void(const QString&)> previous_;
};

}  // namespace korvane
