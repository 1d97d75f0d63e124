/*
 * Evaluates a generator's fuel use, runtime and cost from the typed texts and builds the complete
 * page view. Every text needed is checked first; a failure gives the invalid-field view, and
 * otherwise fuelCalc supplies the figures for the headline, tiles, method lines and tank drawing.
 * Piped gas and stored fuel share the tank field, but it means a supply cap for one and a volume
 * for the other. Input labels are written last on both paths, because assigning the CalcView part
 * replaces them.
 */
#include "calculators/pages/generator_fuel_page.h"

#include <algorithm>

#include "calculators/calc_format.h"
#include "calculators/calculations/generator_fuel.h"
#include "calculators/pages/hours_minutes.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Rating, SFC & load > 0; tank/price ≥ 0.";
constexpr const char* kReference =
    "Fuel rate = rated kW × load% × SFC. Typical SFC: diesel ~0.25–0.30 L/kWh (≈0.27 at full "
    "load, higher at light load), propane ~0.40 L/kWh, natural gas ~0.30 m³/kWh (heating-value "
    "dependent). Light loading (<30%) worsens SFC and causes wet-stacking on diesels — run "
    "≥30–40%. Confirm SFC from the manufacturer datasheet at the actual load point.";
constexpr double kDefaultPf = 0.8;
constexpr double kMaxLoadPct = 110;
// A runtime of this many hours or more draws the tank full.
constexpr double kTankFullHours = 24;

// The fuel choice, and the labels that carry the fuel's unit; natural gas comes by pipe, so its
// "tank" is a cap on the supply rate.
void showInputs(GeneratorFuelView& view, const GeneratorFuelState& state, bool gas) {
  // The state's fuel must be a valid row of the fuels table, here and in generatorFuelView. The
  // same unit goes into three labels, so they change together with the fuel.
  const std::string unit(fuels.at(state.fuel).unit);
  view.inputs[kFuelChoice].selection = state.fuel;
  view.inputs[kFuelSfc.key].label = "Fuel rate (" + unit + "/kWh)";
  view.inputs[kFuelTank.key].label =
      gas ? "Supply cap (" + unit + "/h, 0=∞)" : "Tank size (" + unit + ")";
  view.inputs[kFuelPrice.key].label = "Fuel price (/" + unit + ")";
  // The power factor is dimmed exactly when the evaluation ignores its text.
  view.inputs[kFuelPf.key].dimmed = state.unit != "kVA";
}

}  // namespace

FuelPresetTexts fuelPresetTexts(int fuel) {
  const Fuel& f = fuels.at(fuel);
  return {numText(f.sfc), numText(f.price)};
}

std::string fuelHm(double hours) { return hoursMinutes(hours, "∞"); }

GeneratorFuelView generatorFuelView(const GeneratorFuelState& state, const FuelTexts& texts) {
  const Fuel& fuel = fuels.at(state.fuel);
  const bool gas = fuel.key == "ng";
  const bool kva = state.unit == "kVA";
  FieldChecks checks;
  const double rating = checks.require(kFuelRating.key, texts.rating, {FieldRule::above0});
  // Only read in kVA; outside (0, 1] it would turn the output negative or infinite.
  const double pf = kva ? checks.optional(kFuelPf.key, texts.pf, kDefaultPf,
                                          {FieldRule::above0, FieldRule::atMost1})
                        : kDefaultPf;
  const double load = checks.require(kFuelLoad.key, texts.load, {FieldRule::above0});
  // The upper limit is checked apart from the above-zero rule. Exactly 110% is accepted, while
  // 111% marks the field and leads to the invalid view.
  if (load > kMaxLoadPct) checks.mark(kFuelLoad.key);
  const double sfc = checks.require(kFuelSfc.key, texts.sfc, {FieldRule::above0});
  const double tank = checks.require(kFuelTank.key, texts.tank, {FieldRule::atLeast0});
  const double price = checks.require(kFuelPrice.key, texts.price, {FieldRule::atLeast0});

  GeneratorFuelView view;
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
    showInputs(view, state, gas);
    return view;
  }

  // A kVA rating becomes kW through the power factor, so 100 kVA at 0.8 counts as 80 kW; a kW
  // rating is used as it is. The load goes on to fuelCalc as a percentage, not a fraction.
  const double ratingKw = kva ? rating * pf : rating;
  const FuelResult f = fuelCalc(ratingKw, load, sfc, tank, price);
  const std::string unit(fuel.unit);
  // For gas the tank number is a flow limit, so it never counts as stored fuel. Runtime, full-tank
  // cost and the drawing's level are taken from the result only when this is true.
  const bool hasTank = !gas && tank > 0;
  const bool priced = price > 0;
  const std::string runtime = fuelHm(f.runtimeH);
  // Cost per kWh needs neither load nor rating: 0.27 per kWh at a price of 1.30 gives 0.351.
  const double perKwh = sfc * price;
  const std::string rate1 = fmtN(f.ratePerH, 1);
  const std::string out0 = fmtN(f.outKw, 0);
  const std::string day0 = fmtN(f.ratePerH * 24, 0);

  CalcResults r;
  // Compares unrounded hourly demand with the cap. A cap of 0 means no limit, demand equal to the
  // cap is accepted, and the results are still shown beneath the caveat.
  if (gas && tank > 0 && f.ratePerH > tank) {
    r.caveat =
        "Gas demand " + rate1 + " m³/h exceeds the supply cap of " + fmtN(tank, 1) + " m³/h.";
  }
  std::string supply = hasTank ? "runtime " + runtime : "continuous supply";
  if (priced) supply += " · " + fmtN(f.costPerH, 2) + "/h";
  r.headline = CalcHeadline{
      .label = "Fuel consumption",
      .value = rate1 + " " + unit + "/h",
      .valueSize = 30,
      .notes = {hintText(out0 + " kW out @ " + fmtN(load, 0) + "% load"), hintText(supply)}};
  r.tiles = {
      resultTile("Consumption", rate1, unit + "/h", true),
      resultTile("Output power", out0, "kW", true, fmtN(load, 0) + "% load"),
      resultTile("Runtime on tank", hasTank ? fmtN(f.runtimeH, 1) : "∞", "h", true,
                 hasTank ? runtime : "mains"),
      resultTile("24 h fuel", day0, unit, true),
      resultTile("Cost / hour", fmtN(f.costPerH, 2), "", true),
      resultTile("Cost / 24 h", fmtN(f.costPerDay, 0), "", true),
      resultTile("Cost / kWh", fmtN(perKwh, 3), "", true, "fuel only"),
      resultTile("Full tank cost", hasTank ? fmtN(f.tankCost, 0) : "—", "", true),
  };

  const std::string sfc3 = fmtN(sfc, 3);
  const std::string tank0 = fmtN(tank, 0);
  const std::string price2 = fmtN(price, 2);
  r.method = {
      eqLine("Output = rating × load% = " + fmtN(ratingKw, 0) + " × " + fmtN(load, 0) + "% = ",
             out0 + " kW"),
      eqLine("Fuel rate = output × SFC = " + out0 + " × " + sfc3 + " = ",
             rate1 + " " + unit + "/h"),
      eqLine("24 h fuel = rate × 24 = " + rate1 + " × 24 = ", day0 + " " + unit),
  };
  // The method lists only steps that apply: runtime needs a tank, the cost lines need a price
  // above 0, and the full-tank cost needs both. The tiles, by contrast, are a fixed set and show a
  // placeholder for a missing tank.
  if (hasTank) {
    r.method.push_back(eqLine("Runtime = tank / rate = " + tank0 + " / " + rate1 + " = ",
                              fmtN(f.runtimeH, 1) + " h"));
  }
  if (priced) {
    r.method.push_back(eqLine("Cost/h = rate × price = ", fmtN(f.costPerH, 2)));
    r.method.push_back(eqLine("Cost/24h = cost/h × 24 = ", fmtN(f.costPerDay, 0)));
    r.method.push_back(
        eqLine("Cost/kWh = SFC × price = " + sfc3 + " × " + price2 + " = ", fmtN(perKwh, 3)));
    if (hasTank) {
      r.method.push_back(eqLine("Full tank = tank × price = " + tank0 + " × " + price2 + " = ",
                                fmtN(f.tankCost, 0)));
    }
  }
  r.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  showInputs(view, state, gas);
  // Level is runtime over 24 h, not the share of the tank in use: 12 h draws half and 30 h is
  // clamped to 1. Without a tank it is drawn full and labelled as mains supply.
  view.tank =
      FuelTankDrawing{.level = hasTank ? std::clamp(f.runtimeH / kTankFullHours, 0.0, 1.0) : 1.0,
                      .text = hasTank ? runtime : "mains supply"};
  return view;
}

}  // namespace korvane
