// What the circuit pages' drawings derive from their inputs before anything is painted: the
// lamp's glow, the power triangle's corners and label points, the rating plate's, conductor's
// and bar set's texts, sizes and material colours. All in the drawings' design units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The Ohm's law lamp's fill opacity: log10(P + 1) / 2.2 within 0.12..1, a power that is not
// finite taken as 0; so the lamp is always faintly lit and fully lit from about 157.5 W.
double ohmGlow(double power);

struct OhmLabelTexts {
  std::string resistance;  // "R = 24.00 Ω"
  std::string current;     // "0.500 A"
  std::string voltage;     // "12.00 V"
  std::string power;       // "6.00 W"
};
OhmLabelTexts ohmLabelTexts(double volts, double amps, double ohms, double watts);

struct DesignPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const DesignPoint&, const DesignPoint&) = default;
};

// The power triangle in its 420 × 300 design box: origin (70, 235), the real side to
// (xP, 235), the reactive side up to (xP, yQ); m and h are the midpoints the labels hang on.
// Label points are where a label's baseline starts (left edge x, top y less the font size).
struct PowerTriangle {
  static constexpr DesignPoint kOrigin{70, 235};
  static constexpr double kSide = 260;
  static constexpr DesignPoint kPhi{122, 227};

  double xP = 0;
  double yQ = 0;
  double m = 0;
  double h = 0;
  DesignPoint p, real, q, reactive, s, apparent;
};
PowerTriangle powerTriangle(double cosPhi, double sinPhi);

struct PlateTexts {
  std::string kw;      // "15.00 kW"
  std::string hp;      // "20.1 HP"
  std::string supply;  // "3-phase · 400 V"
  std::string flc;     // "27.90 A"
  std::string table;   // "NEC table 30 A"
};
PlateTexts plateTexts(double kw, double hp, double volts, int phases, double flc, double tableFlc);

// "Copper" for "Cu", "Aluminium" for "Al", "Steel" for any other code.
std::string conductorMaterialName(std::string_view code);

struct ConductorTexts {
  std::string title;     // "PE CONDUCTOR"
  std::string size;      // "16.0 mm²"
  std::string material;  // "Copper (green/yellow)"
};
ConductorTexts conductorTexts(double mm2, std::string_view code);

// A fill and its outline, ARGB.
struct MaterialColors {
  std::uint32_t fill;
  std::uint32_t outline;
};

// The conductor's core: radius min(√S × 5.4, 54) + 14 about (110, 80) in its 440 × 160 box.
struct ConductorCore {
  static constexpr DesignPoint kCentre{110, 80};
  static constexpr double kInsulation = 8;  // the sheath's width around the core

  double radius;
  MaterialColors colors;  // copper, aluminium, or steel for any other code
};
ConductorCore conductorCore(double mm2, std::string_view code);

// A flat bar's cross-section in millimetres.
struct Bar {
  double width;
  double thickness;
  friend bool operator==(const Bar&, const Bar&) = default;
};

// The bar set in its 440-wide design box: n bars stacked from (110, 50), 6 apart, drawn to one
// scale of at most 2 units per millimetre (160 units for the bar's width) and at least 6 thick.
struct BarLayout {
  static constexpr double kLeft = 110;
  static constexpr double kTop = 50;
  static constexpr double kGap = 6;
  static constexpr double kMinThickness = 6;

  double scale;  // design units per millimetre
  double drawnWidth;
  double drawnThickness;
  double textX;              // the size and material texts' left edge
  double captionY;           // the caption's top, under the last bar
  std::string sizeText;      // "60×10"
  std::string materialText;  // "Copper ×2"
  MaterialColors colors;

  // The top of bar i (from 0).
  double barTop(int i) const { return kTop + i * (drawnThickness + kGap); }
};
BarLayout barLayout(Bar bar, int count, std::string_view material);

}  // namespace korvane
