/*
 * Checks a dwelling's service load by three methods, "std", "opt" and "iec", on one shared set of
 * inputs. Each method turns the inputs into labelled rows in VA; their sum divided by the service
 * voltage gives the amps, and nextService rounds these up to a service size. Most tests start from
 * defaultHome and change a few fields, so changing a default there shifts many expected figures. A
 * load beyond the largest size, or one that is not finite, yields an empty service instead of a
 * number.
 */
#include "calculators/calculations/residential_load.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

// The page's default dwelling.
ResInput defaultHome() {
  ResInput in;
  in.areaFt2 = 2000;
  in.vaPerArea = 3;
  in.saCircuits = 2;
  in.laundryCircuits = 1;
  in.rangeKw = 12;
  in.dryerKw = 5;
  in.waterHeaterKw = 4.5;
  in.fixedKw = 0;
  // Three is below the count of four at which the standard method applies its 75% factor, so the
  // default keeps fixed appliances at 100%.
  in.fastenedCount = 3;
  in.heatKw = 0;
  in.coolKw = 10.8;
  in.evKw = 0;
  in.heatSystem = "central";
  return in;
}

void expectRows(const ResResult& r, const std::vector<ResRow>& expected) {
  // An ASSERT in a helper returns from the helper alone. It protects the indexing below, while the
  // calling test goes on to its own expectations.
  ASSERT_EQ(r.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.rows[i].label, expected[i].label) << "row " << i;
    EXPECT_NEAR(r.rows[i].va, expected[i].va, 1e-6) << "row " << i;
  }
}

TEST(ResidentialLoad, StandardMethodOnTheDefaults) {
  const ResResult r = residentialCalc("std", defaultHome(), 240);
  // 2000·3 for lighting plus three circuits at 1500 VA each make 10500. The demand row takes the
  // first 3000 in full and 35% of the other 7500, which is 5625. The rows sum to 33925 VA, or
  // 141.4 A at 240 V, and the next size is 150.
  EXPECT_EQ(r.generalVa, 10500);
  EXPECT_EQ(r.lightingVa, 6000);
  EXPECT_EQ(r.smallApplianceVa, 3000);
  EXPECT_EQ(r.laundryVa, 1500);
  expectRows(r, {{"General lighting + SA + laundry (demand)", 5625},
                 {"Range (Table 220.55 Col C)", 8000},
                 {"Dryer (220.54)", 5000},
                 {"Fixed appliances (100%)", 4500},
                 {"HVAC — larger of heat/cool (220.60)", 10800}});
  EXPECT_NEAR(r.totalVa, 33925, 1e-6);
  EXPECT_NEAR(r.amps, 141.354, 1e-3);
  EXPECT_EQ(r.serviceA, 150);
}

TEST(ResidentialLoad, OptionalMethodKeepsBothRowsAndNamesTheHeatFactor) {
  const ResResult r = residentialCalc("opt", defaultHome(), 240);
  // The first row covers everything except HVAC: 10500 + 12000 + 5000 + 4500 = 32000, of which
  // 10000 counts in full and 22000 at 40%, giving 18800.
  expectRows(r, {{"220.82(B): 100%·10kVA + 40%·remainder", 18800},
                 {"220.82(C): HVAC larger of AC 100% / heat 65%", 10800}});
  EXPECT_NEAR(r.totalVa, 29600, 1e-6);
  EXPECT_NEAR(r.amps, 123.333, 1e-3);
  EXPECT_EQ(r.serviceA, 125);

  ResInput heatPump = defaultHome();
  heatPump.heatSystem = "hp";
  heatPump.heatKw = 12;
  EXPECT_EQ(residentialCalc("opt", heatPump, 240).rows[1].label,
            "220.82(C): HVAC larger of AC 100% / heat 100%");
  // The heat pump's 12 kW counts at 100% and so beats the 10.8 kW of cooling.
  EXPECT_NEAR(residentialCalc("opt", heatPump, 240).rows[1].va, 12000, 1e-9);
  ResInput multi = heatPump;
  multi.heatSystem = "multi";
  EXPECT_EQ(residentialCalc("opt", multi, 240).rows[1].label,
            "220.82(C): HVAC larger of AC 100% / heat 40%");

  ResInput empty;
  const ResResult zero = residentialCalc("opt", empty, 240);
  ASSERT_EQ(zero.rows.size(), 2u);
  EXPECT_EQ(zero.rows[0].va, 0);
  EXPECT_EQ(zero.rows[1].va, 0);
}

TEST(ResidentialLoad, IecDiversityOnTheDefaults) {
  const ResResult r = residentialCalc("iec", defaultHome(), 230);
  // Two small-appliance circuits and the laundry make three sockets circuits of 230 V·16 A = 3680
  // VA: one in full and two at 40% give 6624. Cooking is 2300 VA for the first 10 A plus 30% of
  // the remaining 9700, so 5210.
  expectRows(r, {{"Lighting (66% diversity)", 3960},
                 {"Socket circuits ×3 (largest 100% + 40% rest)", 6624},
                 {"Cooking (10 A + 30% remainder)", 5210},
                 {"Water heater (100%)", 4500},
                 {"Dryer (100%)", 5000},
                 {"HVAC — larger of heat/cool (100%)", 10800}});
  EXPECT_NEAR(r.totalVa, 36094, 1e-6);
  EXPECT_NEAR(r.amps, 156.93, 1e-2);
  EXPECT_EQ(r.serviceA, 175);
}

TEST(ResidentialLoad, GeneralDemandSteps) {
  struct Case {
    double generalVa, demand;
  };
  for (const Case& c :
       {Case{2000, 2000}, Case{3000, 3000}, Case{120000, 43950}, Case{130000, 46450}}) {
    ResInput in;
    in.areaFt2 = c.generalVa;
    // One VA per unit of area makes the area equal to the general load; all other inputs stay zero
    // and add no rows.
    in.vaPerArea = 1;
    const ResResult r = residentialCalc("std", in, 240);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_NEAR(r.rows[0].va, c.demand, 1e-6) << c.generalVa;
  }
}

// The row whose label starts with prefix, if the method shows one.
std::optional<ResRow> rowOf(const char* method, const ResInput& in, std::string_view prefix) {
  for (const ResRow& row : residentialCalc(method, in, 240).rows) {
    if (row.label.starts_with(prefix)) return row;
  }
  return std::nullopt;
}

TEST(ResidentialLoad, StandardRangeDryerAndFixedAppliances) {
  ResInput in = defaultHome();
  in.rangeKw = 12.5;
  // Each started kW above 12 adds 5% to 8000: half a kW counts as one step, 8400, and 2.01 kW
  // counts as three, 9200.
  EXPECT_NEAR(rowOf("std", in, "Range")->va, 8400, 1e-9);
  in.rangeKw = 14.01;  // three started kW above 12
  EXPECT_NEAR(rowOf("std", in, "Range")->va, 9200, 1e-9);
  in.rangeKw = 0;
  EXPECT_FALSE(rowOf("std", in, "Range"));

  in.dryerKw = 3;
  // The standard method takes at least 5000 VA for a dryer that is present, the IEC method the
  // entered value; a zero dryer gives no row at all.
  EXPECT_EQ(rowOf("std", in, "Dryer")->va, 5000);
  EXPECT_EQ(rowOf("iec", in, "Dryer")->va, 3000);
  in.dryerKw = 0;
  EXPECT_FALSE(rowOf("std", in, "Dryer"));

  in.fastenedCount = 4;
  const std::optional<ResRow> fixed = rowOf("std", in, "Fixed");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->label, "Fixed appliances (75% — 220.53)");
  EXPECT_NEAR(fixed->va, 3375, 1e-9);
}

TEST(ResidentialLoad, IecFixedAppliancesTakeTheLargestAsAnEqualShare) {
  ResInput in = defaultHome();
  in.fixedKw = 4;
  in.fastenedCount = 0;  // taken as one appliance: all at 100 %
  const ResResult one = residentialCalc("iec", in, 230);
  // Fixed appliances come after the water heater and before the dryer, so their row is index 4.
  // Split over four appliances, 4000 VA is one share of 1000 in full and 3000 at 40%.
  EXPECT_NEAR(one.rows[4].va, 4000, 1e-9);
  in.fastenedCount = 4;
  EXPECT_NEAR(residentialCalc("iec", in, 230).rows[4].va, 1000 + 0.4 * 3000, 1e-9);
}

TEST(ResidentialLoad, TotalCountsEveryValueAndEqualsTheRows) {
  ResInput in = defaultHome();
  in.evKw = 7.2;
  in.fixedKw = 1.5;
  in.fastenedCount = 5;
  in.heatKw = 15;
  for (const char* method : {"std", "opt", "iec"}) {
    const ResResult r = residentialCalc(method, in, 240);
    // Every load category is non-zero here except none of the defaults being cleared, so a row
    // left out of the total would show up as a difference.
    double sum = 0;
    for (const ResRow& row : r.rows) sum += row.va;
    EXPECT_NEAR(r.totalVa, sum, 1e-9) << method;
  }
}

TEST(ResidentialLoad, ServiceSizes) {
  EXPECT_EQ(nextService(50), 100);
  EXPECT_EQ(nextService(200), 200);
  EXPECT_EQ(nextService(200.01), 225);
  EXPECT_EQ(nextService(400), 400);
  EXPECT_FALSE(nextService(400.01));
  EXPECT_FALSE(nextService(std::nan("")));
  // Dividing by a zero voltage gives infinite amps, which no service size covers.
  EXPECT_EQ(residentialCalc("std", defaultHome(), 0).serviceA, std::nullopt);
}

TEST(ResidentialLoad, InfiniteRangeOrCircuitsGiveNoServiceInsteadOfACount) {
  const double inf = std::numeric_limits<double>::infinity();
  ResInput range = defaultHome();
  range.rangeKw = inf;
  const ResResult standard = residentialCalc("std", range, 240);
  EXPECT_FALSE(standard.serviceA);
  EXPECT_EQ(standard.totalVa, inf);

  ResInput circuits = defaultHome();
  circuits.saCircuits = inf;
  const ResResult iec = residentialCalc("iec", circuits, 230);
  EXPECT_FALSE(iec.serviceA);

  ResInput huge = defaultHome();
  huge.saCircuits = 1e20;
  // 1e20 does not fit a 64-bit integer, so the count in the label has to be formatted from the
  // floating-point value.
  EXPECT_EQ(residentialCalc("iec", huge, 230).rows[1].label,
            "Socket circuits ×100000000000000000000 (largest 100% + 40% rest)");
}

TEST(ResidentialLoad, ServiceVoltagesCarryTheirDivisors) {
  ASSERT_EQ(kServiceVoltages.size(), 5u);
  EXPECT_EQ(kServiceVoltages[0].label, "120/240V 1Φ");
  EXPECT_EQ(kServiceVoltages[0].divisor, 240);
  // Three-phase amps are VA/(√3·V), so the entry carries √3·400 = 692.82 ready to be passed as the
  // divisor.
  EXPECT_EQ(kServiceVoltages[4].divisor, 692.82);
  EXPECT_EQ(kServiceVoltages[4].voltageText, "400");
  EXPECT_EQ(kServiceVoltages[4].divisorText, "√3·400");
}

}  // namespace
}  // namespace korvane
