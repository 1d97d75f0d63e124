// The bundled faces: registered with the application's font database at start, and fonts made
// from a family, a fractional pixel size and a weight, with the symbol and emoji fallbacks.
#pragma once

#include <QFont>
#include <QStringList>

#include "ui/theme/tokens.h"

namespace korvane::fonts {

// Registers the faces the first screen draws with (the landing page, the dashboard and the
// account pages: the shell's heading and text families and the icon face), so the window can
// show before the rest are read. Each face is registered once per process.
// Returns how many faces are registered now; a face that fails is logged under "fonts".
int loadStartupFonts();

// Registers every bundled face not registered yet (the program calls it after its first page
// is painted; a font made for a family not loaded yet calls it first). Returns how many faces
// are registered now.
int loadBundledFonts();

// The families the bundle provides.
QStringList bundledFamilies();

// `family` first, then Noto Color Emoji and Symbola for the glyphs it lacks (emoji in colour
// before Symbola's outlines of them).
QStringList withFallbacks(const QString& family);

// Sets a pixel size that may be fractional: whole sizes exactly, others through the point size
// at the screen's logical resolution (Qt keeps no fractional pixel size of its own).
void setPixelSizeF(QFont& font, double px);

// The font's size in pixels, fractional sizes included.
double pixelSizeF(const QFont& font);

// A font of `family` at `px` logical pixels (times `scale`) and CSS-style `weight`, with the
// fallbacks of withFallbacks().
QFont make(const QString& family, double px, int weight = 400, double scale = 1.0);

// A font for a text style, its size and letter spacing times `scale`.
QFont make(const tokens::TextStyle& style, double scale = 1.0);

}  // namespace korvane::fonts
