/*
 * Independent helpers for the shell; the state kept between calls is the phone-layout switch,
 * which isMobile() reads, and the compiled patterns. relativeTime() tries a recent age before it
 * falls back to a date, preprocessSvg() inlines class rules by text matching rather than XML
 * parsing, and upperWords() goes through its text by code point.
 */
#include "ui/kit/shell_utils.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/recent_age.h"
#include "engine/clock.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

// This program is the desktop build; the phone layout exists for other systems.
constexpr bool kIsDesktop = true;
bool forcePhoneLayout = false;

}  // namespace

void setForcePhoneLayoutForTesting(bool force) { forcePhoneLayout = force; }

bool isMobile(const QWidget* context) {
  if (kIsDesktop && !forcePhoneLayout) return false;
  if (!context) return false;
  const QWidget* window = context->window();
  const double scale = UiScale::of(context);
  // The window's size is taken back to logical pixels: 900 × 700 at scale 1.25 is 720 × 560, which
  // passes as a phone.
  const double width = window->width() / scale;
  const double height = window->height() / scale;
  return std::min(width, height) < 600 || width <= 768;
}

QString relativeTime(UtcTime time, const Clock& clock, const std::optional<QLocale>& locale) {
  const UtcTime now = UtcTime::now(clock);
  if (auto recent = recentAgeText(now.micros() - time.micros(), QStringLiteral("Just now"))) {
    return *recent;
  }
  const QLocale loc = locale.value_or(QLocale(QLocale::English, QLocale::UnitedStates));
  // Both dates are taken in local time, so that the year is left out by the user's calendar and
  // not by UTC's.
  const QDate date = time.toDateTime().toLocalTime().date();
  const int thisYear = now.toDateTime().toLocalTime().date().year();
  return loc.toString(
      date, date.year() == thisYear ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy"));
}

QString preprocessSvg(const QString& svg) {
  using Properties = std::vector<std::pair<QString, QString>>;
  static const QRegularExpression kStyle(QStringLiteral("<style[^>]*>(.*?)</style>"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kRule(QStringLiteral("\\.([\\w-]+)\\s*\\{([^}]*)\\}"));
  static const QRegularExpression kFilter(QStringLiteral("<filter[^>]*>.*?</filter>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kClassAttr(QStringLiteral("\\bclass=\"([\\w\\s-]+)\""));
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));

  QHash<QString, Properties> classes;
  if (const auto style = kStyle.match(svg); style.hasMatch()) {
    auto rules = kRule.globalMatch(style.captured(1));
    while (rules.hasNext()) {
      const auto rule = rules.next();
      Properties props;
      for (const QString& part : rule.captured(2).split(';')) {
        const int colon = part.indexOf(':');
        // Drops pieces without a colon or with nothing before it, such as the empty one after the
        // last semicolon.
        if (colon < 1) continue;
        props.emplace_back(part.left(colon).trimmed(), part.mid(colon + 1).trimmed());
      }
      classes.insert(rule.captured(1), std::move(props));  // a later rule replaces
    }
  }

  QString out = svg;
  out.remove(kStyle);
  out.remove(kFilter);

  // Copies the text between class attributes and puts the classes' properties in each attribute's
  // place. With `.a{stroke-width:2px}`, `class="a"` becomes `stroke-width="2"`; a class without a
  // rule adds nothing, so an attribute naming only such classes disappears.
  QString result;
  qsizetype last = 0;
  auto attrs = kClassAttr.globalMatch(out);
  while (attrs.hasNext()) {
    const auto attr = attrs.next();
    result += QStringView(out).mid(last, attr.capturedStart() - last);
    QStringList plain;
    for (const QString& name : attr.captured(1).split(kSpace, Qt::SkipEmptyParts)) {
      for (const auto& [property, value] : classes.value(name)) {
        // The filter elements were removed above, so a reference to one would point at nothing.
        if (property == QLatin1String("filter")) continue;
        plain << QStringLiteral("%1=\"%2\"").arg(property, QString(value).remove("px"));
      }
    }
    result += plain.join(' ');
    last = attr.capturedEnd();
  }
  result += QStringView(out).mid(last);
  return result;
}

QString upperWords(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is read as one code point, because half of a pair does not tell the
    // character's script; an unpaired half goes through alone as one unit.
    const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                           ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                           : text.at(i).unicode();
    const qsizetype len = c > 0xFFFF ? 2 : 1;
    const QString piece = text.mid(i, len);
    out += QChar::script(c) == QChar::Script_Latin ? piece.toUpper() : piece;
    i += len;
  }
  return out;
}

}  // namespace korvane
