// The circuit pages' opening inputs and their drawings' derived values: glow, triangle points,
// plate, conductor and bar texts, sizes and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calculators/pages/circuit_drawings.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {
namespace {

// Pins the states with which the circuit pages open and the pure functions that turn values into
// drawing texts, sizes and colours. The state tests read default-constructed structs and then
// switch modes to show which texts belong to which mode. The drawing tests call one function at a
// time with plain numbers, so no page has to be evaluated first. Lengths are in the drawing's own
// units, and computed coordinates are mostly compared with a small tolerance.
TEST(CircuitPageStates, OpenWithTheirExamples) {
  const OhmsLawState ohm;
  EXPECT_EQ(ohm.mode, OhmsLawState::kDc);
  EXPECT_EQ(ohm.dc, (OhmsLawState::Texts{"12", "0.5", "", ""}));
  EXPECT_EQ(ohm.ac, (OhmsLawState::Texts{"230", "5", "", "0.85"}));

  const PowerState power;
  EXPECT_EQ(power.phase, 0);
  EXPECT_EQ(power.voltage, "230");
  EXPECT_EQ(power.current, "50");
  EXPECT_EQ(power.powerFactor, "0.80");

  const MotorFlcState motor;
  EXPECT_EQ(motor.phase, 1);
  EXPECT_EQ(motor.powerUnit, 0);
  EXPECT_EQ(motor.ratedPower, "15");
  EXPECT_EQ(motor.voltage, "400");
  EXPECT_EQ(motor.efficiency, "0.90");
  EXPECT_EQ(motor.powerFactor, "0.85");

  const EarthingConductorState earth;
  EXPECT_EQ(earth.method, EarthingConductorState::kIec);
  EXPECT_EQ(earth.faultCurrent, "10");
  EXPECT_EQ(earth.faultCurrentUnit, 1000);
  EXPECT_EQ(earth.disconnectionTime, "0.2");
  EXPECT_EQ(earth.iecMaterial, "Cu");
  EXPECT_EQ(earth.insulation, "pvc");
  EXPECT_EQ(earth.location, "sep");
  EXPECT_EQ(earth.phaseCsa, "");
  EXPECT_EQ(earth.ocpdRating, "100");
  EXPECT_EQ(earth.necMaterial, "Cu");

  const BusbarSizingState bus;
  EXPECT_EQ(bus.material, 0);
  EXPECT_EQ(bus.installation, 0);
  EXPECT_EQ(bus.barsInParallel, 1);
  EXPECT_EQ(bus.frequency, 50);
  EXPECT_EQ(bus.current, "1000");
  EXPECT_EQ(bus.currentDensity, "1.3");
}

// shown() and material() give access to the field of the selected mode or method, so an assignment
// through them lands in that field alone. Switching back must therefore bring the earlier text
// back unchanged, and nothing may be converted or copied between modes.
TEST(CircuitPageStates, ToggledTextsStayAsTyped) {
  OhmsLawState ohm;
  ohm.shown()[2] = "24";
  ohm.mode = OhmsLawState::kAc;
  EXPECT_EQ(ohm.shown(), (OhmsLawState::Texts{"230", "5", "", "0.85"}));
  ohm.shown()[0] = "120";
  ohm.mode = OhmsLawState::kDc;
  EXPECT_EQ(ohm.shown(), (OhmsLawState::Texts{"12", "0.5", "24", ""}));
  EXPECT_EQ(ohm.ac[0], "120");

  // Each earthing method keeps its own material.
  EarthingConductorState earth;
  earth.material() = "Steel";
  earth.method = EarthingConductorState::kNec;
  EXPECT_EQ(earth.material(), "Cu");
  earth.material() = "Al";
  earth.method = EarthingConductorState::kIec;
  EXPECT_EQ(earth.material(), "Steel");
  EXPECT_EQ(earth.necMaterial, "Al");

  // The unit switch changes only the unit: "15" now means 15 HP.
  MotorFlcState motor;
  motor.powerUnit = 1;
  EXPECT_EQ(motor.ratedPower, "15");
}

// The glow runs from a floor of 0.12 to a ceiling of 1, reached by 157.5 W. Infinite, NaN and
// negative powers get the floor, so a large finite power such as 1e6 lights the lamp fully while
// infinity does not.
TEST(OhmGlow, FollowsThePowerWithinItsBounds) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double watts;
    double glow;
  } cases[] = {{6, 0.38411}, {0, 0.12}, {inf, 0.12},  {-inf, 0.12}, {std::nan(""), 0.12},
               {157.5, 1},   {1e6, 1},  {-0.5, 0.12}, {-5, 0.12}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ohmGlow(c.watts), c.glow, 1e-4) << c.watts;
  }
  // Just under the full-glow power the lamp is not yet fully lit.
  EXPECT_LT(ohmGlow(157), 1.0);
}

TEST(OhmLabelTexts, FormatTheFourValues) {
  // The arguments go in the order voltage, current, resistance, power, and here 12 V across 24 Ω
  // gives 0.5 A and 6 W. All four are doubles, so the compiler would not notice a swap.
  const auto t = ohmLabelTexts(12, 0.5, 24, 6);
  EXPECT_EQ(t.resistance, "R = 24.00 Ω");
  EXPECT_EQ(t.current, "0.500 A");
  EXPECT_EQ(t.voltage, "12.00 V");
  EXPECT_EQ(t.power, "6.00 W");
  // An infinite resistance must print as a sign instead of a formatted number.
  EXPECT_EQ(ohmLabelTexts(0, 0, std::numeric_limits<double>::infinity(), 0).resistance, "R = ∞ Ω");
}

TEST(PowerTriangle, CornersAndLabelPoints) {
  // The arguments are the cosine and sine of the phase angle. The corners fit an origin at (70,
  // 235) and a hypotenuse of 260 units: 70 + 260 × 0.8 = 278 and 235 - 260 × 0.6 = 79. Since y
  // grows downwards, a larger Q gives a smaller yQ. The values m and h are the midpoints of the
  // two legs, (70 + 278) / 2 = 174 and (235 + 79) / 2 = 157, and the label points are offsets from
  // them or from xP.
  const PowerTriangle t = powerTriangle(0.8, 0.6);
  EXPECT_NEAR(t.xP, 278, 1e-9);
  EXPECT_NEAR(t.yQ, 79, 1e-9);
  EXPECT_NEAR(t.m, 174, 1e-9);
  EXPECT_NEAR(t.h, 157, 1e-9);
  const auto near = [](DesignPoint a, DesignPoint b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
  };
  EXPECT_TRUE(near(t.p, {166, 257}));
  EXPECT_TRUE(near(t.real, {152, 271}));
  EXPECT_TRUE(near(t.q, {288, 157}));
  EXPECT_TRUE(near(t.reactive, {288, 172}));
  EXPECT_TRUE(near(t.s, {144, 151}));
  EXPECT_TRUE(near(t.apparent, {134, 166}));

  // A power factor of 1 flattens the triangle: Q and S stand on the base line.
  const PowerTriangle flat = powerTriangle(1, 0);
  EXPECT_EQ(flat.yQ, 235);
  EXPECT_TRUE(near(flat.q, {340, 235}));
  EXPECT_TRUE(near(flat.s, {170, 229}));
}

TEST(PlateTexts, RatingAndCurrents) {
  // Power comes in twice, as kW and as HP, and the plate prints both: 15 / 0.7457 = 20.1 HP. The
  // full-load current keeps two decimals, whereas the table current drops a trailing zero, giving
  // 30 but 4.9.
  const PlateTexts t = plateTexts(15, 15 / 0.7457, 400, 3, 27.9, 30);
  EXPECT_EQ(t.kw, "15.00 kW");
  EXPECT_EQ(t.hp, "20.1 HP");
  EXPECT_EQ(t.supply, "3-phase · 400 V");
  EXPECT_EQ(t.flc, "27.90 A");
  EXPECT_EQ(t.table, "NEC table 30 A");
  const PlateTexts single = plateTexts(0.75, 1, 230, 1, 4.9, 4.9);
  EXPECT_EQ(single.supply, "1-phase · 230 V");
  EXPECT_EQ(single.table, "NEC table 4.9 A");
}

TEST(ConductorDrawing, TextsRadiusAndColours) {
  const ConductorTexts cu = conductorTexts(16, "Cu");
  EXPECT_EQ(cu.title, "PE CONDUCTOR");
  EXPECT_EQ(cu.size, "16.0 mm²");
  EXPECT_EQ(cu.material, "Copper (green/yellow)");
  EXPECT_EQ(conductorTexts(35, "Al").material, "Aluminium (green/yellow)");
  // A code other than Cu or Al falls back to steel, even an empty one, for the text as well as for
  // the colours below.
  for (const char* code : {"Steel", "Fe", ""}) {
    EXPECT_EQ(conductorTexts(35, code).material, "Steel (green/yellow)") << code;
  }

  const struct {
    const char* code;
    std::uint32_t fill;
    std::uint32_t outline;
  } colours[] = {{"Cu", 0xFFC77B30, 0xFF9C5C1E},
                 {"Al", 0xFFAEB4BA, 0xFF777777},
                 {"Steel", 0xFF8A8F98, 0xFF777777},
                 {"x", 0xFF8A8F98, 0xFF777777}};
  for (const auto& c : colours) {
    const ConductorCore core = conductorCore(16, c.code);
    EXPECT_EQ(core.colors.fill, c.fill) << c.code;
    EXPECT_EQ(core.colors.outline, c.outline) << c.code;
  }
  // The radius grows with the square root of the area: √16 = 4, times 5.4, plus 14 gives 35.6. At
  // 100 mm² it reaches 10 × 5.4 + 14 = 68.
  EXPECT_NEAR(conductorCore(16, "Cu").radius, 4 * 5.4 + 14, 1e-9);
  // From 100 mm² the core stops growing.
  EXPECT_NEAR(conductorCore(100, "Cu").radius, 68, 1e-9);
  EXPECT_NEAR(conductorCore(500, "Cu").radius, 68, 1e-9);
}

TEST(BarLayout, ScaleThicknessAndTexts) {
  // The scale stays at 2 although 60 mm could be stretched further within 160 units. Bars are
  // stacked at a pitch of thickness plus 6, here 26, from a top of 50, and barTop counts from
  // zero, so the second bar starts at 76.
  const BarLayout two = barLayout({60, 10}, 2, "Cu");
  EXPECT_EQ(two.sizeText, "60×10");
  EXPECT_EQ(two.materialText, "Copper ×2");
  EXPECT_NEAR(two.scale, 2, 1e-9);
  EXPECT_NEAR(two.drawnWidth, 120, 1e-9);
  EXPECT_NEAR(two.drawnThickness, 20, 1e-9);
  EXPECT_NEAR(two.barTop(1), 76, 1e-9);
  EXPECT_NEAR(two.textX, 244, 1e-9);
  EXPECT_NEAR(two.captionY, 50 + 2 * 26 + 4, 1e-9);
  EXPECT_EQ(two.colors.fill, 0xFFC77B30u);

  // A thin bar keeps the minimum thickness.
  const BarLayout thin = barLayout({12, 2}, 1, "Cu");
  EXPECT_NEAR(thin.drawnWidth, 24, 1e-9);
  EXPECT_NEAR(thin.drawnThickness, 6, 1e-9);

  // A wide bar is drawn 160 units wide.
  const BarLayout wide = barLayout({200, 10}, 1, "Al");
  EXPECT_NEAR(wide.drawnWidth, 160, 1e-9);
  EXPECT_NEAR(wide.drawnThickness, 8, 1e-9);
  EXPECT_EQ(wide.materialText, "Aluminium");
  EXPECT_EQ(wide.colors.fill, 0xFFAEB4BAu);
  EXPECT_EQ(wide.colors.outline, 0xFF878D94u);
  EXPECT_EQ(barLayout({80, 10}, 1, "Cu").sizeText, "80×10");
}

}  // namespace
}  // namespace korvane
