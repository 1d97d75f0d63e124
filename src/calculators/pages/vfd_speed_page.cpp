/*
 * Evaluates a motor on a variable frequency drive and works out the geometry of the page's two
 * drawings. vfdSpeedView checks the texts, brings either mode to one output frequency, and derives
 * speeds, voltage and operating region from it, so everything after that step is shared by both
 * modes. Its VfdDrawing carries the raw numbers that vfdDial and vfdCurve take as arguments to
 * place the needle and the operating point. dashSegments is independent geometry that cuts a line
 * into dashes.
 */
#include "calculators/pages/vfd_speed_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "calculators/calc_format.h"
#include "calculators/calculations/vfd_speed.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Enter valid values (slip 0–100%).";
constexpr const char* kReference =
    "nₛ = 120·f/p (IEC 60034); n = nₛ(1−s); slip s = (nₛ−n)/nₛ. Constant V/f below base "
    "frequency (constant torque); above base voltage saturates → field weakening, torque falls "
    "∝ 1/f.";
constexpr const char* kOverMax = " ⚠ Output exceeds max frequency.";

}  // namespace

VfdView vfdSpeedView(const VfdSpeedState& state, const VfdTexts& texts) {
  const bool byFrequency = state.mode == 0;
  FieldChecks checks;
  const double slip = checks.require(kVfdSlip.key, texts.slip, {FieldRule::atLeast0});
  // The upper bound is exclusive because a slip of 100% would make the divisor 1 − s zero below.
  // checks.ok() speaks for the slip alone here, as no other field has been checked yet, so this
  // line has to stay directly after the slip's check.
  if (checks.ok() && slip >= 100) checks.mark(kVfdSlip.key);
  // Just the active mode's field is checked, so unreadable text left in the hidden one cannot
  // block the result.
  const double given = byFrequency
                           ? checks.require(kVfdFout.key, texts.fout, {FieldRule::atLeast0})
                           : checks.require(kVfdNout.key, texts.nout, {FieldRule::atLeast0});
  const double volts = checks.require(kVfdVolts.key, texts.volts, {FieldRule::atLeast0});
  const double fmax = checks.require(kVfdFmax.key, texts.fmax, {FieldRule::atLeast0});

  VfdView view;
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
  }
  // Visibility is written after the assignment above because that replaces the whole CalcView
  // part, inputs included. It comes before the return so that an invalid page still shows the
  // right field for its mode.
  view.inputs[kVfdFout.key].shown = byFrequency;
  view.inputs[kVfdNout.key].shown = !byFrequency;
  if (view.message) return view;

  const int p = state.poles;
  const double fb = state.baseHz;
  const double s = slip / 100;
  // Speed mode undoes the slip first and then the pole formula: 900 rpm at 3% slip is 900 / 0.97 =
  // 927.8 rpm synchronous, and with 4 poles 927.8 · 4 / 120 = 30.9 Hz.
  const double f = byFrequency ? given : given / (1 - s) * p / 120;
  const VfdResult speeds = vfd(p, f, s);
  // The base frequency itself still counts as constant torque. The voltage has no jump there,
  // since volts / fb · f equals volts when f is fb.
  const bool weakening = f > fb;
  const double voltsPerHz = volts / fb;
  // With 400 V at 50 Hz the ratio is 8 V/Hz, so 30 Hz gives 240 V, while 60 Hz stays at 400 V.
  const double outVolts = weakening ? volts : volts / fb * f;
  // The base speed includes the same slip as the actual speed, so the percentage compares like
  // with like: 4 poles, 50 Hz and 3% slip give 1455 rpm, and 873 rpm at 30 Hz is 60% of it.
  const double baseSpeed = fb * 120 / p * (1 - s);
  const double percent = baseSpeed > 0 ? speeds.actual / baseSpeed * 100 : 0;
  // Exceeding the maximum does not invalidate the page; it only appends a warning to the reference
  // text.
  const bool overMax = f > fmax;
  const double slipSpeed = speeds.synchronous - speeds.actual;
  const std::string ps = std::to_string(p);
  const std::string fbs = std::to_string(state.baseHz);

  CalcResults r;
  CalcResultTile region =
      resultTile("V/f region", weakening ? "Field weakening" : "Constant torque", "", true,
                 weakening ? "torque ∝ 1/f" : "full torque");
  region.valueSize = 17;
  r.tiles = {
      resultTile("Synchronous speed", fmtN(speeds.synchronous, 0), "rpm", true,
                 "at " + fmtN(f, 1) + " Hz"),
      resultTile("Actual speed", fmtN(speeds.actual, 0), "rpm", byFrequency,
                 "slip " + fmtN(slipSpeed, 0) + " rpm"),
      resultTile("Output frequency", fmtN(f, 1), "Hz", !byFrequency),
      resultTile("% of base speed", fmtN(percent, 0), "%", true),
      region,
      resultTile("Output voltage", fmtN(outVolts, 0), "V", true,
                 "V/f " + fmtN(voltsPerHz, 1) + " V/Hz"),
      resultTile("Base speed", fmtN(baseSpeed, 0), "rpm", true, "at " + fbs + " Hz"),
      resultTile("Slip", fmtN(100 * s, 1), "%", false),
  };

  const std::string s3 = fmtN(s, 3);
  // The frequency is a derived value in speed mode only, so its step is listed there and left out
  // when it was typed.
  if (!byFrequency) {
    r.method.push_back(eqLine(
        "f = (n/(1−s))·p/120 = (" + fmtN(given, 0) + "/" + fmtN(1 - s, 3) + ")·" + ps + "/120 = ",
        fmtN(f, 2) + " Hz"));
  }
  // Rounding happens only in the printed text. The calculation keeps full precision, so redoing a
  // step from the printed figures can differ slightly in the last digit.
  r.method.push_back(eqLine("nₛ = 120·f/p = 120·" + fmtN(f, 1) + "/" + ps + " = ",
                            fmtN(speeds.synchronous, 1) + " rpm"));
  r.method.push_back(eqLine("n = nₛ·(1−s) = " + fmtN(speeds.synchronous, 1) + "·(1−" + s3 + ") = ",
                            fmtN(speeds.actual, 1) + " rpm"));
  r.method.push_back(
      eqLine("n_base = (120·f_base/p)·(1−s) = (120·" + fbs + "/" + ps + ")·(1−" + s3 + ") = ",
             fmtN(baseSpeed, 0) + " rpm"));
  r.method.push_back(eqLine(
      "% base = n/n_base·100 = " + fmtN(speeds.actual, 0) + "/" + fmtN(baseSpeed, 0) + "·100 = ",
      fmtN(percent, 0) + "%"));
  r.method.push_back(
      eqLine(weakening ? "V_out = V_rated (clamped, field weakening) = "
                       : "V_out = (V/f_base)·f = " + fmtN(voltsPerHz, 1) + "·" + fmtN(f, 1) + " = ",
             fmtN(outVolts, 0) + " V"));
  r.method.push_back(eqPlain(std::string("Region: ") +
                             (weakening ? "f > f_base → V clamped, field weakening (torque ∝ 1/f)"
                                        : "f ≤ f_base → constant V/f, full torque")));
  r.reference =
      joinSpans({citeLead(),
                 SpanList{{std::string(kReference) + (overMax ? kOverMax : ""), SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  // Set a second time because CalcView::showing has just replaced the inputs written earlier.
  view.inputs[kVfdFout.key].shown = byFrequency;
  view.inputs[kVfdNout.key].shown = !byFrequency;
  // The dial's full scale is the synchronous speed at the maximum frequency, without slip: 120 ·
  // 60 / 4 = 1800 rpm.
  view.drawing = VfdDrawing{speeds.actual, 120 * fmax / p, fb, f, fmax, voltsPerHz, volts};
  return view;
}

// The angle runs from π at standstill to 0 at full scale, and the sine is subtracted because y
// grows downwards. The needle therefore points left at (58, 130) for 0, straight up at (150, 38)
// for half and right at (242, 130) for full scale. The floor of 1 on the scale avoids dividing by
// zero when the maximum frequency is 0.
VfdDial vfdDial(double speed, double fullScale) {
  const double fraction = std::clamp(speed / std::max(fullScale, 1.0), 0.0, 1.0);
  const double theta = (1 - fraction) * std::numbers::pi;
  return {fraction,
          {VfdDial::kCentre.x + VfdDial::kRadius * std::cos(theta),
           VfdDial::kCentre.y - VfdDial::kRadius * std::sin(theta)}};
}

// baseHz must be above 0, as it divides the share. The 1.2 factor keeps the base point short of
// the axis end. For base 50, operating 30 and maximum 60 Hz the axis ends at 60, the base lies at
// x 356.7, the point at x 230, and its share of 0.6 puts it at y 120 − 0.6 · 102 = 58.8.
VfdCurve vfdCurve(double baseHz, double f, double fmax) {
  const double top = std::max({fmax, f, 1.2 * baseHz});
  const auto x = [top](double hz) {
    return VfdCurve::kLeft + (VfdCurve::kRight - VfdCurve::kLeft) * hz / top;
  };
  const double share = std::min(f, baseHz) / baseHz;
  return {top, x(baseHz), x(f), VfdCurve::kBottom - share * (VfdCurve::kBottom - VfdCurve::kTop)};
}

std::vector<std::pair<DesignPoint, DesignPoint>> dashSegments(DesignPoint p, DesignPoint q,
                                                              double dash, double gap) {
  std::vector<std::pair<DesignPoint, DesignPoint>> out;
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length returns here too, before the divisions by length.
  if (!(length > 0)) return out;
  const double ux = dx / length;
  const double uy = dy / length;
  // dash + gap must be above 0 for s to advance. A length of 10 with dash 4 and gap 3 gives the
  // pieces 0 to 4 and 7 to 10, the second cut from 11.
  for (double s = 0; s < length; s += dash + gap) {
    const double e = std::min(s + dash, length);
    out.push_back({{p.x + ux * s, p.y + uy * s}, {p.x + ux * e, p.y + uy * e}});
  }
  return out;
}

}  // namespace korvane
