#include "ui/theme/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/log.h"

// The big resource of the bundled faces lives in a static library: referencing its initializer
// keeps the linker from dropping it.
static void initFontResources() { Q_INIT_RESOURCE(korvane_fonts); }

namespace korvane::fonts {

namespace {

double logicalDpi() {
  if (auto* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
  return 96.0;
}

int registerAll() {
  initFontResources();
  int count = 0;
  const auto files = QDir(":/fonts").entryList(QDir::Files, QDir::Name);
  for (const auto& file : files) {
    if (QFontDatabase::addApplicationFont(":/fonts/" + file) >= 0) {
      ++count;
    } else {
      logLine("fonts", "could not register " + file);
    }
  }
  return count;
}

}  // namespace

int loadBundledFonts() {
  static const int count = registerAll();
  return count;
}

QStringList bundledFamilies() {
  return {tokens::kFamilyInterface,       tokens::kFamilyNumbers, tokens::kFamilyHeading,
          tokens::kFamilyShell,           tokens::kFamilyIcons,   tokens::kFamilyCanvasDefault,
          tokens::kFamilyCanvasMonospace, tokens::kFamilySymbols, tokens::kFamilyEmoji};
}

QStringList withFallbacks(const QString& family) {
  return {family, tokens::kFamilySymbols, tokens::kFamilyEmoji};
}

void setPixelSizeF(QFont& font, double px) {
  const double whole = std::round(px);
  if (std::abs(px - whole) < 1e-6 && whole >= 1) {
    font.setPixelSize(static_cast<int>(whole));
  } else {
    font.setPointSizeF(px * 72.0 / logicalDpi());
  }
}

double pixelSizeF(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * logicalDpi() / 72.0;
}

QFont make(const QString& family, double px, int weight, double scale) {
  QFont font;
  font.setFamilies(withFallbacks(family));
  setPixelSizeF(font, px * scale);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont make(const tokens::TextStyle& style, double scale) {
  QFont font = make(style.family, style.size, style.weight, scale);
  if (style.letterSpacing != 0) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * scale);
  }
  return font;
}

}  // namespace korvane::fonts
