/*
 * Builds the shared look of the full-page screens. The page's layout holds the gradient
 * background, which is handed the scroll area, which holds the column. Labels and tiles take their
 * sizes through UiScale.
 */
#include "screens/shared/page_pieces.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

void fillWithHeroScroll(QWidget* page, QWidget* column, const char* scrollName) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(scrollName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column takes the viewport's width, so its labels wrap there; with the horizontal bar off,
  // wider content would be cut.
  scroll->setWidgetResizable(true);
  // Its controls take the keyboard; a stop of its own would show no ring.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(column);
  // Must follow setWidget(), which turns the column's background fill on; either fill would hide
  // the gradient.
  scroll->viewport()->setAutoFillBackground(false);
  column->setAutoFillBackground(false);
  auto* background =
      new HeroGradientBackground(scroll, HeroGradientBackground::kDefaultOpacity, page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(background);
}

QLabel* makePageLabel(const QString& text, tokens::TextStyle style, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // The mask drops alpha and the padding keeps six digits: 0xFF0000FF becomes #0000ff.
  label->setStyleSheet(
      QString("color: #%1; background: transparent;").arg(color & 0xFFFFFF, 6, 16, QChar('0')));
  UiScale::bind(label, {.textStyle = style});
  return label;
}

GlyphTile::GlyphTile(char32_t icon, double size, double radius, double glyphPx, QWidget* parent)
    : QWidget(parent), glyph_(icons::text(icon)), radius_(radius), glyphPx_(glyphPx) {
  UiScale::bind(this, {.fixedSize = QSizeF(size, size)});
}

void GlyphTile::paintEvent(QPaintEvent*) {
  // Radius and glyph are scaled at each paint, while rect() already has the scaled size.
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(primaryGradient().over(QRectF(rect())));
  p.drawRoundedRect(QRectF(rect()), radius_ * s, radius_ * s);
  p.setPen(Qt::white);
  p.setFont(icons::font(glyphPx_ * s));
  p.drawText(rect(), Qt::AlignCenter, glyph_);
}

}  // namespace korvane
