// One line of text placed like an SVG text element: alphabetic baseline at y, anchored at x by
// its start, middle or end. Sizes are fractional pixels and draw exactly on any paint device.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/component_render/primitives.h"

namespace korvane {

enum class TxtAnchor { start, middle, end };

// A text argument from a QString, a literal or UTF-8 standard text.
struct SvgText {
  QString value;
  SvgText(const QString& s) : value(s) {}                              // NOLINT
  SvgText(const char* s) : value(QString::fromUtf8(s)) {}              // NOLINT
  SvgText(const std::string& s) : value(QString::fromStdString(s)) {}  // NOLINT
  SvgText(std::string_view s)                                          // NOLINT
      : value(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))) {}
};

void drawSvgText(QPainter& p, const SvgText& text, double x, double y, double size,
                 render::Color color, TxtAnchor anchor = TxtAnchor::start, int weight = 400,
                 bool mono = false);

// Qt rounds every font size to whole pixels, so a text is laid out in its face at a base size
// and drawn scaled by size / base: fractional sizes come out exact on any paint device.
struct SvgTextFace {
  QFont font;    // the canvas's default or monospace family at the base pixel size, unhinted
  double scale;  // size / base
};
SvgTextFace svgTextFace(double size, int weight = 400, bool mono = false);
// The laid-out width of the text as drawSvgText draws it.
double svgTextWidth(const SvgText& text, double size, int weight = 400, bool mono = false);
// The left edge of a text `width` wide anchored at x.
double svgTextLeft(double x, double width, TxtAnchor anchor);

// Test-only: while a recorder lives, every drawSvgText call on this thread is recorded (and
// still drawn), so tests can assert texts rather than glyphs. Recorders nest.
struct SvgTextCall {
  QString text;
  double x = 0;
  double y = 0;  // the baseline
  double size = 0;
  QColor color;
  TxtAnchor anchor = TxtAnchor::start;
  int weight = 400;
  bool mono = false;
  double left = 0;  // where the laid-out line starts
  double width = 0;
};

class SvgTextRecorder {
 public:
  SvgTextRecorder();
  ~SvgTextRecorder();
  SvgTextRecorder(const SvgTextRecorder&) = delete;
  SvgTextRecorder& operator=(const SvgTextRecorder&) = delete;

  const std::vector<SvgTextCall>& calls() const { return calls_; }
  // The recorded texts in drawing order.
  QStringList texts() const;
  // The first call that drew `text`, or null.
  const SvgTextCall* find(const QString& text) const;
  void clear() { calls_.clear(); }

 private:
  friend void drawSvgText(QPainter&, const SvgText&, double, double, double, render::Color,
                          TxtAnchor, int, bool);
  std::vector<SvgTextCall> calls_;
  SvgTextRecorder* previous_;
};

}  // namespace korvane
