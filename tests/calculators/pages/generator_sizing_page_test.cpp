// The generator sizing page's evaluation: defaults, unit conversions in front of the sizing,
// the three forms of the motor-start line, sizes above the largest genset, and validation.
#include "calculators/pages/generator_sizing_page.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Follows the sizing page from typed texts to a recommended generator. The load and the largest
// motor are brought to kVA, the larger of running plus margin and the motor-start step is divided
// by the site factor and the rating ceiling, and the result goes up to a standard size. Unit and
// method choices are passed apart from the texts, and a change in them alters which method lines
// appear. The helpers find tiles by label and lines by prefix, because line positions shift with
// the units. This one joins the spans of a line as plain text.
std::string textOf(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// Returns a reference into the view's own tiles. Reading a member of it in the same expression
// works even for a temporary view, but keeping the reference beyond that would leave it dangling.
// An unknown label fails the test and yields an empty static tile.
const CalcResultTile& tileOf(const GeneratorSizingView& view, const std::string& label) {
  for (const CalcResultTile& t : view.results->tiles) {
    if (t.label == label) return t;
  }
  ADD_FAILURE() << "no tile " << label;
  static const CalcResultTile none;
  return none;
}

// The method line that starts with `prefix`, or an empty text.
std::string lineStarting(const GeneratorSizingView& view, const std::string& prefix) {
  for (const SpanList& line : view.results->method) {
    const std::string text = textOf(line);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    if (text.rfind(prefix, 0) == 0) return text;
  }
  return {};
}

// The load runs at 80 / 0.80 = 100 kVA, or 120 with its 20% margin. The 22 kW motor accounts for
// 22 / 0.80 = 27.5 kVA of that and draws 27.5 × 6 = 165 when it starts. The step is then (100 -
// 27.5) + 165 = 237.5, which beats 120 and goes up to the 250 kVA set.
TEST(GeneratorSizingPage, DefaultsShowHeadlineTilesAndMethod) {
  const GeneratorSizingView v = generatorSizingView({}, {});
  ASSERT_TRUE(v.results);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Recommended generator");
  EXPECT_EQ(h.value, "250 kVA");
  ASSERT_EQ(h.notes.size(), 2u);
  // 237.5 is a tie and rounds away from zero.
  EXPECT_EQ(textOf(h.notes[0]), "required 238 kVA (sea-level rating)");
  EXPECT_EQ(h.notes[1],
            joinSpans({hintText("governed by "), hintBold("motor starting"), hintText(" · ESP")}));
  struct Row {
    const char* label;
    const char* value;
    const char* unit;
    bool computed;
    // A null note means that the tile must have no note at all, which differs from an empty one.
    const char* note;
  };
  const Row rows[] = {
      {"Running kVA", "100", "kVA", true, "80 kW @ 0.80"},
      {"Running + margin", "120", "kVA", true, nullptr},
      {"Step (motor start)", "238", "kVA", true, "start 165 kVA"},
      {"Site factor", "100", "%", true, "alt -0% · temp -0%"},
      {"Required (sea-level)", "238", "kVA", true, nullptr},
      {"Standard genset", "250", "kVA", true, nullptr},
      {"Rating basis", "ESP", "", false, "×1.0 ceiling"},
      {"Genset kW", "200", "kW", true, "@0.8 PF"},
  };
  ASSERT_EQ(v.results->tiles.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    const CalcResultTile& t = v.results->tiles[i];
    EXPECT_EQ(t.label, rows[i].label);
    EXPECT_EQ(t.value, rows[i].value);
    EXPECT_EQ(t.unit, rows[i].unit);
    EXPECT_EQ(t.computed, rows[i].computed);
    EXPECT_EQ(t.note, rows[i].note ? std::optional<std::string>(rows[i].note) : std::nullopt);
  }
  EXPECT_EQ(tileOf(v, "Rating basis").valueSize, 16);

  const std::vector<SpanList>& m = v.results->method;
  ASSERT_EQ(m.size(), 10u);  // no HP line in kW
  EXPECT_EQ(m[0], joinSpans({eqPlain("Running kVA = kW/PF = 80/0.80 = "), eqBold("100 kVA")}));
  const char* const lines[] = {
      "Running + margin = running × (1 + margin) = 100 × (1 + 20%) = 120 kVA",
      "largest-motor kVA = motorkW / PF = 22.0 / 0.80 = 27.5 kVA",
      "motor start kVA = largest-motor kVA × LRC mult = 27.5 × 6.0 = 165 kVA (at PF_start 0.30)",
      "Step demand = (running - largest-motor kVA) + start = (100 - 27.5) + 165 = 237.5 -> 238 "
      "kVA",
      "altitude derate = 0% (alt ≤150 m; cap 50%)",
      "temp derate = 0% (≤25°C; cap 40%)",
      "Site factor = (1 - altDer)·(1 - tempDer) = (1 - 0.000)·(1 - 0.000) = 1.000",
      "Required = max(running+margin, step) / siteFactor / ceiling = max(120, 238) / 1.000 / 1.0 "
      "= 238 kVA -> 250 kVA",
      "Genset kW = rec × 0.8 PF = 250 × 0.8 = 200 kW",
  };
  // The offset of one skips the first method line, which was compared with its styling above.
  for (std::size_t i = 0; i < std::size(lines); ++i) EXPECT_EQ(textOf(m[i + 1]), lines[i]);
  EXPECT_EQ(m[5], joinSpans({eqPlain("altitude derate = "), eqBold("0%"),
                             eqPlain(" (alt ≤150 m; cap 50%)")}));
  ASSERT_TRUE(v.bars);
  EXPECT_DOUBLE_EQ(v.bars->running, 100);
  EXPECT_DOUBLE_EQ(v.bars->withMargin, 120);
  // The bars get the unrounded step, while the tile and the headline note show 238.
  EXPECT_NEAR(v.bars->step, 237.5, 1e-9);
  EXPECT_DOUBLE_EQ(v.bars->genset, 250);
  EXPECT_EQ(textOf(v.results->reference).rfind("Reference: Size = max(", 0), 0u);
}

TEST(GeneratorSizingPage, LoadInKvaIsNotConverted) {
  // The default text 80 is now read as kVA. It is an input echoed back, so the tile is not marked
  // as computed, and the line that converts kW to kVA disappears. The kW in the note runs the
  // other way, 80 × 0.80 = 64.
  const GeneratorSizingView v = generatorSizingView({.loadUnit = "kVA"}, {});
  const CalcResultTile& running = tileOf(v, "Running kVA");
  EXPECT_EQ(running.value, "80");
  EXPECT_FALSE(running.computed);
  EXPECT_EQ(running.note, "64 kW @ 0.80");
  EXPECT_EQ(lineStarting(v, "Running kVA"), "");
  EXPECT_EQ(textOf(v.results->method[0]),
            "Running + margin = running × (1 + margin) = 80 × (1 + 20%) = 96 kVA");
}

TEST(GeneratorSizingPage, MotorUnitsAndStartLines) {
  GenSizingTexts texts;
  texts.motor = "30";
  // 30 × 0.7457 = 22.37 kW, and dividing by 0.80 gives 27.96 kVA. Six times that unrounded value
  // is 167.8, shown as 168. The HP conversion adds a line of its own after the running and margin
  // lines.
  GeneratorSizingView v = generatorSizingView({.motorUnit = "HP"}, texts);
  EXPECT_EQ(v.results->method[2],
            joinSpans({eqPlain("motor kW = HP × 0.7457 = 30.0 × 0.7457 = "), eqBold("22.4 kW")}));
  EXPECT_EQ(lineStarting(v, "largest-motor"),
            "largest-motor kVA = motorkW / PF = 22.4 / 0.80 = 28.0 kVA");

  EXPECT_EQ(lineStarting(v, "motor start"),
            "motor start kVA = largest-motor kVA × LRC mult = 28.0 × 6.0 = 168 kVA (at PF_start "
            "0.30)");

  // A kVA motor starts at the same multiple of its running kVA.
  texts.run = "100";
  v = generatorSizingView({.loadUnit = "kVA", .motorUnit = "kVA"}, texts);
  EXPECT_EQ(tileOf(v, "Step (motor start)").note, "start 180 kVA");
  EXPECT_EQ(v.results->headline->value, "250 kVA");
  const std::vector<SpanList>& m = v.results->method;
  ASSERT_EQ(m.size(), 9u);  // no kW line
  EXPECT_EQ(textOf(m[1]), "largest-motor kVA = entered = 30.0 kVA");
  EXPECT_EQ(m[2], joinSpans({eqPlain("motor start kVA = largest-motor kVA × LRC mult = 30.0 × 6.0 "
                                     "= "),
                             eqBold("180 kVA"), eqPlain(" (at PF_start 0.30)")}));
  EXPECT_EQ(textOf(m[3]),
            "Step demand = (running - largest-motor kVA) + start = (100 - 30.0) + 180 = 250.0 -> "
            "250 kVA");

  // No motor start wins over the kVA form.
  const std::size_t withStart = m.size();
  // Start method 4 means that no motor is started. The start line stays with 0 kVA, so the number
  // of lines does not change, and the step falls to 100 - 30 = 70, below the 120 of running plus
  // margin.
  v = generatorSizingView({.startMethod = 4, .loadUnit = "kVA", .motorUnit = "kVA"}, texts);
  EXPECT_EQ(v.results->method.size(), withStart);
  EXPECT_EQ(v.results->method[2], joinSpans({eqPlain("motor start kVA = "), eqBold("0 kVA"),
                                             eqPlain(" (no motor start)")}));
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "governed by running + margin · ESP");
}

// Entering the motor as kVA must skip the division by the power factor and otherwise take the same
// path. If the two routes drift apart, the same motor would be given two different generators.
TEST(GeneratorSizingPage, OneMotorEnteredInKwOrInKvaGivesOneSize) {
  // The default 22 kW motor runs at 22 / 0.8 = 27.5 kVA.
  GenSizingTexts texts;
  texts.motor = "27.5";
  const GeneratorSizingView kva = generatorSizingView({.motorUnit = "kVA"}, texts);
  const GeneratorSizingView kw = generatorSizingView({}, {});
  for (const char* label : {"Step (motor start)", "Required (sea-level)", "Standard genset"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(tileOf(kva, label).value, tileOf(kw, label).value);
    EXPECT_EQ(tileOf(kva, label).note, tileOf(kw, label).note);
  }
  EXPECT_EQ(tileOf(kva, "Step (motor start)").note, "start 165 kVA");
  EXPECT_EQ(kva.results->headline->value, "250 kVA");
  EXPECT_EQ(textOf(kva.results->headline->notes[1]), "governed by motor starting · ESP");
  EXPECT_EQ(lineStarting(kva, "motor start"), lineStarting(kw, "motor start"));
  // The start power factor does not divide the start kVA, so the reference formula must not
  // mention such a division.
  EXPECT_EQ(textOf(kva.results->reference).find("/ start PF"), std::string::npos);
}

TEST(GeneratorSizingPage, SiteDeratingAndPrimeRating) {
  GenSizingTexts texts;
  texts.altitude = "1000";
  texts.temp = "40";
  // The site factor multiplies both deratings: (1 - 0.085) × (1 - 0.027) = 0.890. The motor is
  // still taken out of the running load although it does not start, which leaves a step of 72.5.
  // So 120 governs, and 120 / 0.890 / 0.8 = 169 goes up to 200.
  const GeneratorSizingView v = generatorSizingView({.rating = 1, .startMethod = 4}, texts);
  EXPECT_EQ(v.results->headline->value, "200 kVA");
  EXPECT_EQ(textOf(v.results->headline->notes[1]), "governed by running + margin · PRP");
  EXPECT_EQ(tileOf(v, "Site factor").value, "89");
  // The tile rounds to whole percents, so the 8.5% of the method line below appears here as 9%.
  EXPECT_EQ(tileOf(v, "Site factor").note, "alt -9% · temp -3%");
  EXPECT_EQ(tileOf(v, "Rating basis").value, "PRP");
  EXPECT_EQ(v.inputState("rating").selection, 1);
  EXPECT_EQ(tileOf(v, "Rating basis").note, "×0.8 ceiling");
  EXPECT_EQ(lineStarting(v, "altitude"),
            "altitude derate = 3%/300m >150m = min(0.5, 0.03·((1000-150)/300)) = 8.5%");
  EXPECT_EQ(lineStarting(v, "temp"),
            "temp derate = 1%/5.5°C >25°C = min(0.4, 0.01·((40-25)/5.5)) = 2.7%");
  EXPECT_EQ(lineStarting(v, "Required"),
            "Required = max(running+margin, step) / siteFactor / ceiling = max(120, 73) / 0.890 "
            "/ 0.8 = 169 kVA -> 200 kVA");
  EXPECT_EQ(tileOf(generatorSizingView({.rating = 2}, {}), "Rating basis").note, "×0.7 ceiling");
}

TEST(GeneratorSizingPage, AboveTheLargestGensetHasNoSize) {
  GenSizingTexts texts;
  // 2500 kVA with its 20% margin needs 3000, and the step of 2500 - 27.5 + 165 = 2637.5 stays
  // below that.
  texts.run = "2500";
  const GeneratorSizingView v = generatorSizingView({.loadUnit = "kVA"}, texts);
  EXPECT_EQ(v.results->headline->value, ">2500 kVA");
  EXPECT_EQ(tileOf(v, "Standard genset").value, "—");
  EXPECT_EQ(tileOf(v, "Genset kW").value, "—");
  EXPECT_EQ(lineStarting(v, "Genset kW"), "");
  const std::string required = lineStarting(v, "Required");
  const std::string tail = " = 3000 kVA -> >2500 kVA";
  // Stops the test here if the line is missing or too short, since the subtraction below would
  // wrap around for an unsigned size.
  ASSERT_GT(required.size(), tail.size());
  EXPECT_EQ(required.substr(required.size() - tail.size()), tail);
  // With no standard size to draw, the genset bar is zero.
  EXPECT_DOUBLE_EQ(v.bars->genset, 0);
}

TEST(GeneratorSizingPage, Validation) {
  struct Case {
    const char* key;
    const char* text;
    bool ok;
  };
  // The power factor may be 1 but not more, and the running load must be above zero. Margin and
  // motor may be zero. The temperature may be negative but has to be a number, so an empty text is
  // refused.
  const Case cases[] = {
      {"pf", "1.2", false},  {"pf", "1", true},     {"pf", "0", false},   {"run", "0", false},
      {"margin", "", false}, {"margin", "0", true}, {"mot", "-1", false}, {"mot", "0", true},
      {"alt", "x", false},   {"temp", "-10", true}, {"temp", "", false},  {"temp", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    GenSizingTexts texts;
    // The last branch takes any key not matched before it, so a row with a new key needs a branch
    // of its own or it would overwrite the temperature.
    std::string* field = std::string(c.key) == "pf"       ? &texts.pf
                         : std::string(c.key) == "run"    ? &texts.run
                         : std::string(c.key) == "margin" ? &texts.margin
                         : std::string(c.key) == "mot"    ? &texts.motor
                         : std::string(c.key) == "alt"    ? &texts.altitude
                                                          : &texts.temp;
    *field = c.text;
    const GeneratorSizingView v = generatorSizingView({}, texts);
    EXPECT_EQ(bool(v.results), c.ok);
    EXPECT_EQ(bool(v.bars), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v.message->text, "Running load & PF > 0; motor/altitude ≥ 0.");
      // A refused input gives a plain message here, not one marked as a warning.
      EXPECT_FALSE(v.message->warning);
      EXPECT_EQ(v.invalid, std::set<std::string>{c.key});
    }
  }
  // Cold air gives no bonus: below 25 °C the derating stops at zero instead of raising the site
  // factor above 100%.
  GenSizingTexts cold;
  cold.temp = "-10";
  EXPECT_EQ(tileOf(generatorSizingView({}, cold), "Site factor").note, "alt -0% · temp -0%");
}

}  // namespace
}  // namespace korvane
