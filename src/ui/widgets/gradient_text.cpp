/*
 * Wraps and elides text to the widget's width and paints the result through an off-screen image.
 * layoutTextLines decides the line breaks for both measuring and drawing: lines() calls it with
 * the present width, heightForWidth with a proposed one, so the height asked for and the lines
 * drawn agree. No layout is kept between calls, so setText and a scale event need only ask for new
 * geometry and a repaint.
 */
#include "ui/widgets/gradient_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"

namespace korvane {

QStringList layoutTextLines(const QString& text, const QFont& font, double width,
                            std::optional<int> maxLines) {
  QStringList out;
  if (text.isEmpty()) return out;
  const QFontMetricsF fm(font);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The line holds no text until it has a width, so textStart and textLength are read only after
    // this.
    line.setLineWidth(std::max(0.0, width));
    const QString piece = text.mid(line.textStart(), line.textLength());
    const bool last = maxLines && int(out.size()) + 1 == *maxLines;
    const bool more = line.textStart() + line.textLength() < text.size();
    // With a limit of 2 and text for three lines, the second line takes everything from its start
    // onwards, elided. simplified() turns breaks and runs of spaces in that remainder into single
    // spaces, since it is drawn as one line.
    if (last && more) {
      // What is left of the text, cut to the width with an ellipsis.
      out << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    // The space a line was wrapped at would otherwise count in the width boxFor measures.
    out << (more ? piece.trimmed() : piece);
  }
  layout.endLayout();
  // A single word wider than the width is broken anywhere by the layout; with one line allowed
  // it is elided instead.
  if (maxLines == 1 && !out.isEmpty()) out[0] = fm.elidedText(text, Qt::ElideRight, width);
  return out;
}

GradientText::GradientText(QString text, tokens::TextStyle style, std::optional<int> maxLines,
                           std::optional<LinearGradientSpec> gradient, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      style_(style),
      maxLines_(maxLines),
      gradient_(gradient.value_or(brandGradient())) {
  setObjectName("gradient_text");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void GradientText::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

QFont GradientText::font_() const { return UiScale::font(this, style_); }

QStringList GradientText::lines() const {
  return layoutTextLines(text_, font_(), width(), maxLines_);
}

// The widest line gives the width, capped at the widget's: lines of 120 and 80 with a spacing of
// 20 in a widget 100 wide give 100 by 40.
QRectF GradientText::boxFor(const QStringList& lines) const {
  const QFontMetricsF fm(font_());
  double w = 0;
  for (const auto& line : lines) w = std::max(w, fm.horizontalAdvance(line));
  return {0, 0, std::min(w, double(width())), lines.size() * fm.lineSpacing()};
}

QRectF GradientText::textBox() const { return boxFor(lines()); }

QSize GradientText::sizeHint() const {
  const QFontMetricsF fm(font_());
  double w = 0;
  for (const auto& line : text_.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  // One line's height only; heightForWidth gives the height once the text wraps. Rounding up keeps
  // a fractional width from being cut short.
  return {int(std::ceil(w)), int(std::ceil(fm.lineSpacing()))};
}

QSize GradientText::minimumSizeHint() const {
  const QFontMetricsF fm(font_());
  return {int(std::ceil(fm.horizontalAdvance(QChar(0x2026)))), int(std::ceil(fm.lineSpacing()))};
}

int GradientText::heightForWidth(int width) const {
  const QFontMetricsF fm(font_());
  // Empty text yields no lines but still keeps the height of one.
  const auto n = std::max<qsizetype>(1, layoutTextLines(text_, font_(), width, maxLines_).size());
  return int(std::ceil(n * fm.lineSpacing()));
}

bool GradientText::event(QEvent* event) {
  if (isScaleEvent(event)) {
    updateGeometry();
    update();
  }
  return QWidget::event(event);
}

void GradientText::paintEvent(QPaintEvent*) {
  const QStringList shown = lines();
  if (shown.isEmpty()) return;
  const QFont font = font_();
  const QFontMetricsF fm(font);
  const double dpr = devicePixelRatioF();
  // Blending straight onto the widget would colour its background as well, so the glyphs get a
  // transparent layer of their own. It is sized in device pixels (100 by 20 at a ratio of 1.5
  // makes 150 by 30) and painted in logical ones.
  QImage layer((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::TextAntialiasing);
    lp.setFont(font);
    lp.setPen(Qt::white);
    for (int i = 0; i < shown.size(); ++i) {
      // drawText takes the baseline, hence the ascent: with an ascent of 15 and a spacing of 20,
      // the lines sit at 15, 35 and 55.
      lp.drawText(QPointF(0, i * fm.lineSpacing() + fm.ascent()), shown[i]);
    }
    lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The gradient spans the laid-out box; a glyph's overhang past it takes the end colours.
    lp.fillRect(QRectF(rect()), gradient_.over(boxFor(shown)));
  }
  QPainter p(this);
  p.drawImage(QPointF(0, 0), layer);
}

}  // namespace korvane
