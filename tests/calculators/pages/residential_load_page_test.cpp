// The residential load page's evaluation: each method's headline, tiles, breakdown and method
// lines, the empty-reads-zero rule, and the service above 400 A.
#include "calculators/pages/residential_load_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view_testing.h"

namespace korvane {
namespace {

using testing::boldOf;
using testing::spanText;

// Puts each row's label and value into one string, so a whole breakdown can be compared in one go,
// order included. The view must have a breakdown, because it is read without a check.
std::vector<std::string> breakdownOf(const ResidentialView& v) {
  std::vector<std::string> out;
  for (const BreakdownLine& l : v.breakdown->rows) out.push_back(l.label + " | " + l.value);
  return out;
}

// The connected general load is 3·2000 + 1500·2 + 1500·1 = 10 500 VA, of which 3000 + 0.35·7500 =
// 5625 counts. With 8000, 5000, 4500 and 10 800 the total is 33 925 VA, and over 240 V that is
// 141.4 A.
TEST(ResidentialLoadPage, StandardDefaults) {
  const ResidentialView v = residentialLoadView({}, {});
  ASSERT_TRUE(v.results);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Service current");
  EXPECT_EQ(h.value, "141.4 A");
  EXPECT_EQ(spanText(h.notes[0]), "total demand 33.92 kVA (33925 W) @ 120/240 V");
  EXPECT_EQ(boldOf(h.notes[0]), "33.92 kVA");
  // The service is the next listed size above the current, and the percentage is the share in use:
  // 141.4/150 = 94 %.
  EXPECT_EQ(spanText(h.notes[1]), "recommended service 150 A · 94% used");
  EXPECT_EQ(boldOf(h.notes[1]), "150 A");

  const auto& t = v.results->tiles;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].value, "33.92");
  EXPECT_EQ(t[0].note, "33925 W · 33.92 kW");
  EXPECT_EQ(t[1].value, "141.4");
  EXPECT_EQ(t[2].value, "150");
  // The general load before its demand factor, 10 500 VA. The note splits it into 6.0 for lighting
  // and 4.5 for the small-appliance and laundry circuits.
  EXPECT_EQ(t[3].value, "10.5");
  EXPECT_EQ(t[3].note, "6.0 light +4.5");

  // The electric vehicle load is zero by default and gets no row. The water heater counts under
  // fixed appliances, which is where the 4500 VA comes from.
  EXPECT_EQ(breakdownOf(v), (std::vector<std::string>{
                                "General lighting + SA + laundry (demand) | 5625 VA",
                                "Range (Table 220.55 Col C) | 8000 VA",
                                "Dryer (220.54) | 5000 VA",
                                "Fixed appliances (100%) | 4500 VA",
                                "HVAC — larger of heat/cool (220.60) | 10800 VA",
                            }));
  EXPECT_EQ(v.breakdown->total.value, "33925 VA");

  // Collects the lines in a lambda called on the spot, so the list can be const and a failure
  // prints all the lines side by side.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (const SpanList& l : v.results->method) out.push_back(spanText(l));
    return out;
  }();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "General connected = (VA/ft²)·area + 1500·N_SA + 1500·N_laundry = "
                       "3.0·2000 + 1500·2 + 1500·1 = 10500 VA",
                       "General demand (220.42): 3000 + 0.35·(min(G,120000)-3000) = 3000 + "
                       "0.35·7500 = 5625 VA",
                       "  (Table 220.42: 3 kVA @100%, next 117 kVA @35%, >120 kVA @25%)",
                       "Range (220.55 Col C): 8000 (≤12 kW) = 8000 = 8000 VA",
                       "Dryer (220.54): max(5000, P_dryer) = max(5000, 5.0·1000) = 5000 VA",
                       "Fixed appliances (220.53): (P_WH + P_fixed)·DF = (4.5·1000 + "
                       "0.0·1000)·1.0 = 4500 VA",
                       "  (DF = 1.0 (<4 fastened))",
                       "HVAC (220.60 noncoincident): max(P_heat, P_cool) = max(0.0·1000, "
                       "10.8·1000) = 10800 VA",
                       "Total demand = Σ rows = 33925 VA; I = total / V_divisor = 33925/240 = "
                       "141.4 A -> 150 A service",
                   }));
  // The last line has two bold runs, the total and the current, which the helper joins without a
  // space.
  EXPECT_EQ(boldOf(v.results->method.back()), "33925 VA141.4 A");
}

TEST(ResidentialLoadPage, OptionalMethodAlwaysShowsBothRows) {
  ResidentialLoadState opt;
  // Method 1 is the optional calculation. The appliances add 12 000 + 5000 + 4500 = 21 500 VA to
  // the general 10 500, and 40 % of what lies above 10 000 gives 18 800. With 10 800 for cooling,
  // 29 600/240 = 123.3 A.
  opt.method = 1;
  const ResidentialView v = residentialLoadView(opt, {});
  EXPECT_EQ(v.results->headline->value, "123.3 A");
  EXPECT_EQ(v.results->tiles[2].value, "125");
  EXPECT_EQ(breakdownOf(v),
            (std::vector<std::string>{"220.82(B): 100%·10kVA + 40%·remainder | 18800 VA",
                                      "220.82(C): HVAC larger of AC 100% / heat 65% | 10800 VA"}));
  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(spanText(m[1]),
            "220.82(B): S_B = genConn + Σ(appliance VA) = 10500 + 21500 = 32000 VA");
  EXPECT_EQ(spanText(m[2]),
            "220.82(B) demand: 10000 + 0.40·(S_B - 10000) = 10000 + 0.40·(32000 - 10000) = "
            "18800 VA");
  // The heating factor depends on the heat system: 0.65 for central here, and 1.0 for the heat
  // pump chosen below.
  EXPECT_EQ(spanText(m[4]), "  (heat type central, f = 0.65)");

  ResidentialTexts noHvac;
  // An empty cooling load reads as zero, and heating is zero already, so the second part comes to
  // 0 VA. Its row stays in the breakdown even so, unlike the empty loads of the standard method.
  noHvac.cool = "";
  opt.heatSystem = "hp";
  const ResidentialView z = residentialLoadView(opt, noHvac);
  ASSERT_EQ(z.breakdown->rows.size(), 2u);
  EXPECT_EQ(z.breakdown->rows[1].label, "220.82(C): HVAC larger of AC 100% / heat 100%");
  EXPECT_EQ(z.breakdown->rows[1].value, "0 VA");
  EXPECT_EQ(spanText(z.results->method[3]),
            "220.82(C): max(P_cool·100%, P_heat·f) = max(0.0·1000, 0.0·1000·1.0) = 0 VA");
}

TEST(ResidentialLoadPage, IecMethodAt230V) {
  ResidentialLoadState iec;
  // Method 2 is the IEC calculation, and voltage 2 selects 230 V, which serves as the divisor: 36
  // 094/230 = 156.9 A, so the next size is 175.
  iec.method = 2;
  iec.voltage = 2;
  const ResidentialView v = residentialLoadView(iec, {});
  EXPECT_EQ(v.results->headline->value, "156.9 A");
  EXPECT_EQ(v.results->tiles[2].value, "175");
  EXPECT_EQ(v.breakdown->rows.size(), 6u);
  EXPECT_EQ(v.breakdown->rows[1].label, "Socket circuits ×3 (largest 100% + 40% rest)");
  // One circuit is 16·230 = 3680 VA. The first counts in full and the other two at 40 %, so the
  // factor is 1.8 and the result 6624.
  EXPECT_EQ(v.breakdown->rows[1].value, "6624 VA");
  EXPECT_EQ(spanText(v.results->headline->notes[0]), "total demand 36.09 kVA (36094 W) @ 230 V");
  // Lighting, sockets and cooking with their notes, water heater, dryer, HVAC: no fixed, no EV.
  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 10u);
  EXPECT_EQ(spanText(m[2]),
            "Socket circuits (×3): I_socket × V_LN × [1 + 0.4·(n-1)] = (16 × 230) × [1 + "
            "0.4·(3-1)] = 6624 VA");
  // The part of the 12 000 VA range above 2300 counts at 30 %: 2300 + 0.30·9700 = 5210.
  EXPECT_EQ(spanText(m[4]),
            "Cooking (10 A + 30% over): 2300 + 0.30·(P_range - 2300) = 2300 + 0.30·(12000 - "
            "2300) = 5210 VA");
  EXPECT_EQ(spanText(m[5]), "  (threshold = 10 A × 230 V = 2300 VA)");

  ResidentialTexts fixed;
  fixed.fixed = "2";
  fixed.nfix = "0";  // taken as one appliance: all of it at 100 %
  const ResidentialView f = residentialLoadView(iec, fixed);
  bool found = false;
  // The fixed-appliance line is looked up by its opening words, because its place depends on which
  // other loads have lines. The flag makes the test fail if no such line exists; without it the
  // loop would pass having checked nothing.
  for (std::size_t i = 0; i < f.results->method.size(); ++i) {
    if (spanText(f.results->method[i]).starts_with("Fixed appliances")) {
      found = true;
      EXPECT_EQ(spanText(f.results->method[i]),
                "Fixed appliances (largest 100% + 40% rest): (P_fix/n_f) + 0.4·P_fix·(n_f-1)/n_f "
                "= (2000/1) + 0.4·2000·(1-1)/1 = 2000 VA");
      // The note on the count comes directly after its formula, and shows that the typed 0 was
      // raised to 1.
      EXPECT_EQ(spanText(f.results->method[i + 1]), "  (n_f = max(1, N_fastened) = 1)");
    }
  }
  EXPECT_TRUE(found);
}

TEST(ResidentialLoadPage, EmptyReadsZeroAndRangesAreChecked) {
  constexpr const char* kMessage = "Area, VA/area, SA & laundry > 0; other loads ≥ 0.";
  struct Row {
    // A pointer to member, so each row can change one field of otherwise valid texts.
    std::string ResidentialTexts::*field;
    const char* text;
    const char* key;  // nullptr: valid
  };
  // An empty text reads as zero, which is fine for the vehicle load but not for laundry, which
  // must be above zero. So the same blank is valid in one row and an error in another. Trailing
  // letters as in "5kW", negative numbers and infinity are rejected.
  const Row rows[] = {
      {&ResidentialTexts::laundry, "", "laundry"},     {&ResidentialTexts::dryer, "5kW", "dryer"},
      {&ResidentialTexts::dryer, "-1", "dryer"},       {&ResidentialTexts::area, "0", "area"},
      {&ResidentialTexts::range, "Infinity", "range"}, {&ResidentialTexts::ev, "", nullptr},
      {&ResidentialTexts::nfix, " ", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ResidentialTexts t;
    t.*row.field = row.text;
    const ResidentialView v = residentialLoadView({}, t);
    if (row.key) {
      EXPECT_FALSE(v.results);
      // The breakdown goes along with the results, so no old rows can stay beside the message.
      EXPECT_FALSE(v.breakdown);
      EXPECT_EQ(v.message->text, kMessage);
      EXPECT_EQ(v.invalid, std::set<std::string>{row.key});
    } else {
      EXPECT_TRUE(v.results);
    }
  }
}

TEST(ResidentialLoadPage, AreaInSquareMetresAndServiceAbove400A) {
  ResidentialLoadState metric;
  metric.areaUnit = "m";
  const ResidentialView m = residentialLoadView(metric, {});
  EXPECT_EQ(m.results->tiles[3].value, "69.1");  // 2000 m² × 10.7639 × 3 VA + 4500 VA

  ResidentialTexts big;
  // 100 kW on top of the default 33 925 VA is 133 925 VA, or about 558 A at 240 V, beyond the
  // largest listed service.
  big.ev = "100";
  const ResidentialView v = residentialLoadView({}, big);
  EXPECT_EQ(v.results->tiles[2].value, ">400");
  // With no listed size to divide by, the share in use is given as 0 %.
  EXPECT_EQ(spanText(v.results->headline->notes[1]), "recommended service >400 A · 0% used");
  EXPECT_TRUE(spanText(v.results->method.back()).ends_with(" -> >400 A service"));
  // The vehicle line comes last of the loads, just before the total, and is taken at its full 100
  // %.
  EXPECT_EQ(spanText(v.results->method[v.results->method.size() - 2]),
            "EV (100%): P_EV = 100.0·1000 = 100000 VA");
}

}  // namespace
}  // namespace korvane
