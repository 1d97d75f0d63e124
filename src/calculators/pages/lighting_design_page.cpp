/*
 * Sizes a room's lighting by the lumen method and turns one set of texts into everything the page
 * shows. lightingDesignView checks the fields, gets the fixture count from lumenMethod and the
 * rows and columns from gridLayout, then derives spacing, cavity ratio, achieved level and power
 * density. Calculation stays in the chosen unit system throughout; only the power density is
 * converted, to show both units. switchUnitTexts and spaceTargetText supply new field texts for
 * the caller to apply. The field enum indexes the texts, keys and labels alike, so their order
 * must stay the same.
 */
#include "calculators/pages/lighting_design_page.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"
#include "calculators/calculations/lighting_design.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Dimensions, target, lumens > 0; CU & LLF ≤ 1.";
constexpr const char* kFixturesOutOfRange =
    "Fixture count out of range — check the dimensions and lumens.";
constexpr const char* kReference =
    "Lumen method (IES Lighting Handbook): N = (E·A)/(Φ·CU·LLF). 1 fc = 10.76 lux. Maintained "
    "levels per IES / EN 12464-1 (office ~300–500 lux, classroom ~300, retail ~500, warehouse "
    "~150–200). RCR = 5·h_rc·(L+W)/(L·W) sets the CU from manufacturer tables (with "
    "ceiling/wall/floor reflectances). LLF = LLD·LDD·… Verify spacing vs luminaire SHR, glare "
    "(UGR), uniformity, and LPD limits (ASHRAE 90.1 / IECC / Title 24). Average-illuminance "
    "screen — not a point-by-point photometric layout.";

// Indexed by LightingFieldId, so a new or moved field must change here, in the enum and in
// kLightingFields together.
constexpr const char* kLabels[] = {"Room length",           "Room width",
                                   "Ceiling height",        "Working plane height",
                                   "Target illuminance",    "Coefficient of utilization CU",
                                   "Light loss factor LLF", "Fixture lumens",
                                   "Fixture watts (opt.)",  "Max spacing ratio (SHR)"};

// Lower bound for the height between working plane and ceiling, which divides the spacing. A
// ceiling of 10 with a plane at 9.995 would leave 0.005 and is raised to 0.01.
constexpr double kMinCavity = 0.01;
constexpr double kDefaultShr = 1.5;
// Each direction has its own factor and both are used as multipliers. A change to one needs the
// matching change to its reciprocal.
constexpr double kFtToM = 0.3048;
constexpr double kMToFt = 3.280839895013123;
constexpr double kFcToLux = 10.7639;
constexpr double kLuxToFc = 0.09290312990644656;
constexpr double kM2PerFt2 = 0.092903;
constexpr double kFt2PerM2 = 10.7639;

const char* lengthUnit(int units) { return units == 1 ? "m" : "ft"; }
const char* levelUnit(int units) { return units == 1 ? "lux" : "fc"; }

}  // namespace

LightingTexts lightingDefaults() {
  LightingTexts t;
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = kLightingFields[i].initial;
  return t;
}

std::string lightingLabel(int field, int units) {
  const std::string label = kLabels[field];
  // Relies on the enum order: the four lengths come first, up to kLtWp, and the target follows
  // them.
  if (field <= kLtWp) return label + " (" + lengthUnit(units) + ")";
  if (field == kLtE) return label + " (" + levelUnit(units) + ")";
  return label;
}

// Each space type carries its own fc and lux figures, so nothing is converted here. Any units
// value other than 1 counts as imperial.
std::string spaceTargetText(int space, int units) {
  const SpaceType& s = kSpaceTypes.at(space);
  return fmtN(units == 1 ? s.lux : s.fc, 0);
}

// Returns the changes and leaves the texts alone. From imperial to metric, 60 ft becomes 18.29 m
// and 35 fc becomes 377 lux. Because the rounded text is what gets converted next time, 18.29 m
// goes back to 60.01 ft and not to 60.
std::vector<TextRewrite> switchUnitTexts(const LightingTexts& texts, int from, int to) {
  std::vector<TextRewrite> out;
  if (from == to) return out;
  const bool toMetric = to == 1;
  const auto convert = [&](int field, double factor, int decimals) {
    const std::optional<double> v = parseField(texts[field]);
    if (v && std::isfinite(*v)) out.push_back({field, fmtN(*v * factor, decimals)});
  };
  for (int field : {kLtL, kLtW, kLtH, kLtWp}) convert(field, toMetric ? kFtToM : kMToFt, 2);
  convert(kLtE, toMetric ? kFcToLux : kLuxToFc, 0);
  return out;
}

std::string FixtureGrid::caption() const {
  return std::to_string(rows) + " rows × " + std::to_string(cols) + " cols";
}

LightingView lightingDesignView(const LightingDesignState& state, const LightingTexts& texts) {
  // Named lists keep their backing arrays alive for the whole function, so several checks can
  // share them.
  const std::initializer_list<FieldRule> positive{FieldRule::above0};
  const std::initializer_list<FieldRule> fraction{FieldRule::above0, FieldRule::atMost1};
  const auto key = [](int field) { return kLightingFields[field].key; };
  FieldChecks checks;
  const double l = checks.require(key(kLtL), texts[kLtL], positive);
  const double w = checks.require(key(kLtW), texts[kLtW], positive);
  const double h = checks.require(key(kLtH), texts[kLtH], positive);
  const double wp = checks.require(key(kLtWp), texts[kLtWp], {FieldRule::atLeast0});
  const double e = checks.require(key(kLtE), texts[kLtE], positive);
  const double cu = checks.require(key(kLtCu), texts[kLtCu], fraction);
  const double llf = checks.require(key(kLtLlf), texts[kLtLlf], fraction);
  const double lm = checks.require(key(kLtLm), texts[kLtLm], positive);
  // A working plane at or above the ceiling leaves no room cavity to light.
  if (wp >= h) checks.mark(key(kLtWp));
  // Both optional fields bypass the checks, so bad text never blocks the result: unreadable watts
  // drop the load lines, and an unreadable limit falls back to 1.5.
  const std::optional<double> watts = parseField(texts[kLtWatts]);
  const double limit = parseField(texts[kLtShr]).value_or(kDefaultShr);

  LightingView view;
  // Replaces the CalcView part first and writes the labels second; the other way round the labels
  // would be lost. Only the fields up to kLtE have a unit in their label, and they need it on the
  // invalid and message paths too.
  const auto withLabels = [&](CalcView base) {
    static_cast<CalcView&>(view) = std::move(base);
    for (int field = kLtL; field <= kLtE; ++field) {
      view.inputs[key(field)].label = lightingLabel(field, state.units);
    }
    return view;
  };
  if (!checks.ok()) return withLabels(CalcView::invalidFields(checks.take(), kInvalid));

  const double area = l * w;
  const LumenResult lumen = lumenMethod(e, area, cu, llf, lm);
  // Without a fixture count there is no grid to lay out. The inputs passed their own checks, so
  // the page shows a message and marks no field.
  if (!lumen.fixtures) {
    CalcView message;
    message.message = CalcMessage{kFixturesOutOfRange, false};
    return withLabels(std::move(message));
  }
  const int n = *lumen.fixtures;
  const GridResult grid = gridLayout(n, l, w);
  const double cavity = std::max(h - wp, kMinCavity);
  // Columns divide the length and rows divide the width. The wider of the two spacings decides the
  // ratio: 7 columns and 5 rows in 60 × 40 ft give 8.57 and 8 ft, and over a 7.5 ft cavity that is
  // 1.14.
  const double sL = l / grid.colCount;
  const double sW = w / grid.rowCount;
  const double shr = std::max(sL, sW) / cavity;
  const bool overLimit = shr > limit;  // a limit that is not a number is never exceeded
  const double rcr = 5 * cavity * (l + w) / area;
  // Uses the rounded-up count, so the level normally ends above the target. Initial values need
  // 35·2400/(0.78·0.80) = 134615 lm, or 33.7 fixtures; 34 of them give 35.4 fc.
  const double achieved = n * lm * cu * llf / area;
  const bool metric = state.units == 1;
  const bool hasLoad = watts && *watts > 0;
  const double load = hasLoad ? n * *watts : 0;

  const std::string lu = lengthUnit(state.units);
  const std::string eu = levelUnit(state.units);
  const std::string ns = std::to_string(n);
  const std::string rows = std::to_string(grid.rowCount);
  const std::string cols = std::to_string(grid.colCount);
  const std::string req0 = fmtN(lumen.requiredLm, 0);
  const std::string achieved0 = fmtN(achieved, 0);
  const std::string limit1 = fmtN(limit, 1);
  const std::string area0 = fmtN(area, 0);
  const std::string l0 = fmtN(l, 0), w0 = fmtN(w, 0);
  const std::string cu2 = fmtN(cu, 2), llf2 = fmtN(llf, 2), lm0 = fmtN(lm, 0);

  CalcResults res;
  res.headline =
      CalcHeadline{.label = "Fixtures required",
                   .value = ns,
                   .valueSize = 30,
                   .notes = {joinSpans({hintText(rows + " × " + cols + " grid · achieved "),
                                        hintBold(achieved0 + " " + eu)}),
                             hintText(req0 + " lm total · RCR " + fmtN(rcr, 1))}};
  CalcResultTile shrTile =
      resultTile("Spacing ratio SHR", fmtN(shr, 2), "", true,
                 overLimit ? "> " + limit1 + " — add rows" : "≤ " + limit1 + " OK");
  // The tone has to be set before the tile is copied into the list below.
  if (overLimit) shrTile.tone = CalcTone::warn;
  res.tiles = {
      resultTile("Required lumens", req0, "lm", true),
      resultTile("Fixtures", ns, "", true, rows + " × " + cols),
      resultTile("Achieved level", achieved0, eu, true, "target " + fmtN(e, 0)),
      resultTile("Spacing", fmtN(sL, 1) + "×" + fmtN(sW, 1), lu, true),
      shrTile,
      resultTile("Room cavity ratio", fmtN(rcr, 2), "", true, "for CU lookup"),
  };
  res.method = {
      joinSpans({eqPlain("Area = " + l0 + "×" + w0 + " = "),
                 eqBold(area0 + " " + (metric ? "m²" : "ft²")),
                 eqPlain("; RCR = 5·h·(L+W)/(L·W) = 5·" + fmtN(cavity, 1) + "·(" + l0 + "+" + w0 +
                         ")/" + area0 + " = "),
                 eqBold(fmtN(rcr, 2))}),
      eqLine("Required lumens = E·A/(CU·LLF) = " + fmtN(e, 0) + "·" + area0 + "/(" + cu2 + "·" +
                 llf2 + ") = ",
             req0 + " lm"),
      joinSpans({eqPlain("N = ceil(req/fixture) = ceil(" + req0 + "/" + lm0 + ") = "), eqBold(ns),
                 eqPlain(" -> " + rows + "×" + cols + "; achieved = N·lm·CU·LLF/A = (" + ns +
                         ")·(" + lm0 + ")·(" + cu2 + ")·(" + llf2 + ")/(" + area0 + ") = "),
                 eqBold(achieved0 + " " + eu)}),
      joinSpans(
          {eqPlain("Spacing = L/cols × W/rows = " + l0 + "/" + cols + " × " + w0 + "/" + rows +
                   " = " + fmtN(sL, 1) + " × " + fmtN(sW, 1) + " " + lu + "; SHR = max(sp)/h = "),
           eqBold(fmtN(shr, 2)), eqPlain(" (limit " + limit1 + ")")}),
  };
  // Both densities are shown in either unit system, so one of them always needs the area
  // converted. For 34 fixtures of 36 W on 2400 ft² the load is 1224 W, which is 0.51 W/ft² or 5.5
  // W/m².
  if (hasLoad) {
    const double perM2 = metric ? load / area : load / (kM2PerFt2 * area);
    const double perFt2 = metric ? load / (kFt2PerM2 * area) : load / area;
    const std::string load0 = fmtN(load, 0);
    const std::string perM2Text = fmtN(perM2, 1);
    res.tiles.push_back(resultTile("Connected load", load0, "W", true));
    res.tiles.push_back(
        resultTile("Power density", perM2Text, "W/m²", true, fmtN(perFt2, 2) + " W/ft²"));
    res.method.push_back(eqLine("Connected load = N × " + fmtN(*watts, 0) + " W = ", load0 + " W"));
    res.method.push_back(eqLine("LPD = totalW / area = ", perM2Text + " W/m²"));
  }
  res.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  // The returned copy is ignored here because the grid still has to be added to view itself. The
  // two earlier returns skip this step, so the grid exists only alongside results.
  withLabels(CalcView::showing(std::move(res)));
  view.grid = FixtureGrid{grid.rowCount, grid.colCount, l, w};
  return view;
}

}  // namespace korvane
