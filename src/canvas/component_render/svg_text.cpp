/*
 * Draws and measures single lines of text at fractional sizes. The text is laid out in a font of
 * fixed pixel size, its advance is scaled to the wanted size, the anchor turns that width into a
 * left edge, and the painter draws it scaled. A thread-local pointer names the innermost living
 * recorder, which gets each call before anything is painted. Recorders restore their predecessor,
 * so they must end in reverse order on their own thread.
 */
#include "canvas/component_render/svg_text.h"

#include <QFontMetricsF>

#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

thread_local SvgTextRecorder* activeRecorder = nullptr;

constexpr int kBasePx = 64;

}  // namespace

SvgTextFace svgTextFace(double size, int weight, bool mono) {
  QFont font;
  font.setFamilies(
      fonts::withFallbacks(mono ? tokens::kFamilyCanvasMonospace : tokens::kFamilyCanvasDefault));
  font.setPixelSize(kBasePx);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return {font, size / kBasePx};
}

double svgTextWidth(const SvgText& text, double size, int weight, bool mono) {
  const SvgTextFace face = svgTextFace(size, weight, mono);
  return QFontMetricsF(face.font).horizontalAdvance(text.value) * face.scale;
}

double svgTextLeft(double x, double width, TxtAnchor anchor) {
  switch (anchor) {
    case TxtAnchor::start:
      return x;
    case TxtAnchor::middle:
      return x - width / 2;
    case TxtAnchor::end:
      return x - width;
  }
  return x;
}

void drawSvgText(QPainter& p, const SvgText& text, double x, double y, double size,
                 render::Color color, TxtAnchor anchor, int weight, bool mono) {
  const SvgTextFace face = svgTextFace(size, weight, mono);
  const double width = QFontMetricsF(face.font).horizontalAdvance(text.value) * face.scale;
  const double left = svgTextLeft(x, width, anchor);
  if (activeRecorder) {
    activeRecorder->calls_.push_back(
        {text.value, x, y, size, color.value, anchor, weight, mono, left, width});
  }
  // Written as a negation so that NaN is refused along with zero and negative sizes; the call has
  // already been recorded.
  if (!(face.scale > 0)) return;
  p.save();
  // Moving before scaling keeps left and y in the caller's pixels.
  p.translate(left, y);
  p.scale(face.scale, face.scale);
  p.setFont(face.font);
  p.setPen(color.value);
  p.setBrush(Qt::NoBrush);
  p.drawText(QPointF(0, 0), text.value);  // QPainter places text by its baseline
  p.restore();
}

SvgTextRecorder::SvgTextRecorder() : previous_(activeRecorder) { activeRecorder = this; }

SvgTextRecorder::~SvgTextRecorder() { activeRecorder = previous_; }

QStringList SvgTextRecorder::texts() const {
  QStringList out;
  for (const auto& call : calls_) out << call.text;
  return out;
}

// The pointer refers into calls_, so a later recorded draw or clear() can invalidate it.
const SvgTextCall* SvgTextRecorder::find(const QString& text) const {
  for (const auto& call : calls_) {
    if (call.text == text) return &call;
  }
  return nullptr;
}

}  // namespace korvane
