#include "core/log.h"

#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <string_view>
#include <utility>
#include <vector>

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

// The code point that starts at pos, and how many code units it takes.
std::pair<char32_t, qsizetype> logCodePointAt(QStringView text, qsizetype pos) {
  if (text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
    return {QChar::surrogateToUcs4(text[pos], text[pos + 1]), 2};
  }
  return {text[pos].unicode(), 1};
}

// The first character as a reader sees it: a letter beyond the basic plane is two code units.
QString firstCharacterOf(QStringView text) {
  return text.isEmpty() ? QString() : text.left(logCodePointAt(text, 0).second).toString();
}

}  // namespace

QString maskedEmail(const QString& address) {
  const qsizetype at = address.lastIndexOf(u'@');
  if (at < 1) return QStringLiteral("…");
  return firstCharacterOf(address) + QStringLiteral("…") + address.mid(at);
}

namespace {

// An at sign in a text: "@", or "%40" as a URL encodes it.
struct LogAtSign {
  qsizetype begin;
  qsizetype end;
};

std::vector<LogAtSign> atSignsIn(QStringView text) {
  std::vector<LogAtSign> found;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'@') {
      found.push_back({i, i + 1});
    } else if (text[i] == u'%' && text.mid(i + 1, 2) == QStringView(u"40")) {
      found.push_back({i, i + 3});
      i += 2;
    }
  }
  return found;
}

// The code point that ends just before pos, and how many code units it takes.
std::pair<char32_t, qsizetype> logCodePointBefore(QStringView text, qsizetype pos) {
  const QChar low = text[pos - 1];
  if (low.isLowSurrogate() && pos >= 2 && text[pos - 2].isHighSurrogate()) {
    return {QChar::surrogateToUcs4(text[pos - 2], low), 2};
  }
  return {low.unicode(), 1};
}

// Loose on purpose: whatever may stand in a local part, valid or not, and accents that come as a
// letter followed by a combining mark.
bool isLocalPartCharacter(char32_t c) {
  if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) return true;
  static constexpr std::u16string_view kSymbols = u"._!#$%&'*+/=?^`{|}~-";
  return c < 0x80 && kSymbols.find(char16_t(c)) != std::u16string_view::npos;
}

bool isDomainCharacter(char32_t c) {
  return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == u'.' || c == u'-';
}

// The opening quote of a quoted local part whose closing quote is at close, on the same line and
// not before from; -1 when there is none. A quote after an odd run of backslashes is escaped.
qsizetype openingQuoteOf(QStringView text, qsizetype close, qsizetype from) {
  for (qsizetype i = close - 1; i >= from && text[i] != u'\n'; --i) {
    if (text[i] != u'"') continue;
    qsizetype slashes = 0;
    while (i - slashes - 1 >= from && text[i - slashes - 1] == u'\\') ++slashes;
    if (slashes % 2 == 0) return i;
  }
  return -1;
}

// Where the local part before the at sign starts, scanning no further back than from.
qsizetype localPartStart(QStringView text, qsizetype at, qsizetype from) {
  qsizetype start = at;
  if (start > from && text[start - 1] == u'"') {
    // "ada lovelace"@example.com; a quote without its partner is taken as part of the name.
    const qsizetype open = openingQuoteOf(text, start - 1, from);
    start = open >= 0 ? open : start - 1;
  }
  while (start > from) {
    const auto [c, width] = logCodePointBefore(text, start);
    if (!isLocalPartCharacter(c)) break;
    start -= width;
  }
  return start;
}

// The run between two at signs that touch ("ada@example.com.bob@example.org") is the first
// address's domain, then the second's local part. Domains hold no "_" or "+", so the local part
// starts at the first such character; else after the last "." or "-" that has a name after it.
// A run that ends in a quote closes a quoted local part with an at sign inside ("ada@home"@…):
// all of it is the local part. Doubtful cases give the local part more, which only hides more.
qsizetype joinedLocalPartStart(QStringView run) {
  if (run.endsWith(u'"')) return 0;
  for (qsizetype i = 0; i < run.size();) {
    const auto [c, width] = logCodePointAt(run, i);
    if (!isDomainCharacter(c)) return i;
    i += width;
  }
  for (qsizetype i = run.size() - 2; i >= 0; --i) {
    if (run[i] == u'.' || run[i] == u'-') return i + 1;
  }
  return 0;
}

}  // namespace

QString withMaskedEmails(const QString& text) {
  // Every at sign with a local part before it is masked, whatever follows it: a domain without a
  // dot ("ada@localhost") is still an address, and the log has no use for what looks like one.
  const QStringView view(text);
  QString masked;
  qsizetype copied = 0;
  qsizetype previousEnd = 0;
  bool afterAtSign = false;
  for (const LogAtSign& at : atSignsIn(view)) {
    qsizetype start = localPartStart(view, at.begin, previousEnd);
    if (afterAtSign && start == previousEnd && start < at.begin) {
      start += joinedLocalPartStart(view.mid(start, at.begin - start));
    }
    if (start < at.begin) {
      masked += view.mid(copied, start - copied);
      masked += firstCharacterOf(view.mid(start, at.begin - start)) + QStringLiteral("…");
      copied = at.begin;
    }
    previousEnd = at.end;
    afterAtSign = true;
  }
  masked += view.mid(copied);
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
