/*
 * Turns fill and stroke descriptions into QPainter calls, and reads typed values out of a
 * component's props. The drawing helpers call Paint::apply first, so a colour picked by a renderer
 * travels through fill or stroke into the pen and brush just before its shape is drawn. Arcs and
 * dashed lines are built as paths and go through drawPath. On the reading side pnum rests on
 * pnumOrNull, which hands texts to parseWholeNumber, and both pnumOrNull and pStr look keys up
 * through one property helper. No state is kept between calls except what stays set on the
 * painter.
 */
#include "canvas/component_render/primitives.h"

#include <QPen>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "canvas/path_geometry.h"
#include "engine/number_text.h"

namespace korvane::render {

QColor withOpacity(Color argb, double opacity) {
  QColor c = argb.value;
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

// Pen and brush are both set in either branch, so nothing a previous shape left on the painter
// leaks into this one. The painter is not restored afterwards.
void Paint::apply(QPainter& painter) const {
  if (stroke) {
    QPen pen(color, width, Qt::SolidLine, cap, join);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
  }
}

Paint fill(Color color) { return Paint{color.value}; }

Paint stroke(Color color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  return Paint{color.value, true, width, cap, join};
}

void drawPath(QPainter& p, const QPainterPath& path, const Paint& paint) {
  paint.apply(p);
  p.drawPath(path);
}

void drawLine(QPainter& p, QPointF a, QPointF b, const Paint& paint) {
  // A line has no inside: only a stroke draws it.
  if (!paint.stroke) return;
  paint.apply(p);
  p.drawLine(a, b);
}

void drawCircle(QPainter& p, QPointF centre, double radius, const Paint& paint) {
  drawOval(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), paint);
}

void drawOval(QPainter& p, const QRectF& bounds, const Paint& paint) {
  paint.apply(p);
  p.drawEllipse(bounds);
}

void drawRect(QPainter& p, const QRectF& rect, const Paint& paint) {
  paint.apply(p);
  p.drawRect(rect);
}

void drawRRect(QPainter& p, const QRectF& rect, double radius, const Paint& paint) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  drawPath(p, path, paint);
}

// The outline is centred on the rectangle's edge, so half of sw falls outside it; it is drawn
// second so that the fill can't cover its inner half.
void rrect(QPainter& p, Color fillColor, double x, double y, double w, double h, double radius,
           std::optional<Color> strokeColor, double sw) {
  const QRectF rect(x, y, w, h);
  drawRRect(p, rect, radius, fill(fillColor));
  if (strokeColor) drawRRect(p, rect, radius, stroke(*strokeColor, sw));
}

void ellipse(QPainter& p, double cx, double cy, double rx, double ry, Color fillColor,
             std::optional<Color> strokeColor, double sw) {
  const QRectF bounds(cx - rx, cy - ry, 2 * rx, 2 * ry);
  drawOval(p, bounds, fill(fillColor));
  if (strokeColor) drawOval(p, bounds, stroke(*strokeColor, sw));
}

QPainterPath arcPath(double x0, double y0, double x1, double y1, double r) {
  QPainterPath path(QPointF(x0, y0));
  svgArcTo(path, QPointF(x1, y1), r, r, 0, false, true);
  return path;
}

void arc(QPainter& p, const Paint& paint, double x0, double y0, double x1, double y1, double r) {
  drawPath(p, arcPath(x0, y0, x1, y1, r), paint);
}

QPainterPath dlinePath(QPointF from, QPointF to, std::span<const double> pattern) {
  QPainterPath path;
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // Written as a negated test so that a NaN length is refused too, before it is used as a divisor.
  // An empty pattern gives an empty path, not a solid line.
  if (!(length > 0) || pattern.empty()) return path;
  for (const auto& [a, b] : dashIntervals(length, pattern)) {
    // a and b are distances along the line; dividing by length makes them fractions of d. On a
    // line of 10, a = 5 lands on the midpoint.
    path.moveTo(from + d * (a / length));
    path.lineTo(from + d * (b / length));
  }
  return path;
}

void dline(QPainter& p, QPointF from, QPointF to, const Paint& paint,
           std::span<const double> pattern) {
  drawPath(p, dlinePath(from, to, pattern), paint);
}

void dline(QPainter& p, QPointF from, QPointF to, const Paint& paint,
           std::initializer_list<double> pattern) {
  dline(p, from, to, paint, std::span<const double>(pattern.begin(), pattern.size()));
}

std::optional<double> parseWholeNumber(std::string_view text) {
  auto isSpace = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // from_chars accepts no leading "+", so it is dropped here. The second sign check keeps "+-5"
  // from being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars would read "inf" and "nan"; a number here starts with a digit or a point.
  const std::size_t first = text.front() == '-' ? 1 : 0;
  if (first >= text.size() ||
      !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12px" parses but stops early, so end falls short of the text's end; "1e999" fails through ec
  // as out of range.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// The pointer refers into c.props, so it holds only while the props are unchanged. A missing key
// and props that are no object look the same to callers.
const Json* property(const CompInstance& c, std::string_view key) {
  if (!c.props.is_object()) return nullptr;
  const auto it = c.props.find(key);
  return it == c.props.end() ? nullptr : &*it;
}

}  // namespace

std::optional<double> pnumOrNull(const CompInstance& c, std::string_view key) {
  const Json* v = property(c, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return parseWholeNumber(v->get_ref<const std::string&>());
  return std::nullopt;
}

double pnum(const CompInstance& c, std::string_view key, double fallback) {
  // A boolean's text ("true") is no number, so every other kind of value falls back too.
  return pnumOrNull(c, key).value_or(fallback);
}

std::string pStr(const CompInstance& c, std::string_view key, std::string_view fallback) {
  const Json* v = property(c, key);
  if (!v || v->is_null()) return std::string(fallback);
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return s.empty() ? std::string(fallback) : s;
  }
  if (v->is_number_float()) return doubleText(v->get<double>());
  return v->dump();  // integers as digits, booleans as true / false
}

std::string fmtNum(double x) {
  if (!std::isfinite(x)) return "--";
  return jsNum(x);
}

}  // namespace korvane::render
