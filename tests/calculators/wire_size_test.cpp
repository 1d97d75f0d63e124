/*
 * Checks cable sizing from the ampacity table to the final choice. sizeWire derates for ambient
 * temperature and grouping, picks one size for the load and one for the voltage drop, and keeps
 * the larger with the name of the limit that governs. The helpers it builds on (groupingFactor,
 * wsInterp, ampTable, wsVdrop) and the load conversion loadToIb are also tested directly. Inputs
 * are built afresh in each test, so the tests are independent of each other.
 */
#include "calculators/calculations/wire_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

// The page's defaults: IEC three-phase copper PVC, method C, one circuit at 35 °C.
WsInput defaults() {
  WsInput in;
  in.standard = "iec";
  in.material = "Cu";
  in.insulation = "pvc";
  in.system = "3";
  in.method = 4;
  in.grouped = 1;
  in.ambientC = 35;
  in.ibA = 64;
  in.lengthM = 40;
  in.voltageV = 400;
  in.pf = 0.85;
  in.maxDropPct = 5;
  return in;
}

// A failed result must carry nothing but the flag and the name of the pick: every figure is 0,
// every row is empty and governs is blank, so no half-computed size can be read as an answer.
void expectFailed(const WsResult& r, std::string_view pick) {
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.failedPick, pick);
  EXPECT_EQ(r.governs, "");
  for (double v : {r.ca, r.cg, r.caCg, r.itReq, r.iz, r.dropPct, r.dropV, r.condTempC}) {
    EXPECT_EQ(v, 0);
  }
  for (const AmpRow* row : {&r.ampRow, &r.dropRow, &r.chosen}) EXPECT_EQ(*row, AmpRow{});
}

TEST(SizeWire, PageDefaultsGovernedByAmpacity) {
  const WsResult r = sizeWire(defaults());
  EXPECT_FALSE(r.failed);
  EXPECT_NEAR(r.ca, 0.94, 1e-12);
  EXPECT_EQ(r.cg, 1.0);
  EXPECT_NEAR(r.caCg, 0.94, 1e-12);
  // The load is divided by the derating before the table is searched: 64 / 0.94 = 68.085 A. The 16
  // mm² row holds 76 A, which derates to iz = 76 × 0.94 = 71.44 A.
  EXPECT_NEAR(r.itReq, 68.085, 1e-3);
  EXPECT_EQ(r.ampRow.name, "16.0 mm²");
  EXPECT_NEAR(r.iz, 71.44, 1e-9);
  // The drop pick ignores ampacity: 6 mm² drops about 3.49 %, while 4 mm² would drop 5.23 % and
  // pass the 5 % limit.
  EXPECT_EQ(r.dropRow.name, "6.0 mm²");
  EXPECT_EQ(r.chosen, r.ampRow);
  EXPECT_EQ(r.governs, "ampacity");
  // The drop is reported for the chosen size, not for the drop pick: √3 × 64 × 40 × 0.00138825 ×
  // 0.85 = 5.232 V.
  EXPECT_NEAR(r.dropV, 5.2322, 1e-4);
  EXPECT_NEAR(r.dropPct, 1.3081, 1e-4);
  EXPECT_EQ(r.condTempC, 70);
  EXPECT_EQ(r.failedPick, "");
}

TEST(SizeWire, LongRunGovernedByVoltageDrop) {
  WsInput in = defaults();
  in.lengthM = 200;
  const WsResult r = sizeWire(in);
  EXPECT_EQ(r.ampRow.name, "16.0 mm²");
  // Five times the default length takes 16 mm² to 6.54 %, over the limit; 25 mm² brings it to 6.54
  // × 16 / 25 = 4.19 %. The ampacity pick does not depend on length.
  EXPECT_EQ(r.dropRow.name, "25.0 mm²");
  EXPECT_EQ(r.chosen.name, "25.0 mm²");
  EXPECT_EQ(r.governs, "voltage drop");
  EXPECT_NEAR(r.dropPct, 4.1858, 1e-4);
  EXPECT_NEAR(r.iz, 96 * 0.94, 1e-9);
}

TEST(SizeWire, EqualAreasGoToAmpacity) {
  WsInput in = defaults();
  in.lengthM = 120;  // 10 mm² drops just over 5 %, 16 mm² well under
  const WsResult r = sizeWire(in);
  EXPECT_EQ(r.dropRow.name, "16.0 mm²");
  EXPECT_EQ(r.ampRow.name, "16.0 mm²");
  // On a tie the drop pick has not forced a larger size, so ampacity is named. At 120 m the 16 mm²
  // size drops 3 × 1.3081 = 3.92 %.
  EXPECT_EQ(r.governs, "ampacity");
}

TEST(SizeWire, NecSizesAndGroupingByConductors) {
  WsInput in = defaults();
  in.standard = "nec";
  WsResult r = sizeWire(in);
  EXPECT_EQ(r.ampRow.name, "4 AWG");
  EXPECT_NEAR(r.iz, 79.9, 1e-9);
  EXPECT_EQ(r.dropRow.name, "10 AWG");
  EXPECT_EQ(r.chosen.name, "4 AWG");
  EXPECT_EQ(r.governs, "ampacity");

  // Two three-phase circuits are six current-carrying conductors.
  in.grouped = 2;
  r = sizeWire(in);
  EXPECT_EQ(r.cg, 0.8);
  // The required current is now 64 / (0.94 × 0.8) = 85.1 A, just above the 85 A row of 4 AWG, so
  // the choice moves up one size; its 100 A gives iz = 75.2 A.
  EXPECT_EQ(r.chosen.name, "3 AWG");
  EXPECT_NEAR(r.iz, 75.2, 1e-9);
}

TEST(GroupingFactor, NecCountsConductorsIecCountsCircuits) {
  struct Case {
    const char* standard;
    const char* system;
    int grouped;
    double cg;
  };
  // For NEC a three-phase circuit counts as 3 conductors and a single-phase one as 2: seven
  // three-phase circuits make 21 and get 0.45, ten single-phase ones make 20 and still get 0.5.
  // Circuit counts of 0 and 11 give 0.48 under both standards.
  const Case cases[] = {
      {"nec", "3", 1, 1.0},    {"nec", "3", 2, 0.8},   {"nec", "3", 3, 0.7},
      {"nec", "3", 4, 0.5},    {"nec", "3", 6, 0.5},   {"nec", "3", 7, 0.45},
      {"nec", "1", 10, 0.5},   {"nec", "3", 10, 0.45}, {"nec", "1", 2, 0.8},
      {"nec", "1", 3, 0.8},    {"nec", "1", 4, 0.7},   {"nec", "1", 5, 0.5},
      {"nec", "dc", 1, 1.0},   {"nec", "3", 0, 0.48},  {"nec", "1", 11, 0.48},
      {"iec", "3", 1, 1.0},    {"iec", "3", 2, 0.8},   {"iec", "1", 6, 0.57},
      {"iec", "dc", 10, 0.48}, {"iec", "3", 0, 0.48},  {"iec", "3", 11, 0.48},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupingFactor(c.standard, c.system, c.grouped), c.cg)
        << c.standard << " " << c.system << " x" << c.grouped;
    WsInput in = defaults();
    in.standard = c.standard;
    in.system = c.system;
    in.grouped = c.grouped;
    in.ibA = 5;  // every grouping still finds a size
    EXPECT_EQ(sizeWire(in).cg, c.cg) << c.standard << " " << c.system << " x" << c.grouped;
  }
}

TEST(SizeWire, FailedResultNamesThePickWithoutASize) {
  WsInput in = defaults();
  in.ibA = 600;
  expectFailed(sizeWire(in), "ampacity");

  in = defaults();
  in.maxDropPct = 0.001;  // 1.5 mm² carries 5 A, but no size keeps the drop this small
  in.ibA = 5;
  expectFailed(sizeWire(in), "voltage drop");

  // The drop limit of 0.001 % is still set from the case above, so neither pick finds a size.
  in.ibA = 600;  // both fail: the load is the first reason
  expectFailed(sizeWire(in), "ampacity");

  expectFailed(WsResult::error(), "ampacity");
}

TEST(SizeWire, AluminiumXlpeGroupedSinglePhase) {
  WsInput in;
  in.standard = "iec";
  in.material = "Al";
  in.insulation = "xlpe";
  in.system = "1";
  in.method = 0;
  in.grouped = 3;
  in.ambientC = 42;
  in.ibA = 30;
  in.lengthM = 60;
  in.voltageV = 230;
  in.pf = 0.9;
  in.maxDropPct = 3;
  const WsResult r = sizeWire(in);
  // Both factors apply together: 30 / (0.894 × 0.7) = 47.9 A is required, and the aluminium XLPE
  // 16 mm² row offers 56 × 0.9828 = 55.0 A.
  EXPECT_NEAR(r.ca, 0.894, 1e-12);
  EXPECT_EQ(r.cg, 0.7);
  EXPECT_EQ(r.ampRow.name, "16.0 mm²");
  EXPECT_EQ(r.dropRow.name, "25.0 mm²");
  EXPECT_EQ(r.chosen.name, "25.0 mm²");
  EXPECT_EQ(r.governs, "voltage drop");
  EXPECT_EQ(r.condTempC, 90);
}

TEST(SizeWire, NoCandidatesFailsOnAmpacity) {
  WsInput in = defaults();
  // An unknown column or standard leaves no rows to search, which is reported like a load too
  // large for the table.
  in.method = 7;  // no such column
  expectFailed(sizeWire(in), "ampacity");
  in = defaults();
  in.standard = "bs";
  expectFailed(sizeWire(in), "ampacity");
}

TEST(WsInterp, ClampsInterpolatesAndFallsBackToOne) {
  // Temperatures beyond either end take the end value instead of extrapolating. NaN or an empty
  // table gives 1, which means no derating.
  EXPECT_EQ(wsInterp(ambPvc, 5), 1.22);
  EXPECT_EQ(wsInterp(ambPvc, 10), 1.22);
  EXPECT_EQ(wsInterp(ambPvc, 65), 0.50);
  EXPECT_EQ(wsInterp(ambNec75, 20), 1.00);
  EXPECT_EQ(wsInterp(ambXlpe, 35), 0.96);
  EXPECT_NEAR(wsInterp(ambXlpe, 42), 0.894, 1e-12);
  EXPECT_NEAR(wsInterp(ambNec75, 57.5), 0.625, 1e-12);
  EXPECT_EQ(wsInterp(ambPvc, std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_EQ(wsInterp({}, 35), 1);
}

TEST(LoadToIb, UnitsAndSystems) {
  // 40 kW three-phase is 40000 / (√3 × 400 × 0.85) = 67.92 A. A load given in amperes passes
  // through unchanged, and an unknown unit gives NaN.
  EXPECT_NEAR(loadToIb("kW", "3", 40, 400, 0.85), 67.92, 5e-3);
  EXPECT_NEAR(loadToIb("kW", "1", 4.6, 230, 0.8), 25, 1e-12);
  EXPECT_NEAR(loadToIb("kW", "dc", 2.4, 48, 0.5), 50, 1e-12);  // DC ignores pf
  EXPECT_EQ(loadToIb("A", "3", 32, 400, 0.85), 32);
  EXPECT_TRUE(std::isnan(loadToIb("hp", "3", 10, 400, 0.85)));
}

TEST(AmpTable, NamesFactorsAndColumns) {
  const auto al = ampTable("nec", "Al", "pvc", 0);
  // The NEC aluminium table starts one size later than the copper one, so the same index means
  // different sizes in the two.
  ASSERT_EQ(al.size(), 15u);
  EXPECT_EQ(al.front(), (AmpRow{3.31, "12 AWG", 20}));
  const auto cu = ampTable("nec", "Cu", "xlpe", 6);  // insulation and method play no part
  ASSERT_EQ(cu.size(), 16u);
  EXPECT_EQ(cu.front(), (AmpRow{2.08, "14 AWG", 20}));
  EXPECT_EQ(cu[9].name, "1/0");
  EXPECT_EQ(cu.back(), (AmpRow{253, "500 kcmil", 380}));

  const auto iec = ampTable("iec", "Cu", "pvc", 4);
  ASSERT_EQ(iec.size(), 16u);
  EXPECT_EQ(iec[0].name, "1.5 mm²");
  EXPECT_EQ(iec[2].name, "4.0 mm²");
  EXPECT_EQ(iec[5], (AmpRow{16, "16.0 mm²", 76}));
  EXPECT_EQ(iec.back().name, "300.0 mm²");
  // IEC rows scale from the copper PVC column: 1.26 for XLPE, 0.78 for aluminium, and 1.26 × 0.78
  // = 0.9828 for both.
  EXPECT_NEAR(ampTable("iec", "Cu", "xlpe", 4)[5].it, 76 * 1.26, 1e-12);
  EXPECT_NEAR(ampTable("iec", "Al", "pvc", 4)[5].it, 76 * 0.78, 1e-12);
  EXPECT_NEAR(ampTable("iec", "Al", "xlpe", 0)[5].it, 56 * 0.9828, 1e-12);
  EXPECT_TRUE(ampTable("iec", "Cu", "pvc", -1).empty());
  EXPECT_TRUE(ampTable("nec", "Fe", "pvc", 0).empty());
}

TEST(WsVdrop, ReactanceFrom50mm2InAcOnly) {
  // Resistance per metre at 70 °C, which is 1.2 times its 20 °C value. In the expectations 1000 is
  // the product of the arguments 100 and 10. The 0.00008 Ω/m of reactance is absent at 35 mm² and
  // present at 50 mm².
  const double r35 = 0.01851 / 35 * 1.2;
  const double r50 = 0.01851 / 50 * 1.2;
  const double sin = std::sqrt(1 - 0.85 * 0.85);
  EXPECT_NEAR(wsVdrop("Cu", "1", 100, 10, 35, 70, 0.85), 2 * 1000 * r35 * 0.85, 1e-12);
  EXPECT_NEAR(wsVdrop("Cu", "1", 100, 10, 50, 70, 0.85), 2 * 1000 * (r50 * 0.85 + 0.00008 * sin),
              1e-12);
  EXPECT_NEAR(wsVdrop("Cu", "3", 100, 10, 50, 70, 0.85),
              std::sqrt(3.0) * 1000 * (r50 * 0.85 + 0.00008 * sin), 1e-12);
  // DC: no power factor, no reactance; the same as single-phase at unity factor.
  EXPECT_NEAR(wsVdrop("Cu", "dc", 100, 10, 50, 70, 0.3), 2 * 1000 * r50, 1e-12);
  EXPECT_DOUBLE_EQ(wsVdrop("Cu", "dc", 100, 10, 50, 70, 0.3),
                   wsVdrop("Cu", "1", 100, 10, 50, 70, 1));
}

}  // namespace
}  // namespace korvane
