// Icon glyphs: every outline-icon code point the design names, and every Material icon name
// the screens use, mapped to a glyph of the bundled Material Icons face.
#pragma once

#include <QFont>
#include <QString>
#include <span>
#include <string_view>

namespace korvane::icons {

struct OutlineIcon {
  char32_t codePoint;    // the design's outline-icon code point, e.g. 0xF35E
  const char* material;  // the Material icon standing in for it
};

struct MaterialIcon {
  const char* name;  // e.g. "save_as"
  char16_t glyph;    // its code point in the Material Icons face
};

std::span<const OutlineIcon> outlineIcons();
std::span<const MaterialIcon> materialIcons();

// The Material glyph for an outline-icon code point, or for a Material name; 0 when unknown.
char16_t glyphFor(char32_t outlineCodePoint);
char16_t glyphNamed(std::string_view materialName);

// The glyph as text for a label or a painter; empty when unknown.
QString text(char32_t outlineCodePoint);
QString textNamed(std::string_view materialName);

// The Material Icons face at `px` logical pixels.
QFont font(double px);

}  // namespace korvane::icons
