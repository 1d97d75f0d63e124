#include "screens/calculators/calc_theme.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ui/theme/tokens.h"

namespace korvane {

QString calcText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor toneColor(CalcTone tone) {
  switch (tone) {
    case CalcTone::ok:
      return tokens::color(tokens::kOkGreen);
    case CalcTone::warn:
      return tokens::color(tokens::kWarnAmber);
    case CalcTone::none:
    case CalcTone::error:
      break;
  }
  return tokens::color(tokens::kErrorRed);
}

QString labelColorStyle(QRgb rgb) {
  return "color: " + QColor::fromRgb(rgb).name(QColor::HexRgb) + "; background: transparent;";
}

void paintOutlinedBox(QPainter& painter, const QRectF& rect, double radius, double stroke,
                      const QColor& outline, const QBrush& fill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(stroke > 0 ? QPen(outline, stroke) : QPen(Qt::NoPen));
  painter.setBrush(fill);
  const double half = stroke / 2;
  const double r = std::max(0.0, radius - half);
  painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), r, r);
  painter.restore();
}

QColor hexToColor(std::string_view text) {
  QString hex = calcText(text);
  const qsizetype hash = hex.indexOf('#');
  if (hash >= 0) hex.remove(hash, 1);
  hex.prepend("FF");
  bool ok = false;
  const uint argb = hex.toUInt(&ok, 16);
  if (!ok || hex.size() != 8) return {};
  return QColor::fromRgba(argb);
}

namespace {

QString cssColor(QRgb rgb) { return QColor::fromRgb(rgb).name(QColor::HexRgb).toUpper(); }

// Font family, weight and colour of a role; empty parts are inherited from the paragraph.
QString roleCss(SpanRole role) {
  using namespace tokens;
  const QString inter = QString("font-family:'%1';").arg(kFamilyInterface);
  const QString mono = QString("font-family:'%1';").arg(kFamilyNumbers);
  const QString accent = "font-weight:700;color:" + cssColor(kBrandBlue) + ";";
  switch (role) {
    case SpanRole::plain:
    case SpanRole::hint:
      return {};
    case SpanRole::greek:
      return inter;
    case SpanRole::bold:
      return mono + accent;
    case SpanRole::boldGreek:
      return inter + accent;
    case SpanRole::hintBold:
      return inter + "font-weight:700;";
    case SpanRole::citeLead:
      return inter + "font-weight:600;color:" + cssColor(kInkSecondary) + ";";
  }
  return {};
}

}  // namespace

namespace {

// A word joiner after each slash between letters or digits: a line may break after "/", which
// would split a unit such as "A/mm²" across two lines.
QString gluedSlashes(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    out += text.at(i);
    if (text.at(i) == u'/' && i > 0 && i + 1 < text.size() && text.at(i - 1).isLetterOrNumber() &&
        text.at(i + 1).isLetterOrNumber())
      out += QChar(0x2060);
  }
  return out;
}

// A no-break space for the space between a figure and the unit after it ("769 mm²", "22.7 A",
// "85 %"), so a wrapping line never leaves the number at its end and the unit on the next.
// Keeps the length: the spans of a line are glued as one text and cut apart again.
QString gluedUnitSpaces(QString text) {
  for (qsizetype i = 1; i + 1 < text.size(); ++i) {
    if (text.at(i) != u' ' || !text.at(i - 1).isDigit()) continue;
    const QChar next = text.at(i + 1);
    if (next.isLetter() || next == u'%' || next == u'°') text[i] = QChar(0x00A0);
  }
  return text;
}

}  // namespace

QString keptTogether(const QString& text) { return gluedSlashes(gluedUnitSpaces(text)); }

QString spansToStyledText(const SpanList& spans) {
  QString whole;
  for (const Span& span : spans) whole += calcText(span.text);
  whole = gluedUnitSpaces(whole);
  QString html;
  qsizetype at = 0;
  for (const Span& span : spans) {
    const qsizetype length = calcText(span.text).size();
    const QString text = gluedSlashes(whole.mid(at, length)).toHtmlEscaped();
    at += length;
    const QString css = roleCss(span.role);
    html += css.isEmpty() ? text : QString("<span style=\"%1\">%2</span>").arg(css, text);
  }
  return html;
}

namespace {

// The inset rounded rectangle's contour as straight edges and quarter arcs, clockwise from the
// top edge's left end.
struct Outline {
  QRectF rect;
  double radius;

  double edgeW() const { return rect.width() - 2 * radius; }
  double edgeH() const { return rect.height() - 2 * radius; }
  double arc() const { return std::numbers::pi * radius / 2; }
  double length() const { return 2 * edgeW() + 2 * edgeH() + 4 * arc(); }

  // The point `s` along the contour.
  QPointF at(double s) const {
    const double r = radius;
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    struct Piece {
      double length;
      QPointF from;   // a line's start, or an arc's centre
      QPointF dir;    // a line's direction
      double angle0;  // an arc's start angle (radians, y down)
      bool isArc;
    };
    const double q = std::numbers::pi / 2;
    const std::array<Piece, 8> pieces{{
        {edgeW(), {l + r, t}, {1, 0}, 0, false},
        {arc(), {rt - r, t + r}, {}, -q, true},
        {edgeH(), {rt, t + r}, {0, 1}, 0, false},
        {arc(), {rt - r, b - r}, {}, 0, true},
        {edgeW(), {rt - r, b}, {-1, 0}, 0, false},
        {arc(), {l + r, b - r}, {}, q, true},
        {edgeH(), {l, b - r}, {0, -1}, 0, false},
        {arc(), {l + r, t + r}, {}, 2 * q, true},
    }};
    for (const Piece& p : pieces) {
      if (s <= p.length || &p == &pieces.back()) {
        s = std::min(s, p.length);
        if (!p.isArc) return p.from + p.dir * s;
        const double a = p.angle0 + (r > 0 ? s / r : 0);
        return p.from + QPointF(std::cos(a) * r, std::sin(a) * r);
      }
      s -= p.length;
    }
    return rect.topLeft();
  }
};

Outline outlineFor(QSizeF size) {
  const double inset = DashedBorderPainter::kInset;
  const QRectF rect(inset, inset, std::max(0.0, size.width() - 2 * inset),
                    std::max(0.0, size.height() - 2 * inset));
  double radius =
      std::clamp(DashedBorderPainter::kRadius - inset, 0.0, DashedBorderPainter::kRadius);
  // A corner can take at most half of the shorter side.
  radius = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  return {rect, radius};
}

}  // namespace

double DashedBorderPainter::outlineLength(QSizeF size) { return outlineFor(size).length(); }

QList<QPainterPath> DashedBorderPainter::dashes(QSizeF size) {
  const Outline outline = outlineFor(size);
  const double length = outline.length();
  QList<QPainterPath> out;
  constexpr double kStep = 0.5;  // fine enough that the arcs look round at any zoom
  for (double d = 0; d < length; d += kDash + kGap) {
    const double end = std::min(d + kDash, length);
    QPainterPath dash(outline.at(d));
    for (double s = d + kStep; s < end; s += kStep) dash.lineTo(outline.at(s));
    dash.lineTo(outline.at(end));
    out.push_back(dash);
  }
  return out;
}

void DashedBorderPainter::paint(QPainter& painter, QSizeF logicalSize) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, kStrokeWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const QPainterPath& dash : dashes(logicalSize)) painter.drawPath(dash);
  painter.restore();
}

}  // namespace korvane
