// The generator fuel calculation and page evaluation: defaults, tank and price edge cases, the
// fuel presets, natural gas without a tank, the rating units and the hours-and-minutes text.
#include "calculators/pages/generator_fuel_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calculators/calculations/generator_fuel.h"

namespace korvane {
namespace {

// Checks the fuel arithmetic by itself and then the page view built from it. generatorFuelView
// takes the choices, such as fuel and rating unit, apart from the typed texts, and returns tiles,
// method lines, a tank gauge and input states. Most tests start from the defaults, a 100 kW set at
// 75% load with a 500 L tank, and change one text to see which parts of the view follow. The
// helpers below reduce a view to plain strings, and this one joins the spans of a line without
// their styling.
std::string textOf(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// Keeps the order of the tiles, so comparing the whole list also pins their order and number. The
// view must hold results, because they are dereferenced without a check.
std::vector<std::string> tileValues(const GeneratorFuelView& v) {
  std::vector<std::string> out;
  for (const CalcResultTile& t : v.results->tiles) out.push_back(t.value);
  return out;
}

std::vector<std::string> methodTexts(const GeneratorFuelView& v) {
  std::vector<std::string> out;
  for (const SpanList& line : v.results->method) out.push_back(textOf(line));
  return out;
}

// The returned reference points into the view, so the view has to outlive it. A missing label is
// recorded as a failure and yields a static empty tile, which lets the test go on without a
// dangling reference.
const CalcResultTile& tileOf(const GeneratorFuelView& view, const std::string& label) {
  for (const CalcResultTile& t : view.results->tiles) {
    if (t.label == label) return t;
  }
  ADD_FAILURE() << "no tile " << label;
  static const CalcResultTile none;
  return none;
}

TEST(FuelCalc, RatesRuntimeAndCosts) {
  // 100 × 75% = 75 kW, times 0.27 = 20.25 L/h. The 500 L tank then lasts 500 / 20.25 = 24.69 h, an
  // hour costs 20.25 × 1.3 = 26.325, and a day costs 24 times that.
  const FuelResult r = fuelCalc(100, 75, 0.27, 500, 1.3);
  EXPECT_DOUBLE_EQ(r.outKw, 75);
  EXPECT_DOUBLE_EQ(r.ratePerH, 20.25);
  EXPECT_NEAR(r.runtimeH, 24.691, 1e-3);
  EXPECT_NEAR(r.costPerH, 26.325, 1e-9);
  EXPECT_NEAR(r.costPerDay, 631.8, 1e-9);
  EXPECT_DOUBLE_EQ(r.tankCost, 650);
  // A rating of zero burns nothing, so the tank lasts for ever and the runtime is infinite.
  EXPECT_EQ(fuelCalc(0, 75, 0.27, 500, 1.3).runtimeH, std::numeric_limits<double>::infinity());
}

TEST(GeneratorFuelPage, DefaultsShowHeadlineTilesMethodAndAFullTank) {
  const GeneratorFuelView v = generatorFuelView({}, {});
  ASSERT_TRUE(v.results);
  EXPECT_FALSE(v.results->caveat);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Fuel consumption");
  EXPECT_EQ(h.value, "20.3 L/h");  // 20.25 is a tie and rounds away from zero
  ASSERT_EQ(h.notes.size(), 2u);
  EXPECT_EQ(textOf(h.notes[0]), "75 kW out @ 75% load");
  // 26.325 has no exact double, so it is not a true tie like 20.25 and prints as 26.32.
  EXPECT_EQ(textOf(h.notes[1]), "runtime 24h 41m · 26.32/h");
  EXPECT_EQ(tileValues(v), (std::vector<std::string>{"20.3", "75", "24.7", "486", "26.32", "632",
                                                     "0.351", "650"}));
  EXPECT_EQ(tileOf(v, "Consumption").unit, "L/h");
  EXPECT_EQ(tileOf(v, "Output power").note, "75% load");
  EXPECT_EQ(tileOf(v, "Runtime on tank").note, "24h 41m");
  EXPECT_EQ(tileOf(v, "24 h fuel").unit, "L");
  EXPECT_EQ(tileOf(v, "Cost / kWh").note, "fuel only");
  for (const CalcResultTile& t : v.results->tiles) EXPECT_TRUE(t.computed) << t.label;
  // The lines print rounded figures but calculate with the unrounded rate: 20.25 × 24 = 486, while
  // the printed 20.3 × 24 would give 487.
  EXPECT_EQ(methodTexts(v), (std::vector<std::string>{
                                "Output = rating × load% = 100 × 75% = 75 kW",
                                "Fuel rate = output × SFC = 75 × 0.270 = 20.3 L/h",
                                "24 h fuel = rate × 24 = 20.3 × 24 = 486 L",
                                "Runtime = tank / rate = 500 / 20.3 = 24.7 h",
                                "Cost/h = rate × price = 26.32",
                                "Cost/24h = cost/h × 24 = 632",
                                "Cost/kWh = SFC × price = 0.270 × 1.30 = 0.351",
                                "Full tank = tank × price = 500 × 1.30 = 650",
                            }));
  // Comparing the spans themselves also checks which part is bold, which methodTexts cannot see.
  EXPECT_EQ(v.results->method[0],
            joinSpans({eqPlain("Output = rating × load% = 100 × 75% = "), eqBold("75 kW")}));
  ASSERT_TRUE(v.tank);
  EXPECT_DOUBLE_EQ(v.tank->level, 1);  // 24.7 h is more than a day
  EXPECT_EQ(v.tank->text, "24h 41m");
  // The power factor has no effect while the rating is in kW, so its input is dimmed.
  EXPECT_TRUE(v.inputState("pf").dimmed);
  EXPECT_EQ(v.inputState("sfc").label, "Fuel rate (L/kWh)");
  EXPECT_EQ(v.inputState("tank").label, "Tank size (L)");
  EXPECT_EQ(v.inputState("price").label, "Fuel price (/L)");
}

// With no tank there is no runtime to count and no fill to price, so those two method lines go,
// leaving six of eight. The gauge shows full instead of empty.
TEST(GeneratorFuelPage, TankOfZeroMeansMainsSupply) {
  FuelTexts texts;
  texts.tank = "0";
  const GeneratorFuelView v = generatorFuelView({}, texts);
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "continuous supply · 26.32/h");
  EXPECT_EQ(tileOf(v, "Runtime on tank").value, "∞");
  EXPECT_EQ(tileOf(v, "Runtime on tank").note, "mains");
  EXPECT_EQ(tileOf(v, "Full tank cost").value, "—");
  EXPECT_EQ(v.results->method.size(), 6u);
  for (const std::string& line : methodTexts(v)) {
    EXPECT_EQ(line.find("Runtime"), std::string::npos);
    EXPECT_EQ(line.find("Full tank"), std::string::npos);
  }
  EXPECT_DOUBLE_EQ(v.tank->level, 1);
  EXPECT_EQ(v.tank->text, "mains supply");

  // The gauge is the runtime as a share of 24 h: 250 / 20.25 = 12.3 h, or about 0.51.
  texts.tank = "250";  // about half a day
  EXPECT_NEAR(generatorFuelView({}, texts).tank->level, 250 / 20.25 / 24, 1e-12);
}

// The tiles stay and show zeros, but the three running cost lines and the full tank line leave the
// method, and the headline note loses its cost part.
TEST(GeneratorFuelPage, PriceOfZeroDropsTheCosts) {
  FuelTexts texts;
  texts.price = "0";
  const GeneratorFuelView v = generatorFuelView({}, texts);
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "runtime 24h 41m");
  EXPECT_EQ(tileOf(v, "Cost / hour").value, "0.00");
  EXPECT_EQ(tileOf(v, "Cost / 24 h").value, "0");
  EXPECT_EQ(tileOf(v, "Cost / kWh").value, "0.000");
  EXPECT_EQ(tileOf(v, "Full tank cost").value, "0");
  EXPECT_EQ(v.results->method.size(), 4u);
}

// Preset texts carry no padding zeros, so 0.3 is not written as 0.30. Choosing a fuel in the state
// does not rewrite the texts by itself, which is why the view below gets both the fuel and its
// texts.
TEST(GeneratorFuelPage, FuelPresetsWriteShortestTexts) {
  struct Row {
    int fuel;
    const char* sfc;
    const char* price;
  };
  for (const Row& r : {Row{0, "0.27", "1.3"}, Row{1, "0.3", "0.45"}, Row{2, "0.4", "0.9"}}) {
    EXPECT_EQ(fuelPresetTexts(r.fuel).sfc, r.sfc);
    EXPECT_EQ(fuelPresetTexts(r.fuel).price, r.price);
  }
  FuelTexts texts;
  texts.sfc = "0.4";
  texts.price = "0.9";
  const GeneratorFuelView v = generatorFuelView({.fuel = 2}, texts);
  EXPECT_EQ(v.results->headline->value, "30.0 L/h");
  EXPECT_EQ(v.inputState("tank").label, "Tank size (L)");
  EXPECT_EQ(v.inputState("fuel").selection, 2);
}

TEST(GeneratorFuelPage, NaturalGasHasASupplyCapNotATank) {
  FuelTexts texts;
  texts.sfc = "0.3";
  texts.price = "0.45";
  // 75 kW × 0.3 = 22.5 m³/h, and at 0.45 that costs 10.125 an hour, shown as 10.13. The tank text
  // still holds the default 500, which is now read as a flow limit.
  GeneratorFuelView v = generatorFuelView({.fuel = 1}, texts);
  EXPECT_EQ(v.inputState("sfc").label, "Fuel rate (m³/kWh)");
  EXPECT_EQ(v.inputState("tank").label, "Supply cap (m³/h, 0=∞)");
  EXPECT_EQ(v.inputState("price").label, "Fuel price (/m³)");
  EXPECT_EQ(v.results->headline->value, "22.5 m³/h");
  // A cap of 500 m³/h is never hours of runtime nor a tank to price.
  EXPECT_FALSE(v.results->caveat);
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "continuous supply · 10.13/h");
  EXPECT_EQ(tileOf(v, "Runtime on tank").value, "∞");
  EXPECT_EQ(tileOf(v, "Runtime on tank").note, "mains");
  EXPECT_EQ(tileOf(v, "Full tank cost").value, "—");
  EXPECT_EQ(tileOf(v, "24 h fuel").unit, "m³");
  EXPECT_EQ(v.results->method.size(), 6u);
  EXPECT_DOUBLE_EQ(v.tank->level, 1);
  EXPECT_EQ(v.tank->text, "mains supply");

  // The demand of 22.5 is above this cap, which adds a caveat while the results stay.
  texts.tank = "20";
  v = generatorFuelView({.fuel = 1}, texts);
  EXPECT_EQ(v.results->caveat, "Gas demand 22.5 m³/h exceeds the supply cap of 20.0 m³/h.");
  texts.tank = "0";  // no cap
  EXPECT_FALSE(generatorFuelView({.fuel = 1}, texts).results->caveat);
  // A negative cap is refused just as a negative tank size is.
  texts.tank = "-1";
  EXPECT_EQ(generatorFuelView({.fuel = 1}, texts).invalid, std::set<std::string>{"tank"});
}

TEST(GeneratorFuelPage, RatingInKvaUsesThePowerFactor) {
  FuelTexts texts;
  // An empty power factor counts as 0.8, so 100 kVA becomes 80 kW and 75% load gives 60 kW. Typed
  // values that are zero, negative, above 1 or not a number are refused instead.
  texts.pf = "";
  GeneratorFuelView v = generatorFuelView({.unit = "kVA"}, texts);
  EXPECT_FALSE(v.inputState("pf").dimmed);
  EXPECT_EQ(textOf(v.results->headline->notes[0]), "60 kW out @ 75% load");  // 100 × 0.8 × 75%
  EXPECT_EQ(textOf(v.results->method[0]), "Output = rating × load% = 80 × 75% = 60 kW");

  for (const char* pf : {"0", "-0.5", "1.2", "x"}) {
    SCOPED_TRACE(pf);
    texts.pf = pf;
    v = generatorFuelView({.unit = "kVA"}, texts);
    EXPECT_FALSE(v.results);
    EXPECT_EQ(v.invalid, std::set<std::string>{"pf"});
    // The same bad text must not block a rating in kW, which does not use it.
    EXPECT_TRUE(generatorFuelView({}, texts).results);  // ignored in kW
  }
}

TEST(GeneratorFuelPage, Validation) {
  struct Case {
    // A pointer to member lets each row name the text that it overwrites.
    std::string FuelTexts::*field;
    const char* text;
    const char* key;  // nullptr when valid
  };
  // Load may reach 110% inclusive, so 110 passes and 110.5 does not. The other inputs need finite
  // numbers, and the word Infinity is refused as a price.
  const Case cases[] = {
      {&FuelTexts::load, "110", nullptr}, {&FuelTexts::load, "110.5", "load"},
      {&FuelTexts::load, "0", "load"},    {&FuelTexts::rating, "", "rate"},
      {&FuelTexts::rating, "0", "rate"},  {&FuelTexts::sfc, "0", "sfc"},
      {&FuelTexts::sfc, "abc", "sfc"},    {&FuelTexts::tank, "-1", "tank"},
      {&FuelTexts::price, "", "price"},   {&FuelTexts::price, "Infinity", "price"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FuelTexts texts;
    texts.*c.field = c.text;
    const GeneratorFuelView v = generatorFuelView({}, texts);
    EXPECT_EQ(bool(v.results), c.key == nullptr);
    EXPECT_EQ(bool(v.tank), c.key == nullptr);
    if (c.key) {
      EXPECT_EQ(v.message->text, "Rating, SFC & load > 0; tank/price ≥ 0.");
      // Comparing the whole set also shows that no other input is blamed for the bad one.
      EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
      EXPECT_EQ(v.inputState("tank").label, "Tank size (L)");  // labels follow the fuel anyway
    }
  }
}

// Times under an hour are written in minutes alone, and a full hour starts the other form. NaN
// prints as infinity, so a runtime without a meaning cannot show up as a number.
TEST(FuelHm, MinutesHoursAndInfinity) {
  EXPECT_EQ(fuelHm(0.75), "45 min");
  EXPECT_EQ(fuelHm(1), "1h 0m");
  EXPECT_EQ(fuelHm(20.0 / 3), "6h 40m");
  EXPECT_EQ(fuelHm(std::numeric_limits<double>::infinity()), "∞");
  EXPECT_EQ(fuelHm(std::nan("")), "∞");
}

}  // namespace
}  // namespace korvane
