// The design tokens: every colour and text style the workspace, the canvas and the shell draw
// with. Colours are ARGB; a colour at an opacity keeps its RGB and scales its alpha.
#pragma once

#include <QColor>
#include <QRgb>

namespace korvane::tokens {

// A colour at an opacity: red, green and blue unchanged, alpha multiplied.
inline QColor withOpacity(QRgb argb, double opacity) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}
inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }

// Canvas states.
inline constexpr QRgb kSelection = 0xFF1348D0;
inline constexpr QRgb kErrorBorder = 0xFFEF4444;
inline constexpr QRgb kPoweredLoad = 0xFFF59E0B;
inline constexpr QRgb kLive = 0xFF22C55E;
inline constexpr QRgb kDeadWire = 0xFFE2E8F0;

// Renderer surfaces: the slate scale (light to dark) and the grey scale of dark housings.
inline constexpr QRgb kSlate50 = 0xFFF8FAFC;
inline constexpr QRgb kSlate100 = 0xFFF1F5F9;
inline constexpr QRgb kSlate200 = 0xFFE2E8F0;
inline constexpr QRgb kSlate300 = 0xFFCBD5E1;
inline constexpr QRgb kSlate400 = 0xFF94A3B8;
inline constexpr QRgb kSlate500 = 0xFF64748B;
inline constexpr QRgb kSlate600 = 0xFF475569;
inline constexpr QRgb kSlate700 = 0xFF334155;
inline constexpr QRgb kSlate800 = 0xFF1E293B;
inline constexpr QRgb kSlate900 = 0xFF0F172A;
inline constexpr QRgb kGrey50 = 0xFFF9FAFB;
inline constexpr QRgb kGrey100 = 0xFFF3F4F6;
inline constexpr QRgb kGrey200 = 0xFFE5E7EB;
inline constexpr QRgb kGrey300 = 0xFFD1D5DB;
inline constexpr QRgb kGrey400 = 0xFF9CA3AF;
inline constexpr QRgb kGrey500 = 0xFF6B7280;
inline constexpr QRgb kGrey600 = 0xFF4B5563;
inline constexpr QRgb kGrey700 = 0xFF374151;
inline constexpr QRgb kGrey800 = 0xFF1F2937;
inline constexpr QRgb kGrey900 = 0xFF111827;

// Phase legends.
inline constexpr QRgb kPhaseL1 = 0xFFDC2626;
inline constexpr QRgb kPhaseL2 = 0xFFCA8A04;
inline constexpr QRgb kPhaseL3 = 0xFF1D4ED8;
inline constexpr QRgb kPhaseN = 0xFF111827;
inline constexpr QRgb kPhasePE = 0xFF16A34A;

// Workspace views.
inline constexpr QRgb kAccent = 0xFF1348D0;
inline constexpr QRgb kBodyText = 0xFF1E293B;
inline constexpr QRgb kMutedText = 0xFF94A3B8;
inline constexpr QRgb kMutedTextStrong = 0xFF64748B;
inline constexpr QRgb kRule = 0xFFE0E3E8;
inline constexpr QRgb kFieldFill = 0xFFF8F9FA;
inline constexpr QRgb kDanger = 0xFFDC2626;
inline constexpr QRgb kDangerFill = 0xFFFEF2F2;

// Workspace status colours.
inline constexpr QRgb kStatusGreen = 0xFF22C55E;
inline constexpr QRgb kStatusAmber = 0xFFF59E0B;
inline constexpr QRgb kStatusRed = 0xFFEF4444;
inline constexpr QRgb kStatusGrey = 0xFF94A3B8;

// The shell's palette.
inline constexpr QRgb kInk = 0xFF071123;           // dark text
inline constexpr QRgb kInkSecondary = 0xFF596475;  // secondary text
inline constexpr QRgb kLine = 0xFFDFE5ED;
inline constexpr QRgb kBrandBlue = 0xFF063AD7;
inline constexpr QRgb kSkyBlue = 0xFF0F92F7;  // the primary gradient: sky (top left) to brand
inline constexpr QRgb kErrorRed = 0xFFEA2126;
inline constexpr QRgb kDangerRed = 0xFFDC2626;

// Application theme.
inline constexpr QRgb kScaffold = 0xFFF0F2F5;
inline constexpr QRgb kPrimary = 0xFF1348D0;
inline constexpr QRgb kOnPrimary = 0xFFFFFFFF;
inline constexpr QRgb kSecondary = 0xFF03DAC6;
inline constexpr QRgb kOnSecondary = 0xFF000000;
inline constexpr QRgb kError = 0xFFB00020;
inline constexpr QRgb kOnError = 0xFFFFFFFF;
inline constexpr QRgb kSurface = 0xFFFFFFFF;
inline constexpr QRgb kOnSurface = 0xFF000000;
inline constexpr QRgb kDialogBackground = 0xFFFFFFFF;
inline constexpr QRgb kDialogText = 0xFF1E293B;

// Modal barrier: dark slate at 55 % opacity.
inline constexpr QRgb kModalBarrier = 0x8C0F172A;

// Font families by role.
inline constexpr char kFamilyHeading[] = "Sora";
inline constexpr char kFamilyShell[] = "Manrope";
inline constexpr char kFamilyInterface[] = "Inter";  // workspace bars, calculator text
inline constexpr char kFamilyNumbers[] = "JetBrains Mono";
// The bundled icon face, registered under a family of its own (as long as its packaged
// "Material Icons") so that no installed copy stands in for it.
inline constexpr char kFamilyIcons[] = "Korvane Glyphs";
// The canvas's "default family" and "monospace", the same on every system.
inline constexpr char kFamilyCanvasDefault[] = "DejaVu Sans";
inline constexpr char kFamilyCanvasMonospace[] = "DejaVu Sans Mono";
// Fallbacks that widget text reaches for glyphs its own family lacks (such as ⧉ and emoji).
inline constexpr char kFamilySymbols[] = "Symbola";
inline constexpr char kFamilyEmoji[] = "Noto Color Emoji";

// A text style in logical pixels; letter spacing in pixels (0 = the face's own).
struct TextStyle {
  const char* family;
  double size;
  int weight;
  double letterSpacing = 0;
};

// The application theme's text styles. The shell's "ss01"/"cv11" font features have no setter
// in Qt 6.4 and are left out.
inline constexpr TextStyle kDisplayLarge{kFamilyHeading, 48, 700, -0.96};
inline constexpr TextStyle kDisplayMedium{kFamilyHeading, 36, 700, -0.72};
inline constexpr TextStyle kDisplaySmall{kFamilyHeading, 30, 700, -0.6};
inline constexpr TextStyle kHeadlineMedium{kFamilyHeading, 24, 700, -0.48};
inline constexpr TextStyle kHeadlineSmall{kFamilyHeading, 20, 600, -0.4};
inline constexpr TextStyle kTitleMedium{kFamilyShell, 16, 600};
inline constexpr TextStyle kBodyLarge{kFamilyShell, 16, 400};
inline constexpr TextStyle kBodyMedium{kFamilyShell, 14, 400};
inline constexpr TextStyle kBodySmall{kFamilyShell, 12, 400};
inline constexpr TextStyle kLabelMedium{kFamilyShell, 14, 500};
inline constexpr TextStyle kDialogTitle{kFamilyHeading, 20, 600};
inline constexpr TextStyle kDialogContent{kFamilyShell, 14, 400};

}  // namespace korvane::tokens

namespace korvane::tokens {

// The calculators' type roles: the interface font and the numeric font put on a style, and the
// field label.
namespace AppType {
inline constexpr TextStyle ui(TextStyle style) {
  style.family = kFamilyInterface;
  return style;
}
inline constexpr TextStyle num(TextStyle style) {
  style.family = kFamilyNumbers;
  return style;
}
inline constexpr TextStyle label{kFamilyInterface, 15, 600};
inline constexpr QRgb kLabelColor = kInk;
// The calculator pages' styles; a line height is a multiple of the size (none: the face's own).
inline constexpr TextStyle title{kFamilyInterface, 28, 800, -0.28};
inline constexpr QRgb kTitleColor = kInk;
inline constexpr double kTitleLineHeight = 1.1;
inline constexpr TextStyle sub{kFamilyInterface, 16, 400};
inline constexpr QRgb kSubColor = kInkSecondary;
inline constexpr TextStyle fieldIn{kFamilyNumbers, 19, 500};
inline constexpr QRgb kFieldInColor = kInk;
inline constexpr TextStyle resultLabel{kFamilyInterface, 12, 600, 0.6};
inline constexpr QRgb kResultLabelColor = kInkSecondary;
inline constexpr TextStyle resultValue{kFamilyNumbers, 26, 700};
inline constexpr QRgb kResultValueColor = kInk;
inline constexpr double kResultValueLineHeight = 1.0;
inline constexpr TextStyle resultUnit{kFamilyNumbers, 15, 500};
inline constexpr QRgb kResultUnitColor = kInkSecondary;
}  // namespace AppType

// The calculator palette beside the shell's: red, amber and green mean error, warning and ok
// wherever they appear.
inline constexpr QRgb kPaleBlue = 0xFFDAEDFF;  // neutral headline fill, chips
inline constexpr QRgb kWarnAmber = 0xFFD97706;
inline constexpr QRgb kOkGreen = 0xFF16A34A;

// The calculators' derived colours, each made once.
namespace AppColors {
// Drawing outlines and secondary lines: 596475 at 60 %.
inline const QColor& slate2() {
  static const QColor c = withOpacity(kInkSecondary, 0.60);
  return c;
}
// Soft borders of panels and drawings: DFE5ED at 55 %.
inline const QColor& borderSoft() {
  static const QColor c = withOpacity(kLine, 0.55);
  return c;
}
// Tile and pale-box borders: halfway between line grey and pale blue, each channel the mean
// (halves rounded up): DDE9F6.
inline const QColor& tileBorder() {
  static const QColor c = [] {
    const auto mean = [](int a, int b) { return (a + b + 1) / 2; };
    return QColor(mean(qRed(kLine), qRed(kPaleBlue)), mean(qGreen(kLine), qGreen(kPaleBlue)),
                  mean(qBlue(kLine), qBlue(kPaleBlue)));
  }();
  return c;
}
}  // namespace AppColors

// The calculator pages' background.
inline constexpr QRgb kCalcPage = 0xFFF5F7FA;

}  // namespace korvane::tokens
