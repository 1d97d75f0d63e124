// Pieces the full-page screens share: their scrolling hero background, a plain-text label in a
// scaled text style and colour, and a glyph on a rounded tile of the primary gradient (the feature
// cards', the contact header's).
#pragma once

#include <QString>
#include <QWidget>

#include "ui/theme/tokens.h"

class QLabel;

namespace korvane {

// Fills `page` with a vertical scroll of `column` (named `scrollName`) over the hero gradient.
// A plain scroll area, not EdgeFadeScroll: Qt does not draw the graphics effects of widgets inside
// another widget's effect, and the buttons' shadows and the hero icon's glow are such effects.
void fillWithHeroScroll(QWidget* page, QWidget* column, const char* scrollName);

// A word-wrapped plain-text label on a transparent background.
QLabel* makePageLabel(const QString& text, tokens::TextStyle style, QRgb color, QWidget* parent);

class GlyphTile : public QWidget {
 public:
  // `size`, `radius` and `glyphPx` in logical pixels.
  GlyphTile(char32_t icon, double size, double radius, double glyphPx, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString glyph_;
  double radius_;
  double glyphPx_;
};

}  // namespace korvane
