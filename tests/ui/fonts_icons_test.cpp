/*
 * Checks what the theme's font and icon requests resolve to: families, weights, fallbacks, sizes
 * and glyphs. Many checks go through QFontInfo or QRawFont to the face really chosen, because Qt
 * silently substitutes another font when a request cannot be met. The icon tests then tie code
 * points, names and glyphs together.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <map>

#ifdef KORVANE_TEST_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

TEST(Fonts, EveryBundledFamilyResolvesToItself) {
  // A lower bound: adding faces keeps this passing, while a result below 36 fails.
  EXPECT_GE(fonts::loadBundledFonts(), 36);
  for (const QString& family : fonts::bundledFamilies()) {
    QFont font(family);
    font.setPixelSize(14);
    // QFont accepts any family name; only QFontInfo tells which family was matched.
    EXPECT_EQ(QFontInfo(font).family(), family) << family.toStdString();
  }
}

TEST(Fonts, WeightsResolveToTheirOwnFaces) {
  // The lookup below uses at(), which throws for a missing key, so a weight added to the loop
  // needs an entry here.
  const std::map<int, QString> styleNames{
      {300, "Light"}, {400, "Regular"}, {600, "SemiBold"}, {700, "Bold"}, {800, "ExtraBold"}};
  for (const char* family : {tokens::kFamilyInterface, tokens::kFamilyShell, tokens::kFamilyHeading,
                             tokens::kFamilyNumbers}) {
    // Sora has no 500; every other weight the styles use must be its own face.
    for (int weight : {300, 400, 600, 700, 800}) {
      QFont font = fonts::make(family, 14, weight);
      const QFontInfo info(font);
      EXPECT_EQ(info.family(), family);
      EXPECT_EQ(info.weight(), weight) << family << " " << weight;
      // The face itself, not a synthesized one: its style name says the weight.
      const QString expected = styleNames.at(weight);
      // Spaces are dropped so that "Semi Bold" and "SemiBold" both match the table.
      EXPECT_EQ(info.styleName().remove(' '), expected) << family << " " << weight;
    }
  }
}

TEST(Fonts, FallbacksCoverTheSymbolAndEmojiThatTheFacesLack) {
  const QFont inter = fonts::make(tokens::kFamilyInterface, 14);
  EXPECT_EQ(inter.families(), (QStringList{"Inter", "Noto Color Emoji", "Symbola"}));
  auto has = [](const char* family, char32_t c) {
    // QRawFont stands for one physical face, so the answer does not include glyphs that a fallback
    // family would supply.
    return QRawFont::fromFont(QFont(family)).supportsCharacter(c);
  };
  // The negative checks show why the fallbacks are needed: if Inter gained these glyphs, they
  // would fail.
  EXPECT_FALSE(has("Inter", 0x29C9));  // ⧉
  EXPECT_TRUE(has("Symbola", 0x29C9));
  EXPECT_FALSE(has("Inter", 0x1F600));
  EXPECT_TRUE(has("Noto Color Emoji", 0x1F600));
}

TEST(Fonts, FractionalPixelSizesAreKept) {
  for (double px : {11.0, 13.75, 8.8, 20.0}) {
    QFont f;
    fonts::setPixelSizeF(f, px);
    EXPECT_NEAR(fonts::pixelSizeF(f), px, 1e-6) << px;
  }
  QFont whole;
  // A size within rounding noise of a whole number must end up as that integer pixel size.
  // QFont::pixelSize() returns -1 for a font sized in points.
  fonts::setPixelSizeF(whole, 11.0000000001);
  EXPECT_EQ(whole.pixelSize(), 11);
}

TEST(Fonts, TextStylesCarryWeightAndScaledLetterSpacing) {
  const QFont f = fonts::make(tokens::kDisplayLarge, 1.25);
  EXPECT_EQ(f.families().first(), "Sora");
  EXPECT_EQ(f.pixelSize(), 60);
  EXPECT_EQ(f.weight(), QFont::Bold);
  EXPECT_NEAR(f.letterSpacing(), -1.2, 1.0 / 64);  // Qt keeps 1/64 px
  EXPECT_EQ(f.letterSpacingType(), QFont::AbsoluteSpacing);
}

TEST(Icons, EveryOutlineCodePointHasAMaterialGlyph) {
  const QRawFont raw = QRawFont::fromFont(icons::font(24));
  ASSERT_TRUE(raw.isValid());
  EXPECT_EQ(raw.familyName(), tokens::kFamilyIcons);
  // An exact count, so adding or removing an outline icon means changing this number too.
  EXPECT_EQ(icons::outlineIcons().size(), 39u);
  for (const auto& icon : icons::outlineIcons()) {
    const char16_t glyph = icons::glyphFor(icon.codePoint);
    // Zero is the answer for an unmapped code point, so the test stops here instead of asking the
    // face about character 0.
    ASSERT_NE(glyph, 0) << std::hex << static_cast<unsigned>(icon.codePoint);
    EXPECT_TRUE(raw.supportsCharacter(QChar(glyph))) << icon.material;
  }
  for (const auto& icon : icons::materialIcons()) {
    EXPECT_TRUE(raw.supportsCharacter(QChar(icon.glyph))) << icon.name;
  }
}

// An installed copy of the icon face (such as the compressed one Debian installs beside it) must
// not stand in for the bundled one: no file on disk gives the icon family.
TEST(Icons, OnlyTheBundledFaceGivesTheIconFamily) {
#ifdef KORVANE_TEST_FONTCONFIG
  fonts::loadStartupFonts();
  EXPECT_EQ(QFontInfo(icons::font(24)).family(), tokens::kFamilyIcons);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(tokens::kFamilyIcons));
  // Asks fontconfig for nothing but the file path of each face whose family matches the pattern.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, objects);
  ASSERT_NE(found, nullptr);
  for (int i = 0; i < found->nfont; ++i) {
    FcChar8* file = nullptr;
    // The returned string belongs to the font set: it must not be freed and is valid only until
    // FcFontSetDestroy() below.
    if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    // A listed face fails the test only when its path exists on disk; a face registered under a
    // path that is no real file passes.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(reinterpret_cast<const char*>(file))))
        << "the icon family is given by " << file;
  }
  FcFontSetDestroy(found);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
#else
  GTEST_SKIP() << "no fontconfig to ask";
#endif
}

TEST(Icons, NamesAndCodePointsLookUp) {
  struct Case {
    const char* name;
    char16_t glyph;
  };
  for (const Case& c :
       {Case{"undo", 0xE166}, Case{"delete_outline", 0xE92E}, Case{"delete_sweep", 0xE16C},
        Case{"save", 0xE161}, Case{"save_as", 0xEB60}, Case{"folder_open", 0xE2C8},
        Case{"notifications_none", 0xE7F5}, Case{"close", 0xE5CD}}) {
    EXPECT_EQ(icons::glyphNamed(c.name), c.glyph) << c.name;
  }
  // Both routes must agree: the outline code point and the material name lead to the same glyph.
  EXPECT_EQ(icons::glyphFor(0xF35E), icons::glyphNamed("home"));
  EXPECT_EQ(icons::glyphFor(0xF19C), icons::glyphNamed("notifications_none"));
  // An unknown code point gives glyph 0 and empty text, not a placeholder character.
  EXPECT_EQ(icons::glyphFor(0xF000), 0);
  EXPECT_TRUE(icons::text(0xF000).isEmpty());
  EXPECT_EQ(icons::textNamed("save"), QString(QChar(0xE161)));
}

}  // namespace
}  // namespace korvane
