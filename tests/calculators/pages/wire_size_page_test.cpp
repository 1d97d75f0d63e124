// The wire size page's evaluation: headline, tiles, method and reference at the defaults and in
// the changed settings, the two failure messages, the validation and the drawing's geometry.
#include "calculators/pages/wire_size_page.h"

#include <gtest/gtest.h>

#include <string>

#include "support/span_text.h"

namespace korvane {
namespace {

using testing::spanText;

// For views that have results; tests that expect a failure message must not call it.
std::string reference(const CalcView& view) { return spanText(view.results->reference); }

// Returns the default texts with one field replaced, so a test states just the input it is about.
WsTexts withText(std::string WsTexts::*field, const char* text) {
  WsTexts t;
  t.*field = text;
  return t;
}

TEST(WireSizePage, DefaultsShowHeadlineTilesMethodAndDrawing) {
  const WireSizeView v = wireSizeView({}, {});
  ASSERT_TRUE(v.results);
  ASSERT_TRUE(v.results->headline);
  const CalcHeadline& h = *v.results->headline;
  EXPECT_EQ(h.label, "Recommended conductor");
  EXPECT_EQ(h.value, "16.0 mm²");
  EXPECT_EQ(h.valueSize, 28);
  EXPECT_EQ(h.tone, CalcTone::none);
  ASSERT_EQ(h.notes.size(), 2u);
  // The notes are checked twice: spanText for the wording, then single spans for the emphasis,
  // which the joined text cannot show.
  EXPECT_EQ(spanText(h.notes[0]), "design current Ib = 64.0 A");
  EXPECT_EQ(h.notes[0].back(), (Span{"64.0 A", SpanRole::hintBold}));
  EXPECT_EQ(spanText(h.notes[1]), "governed by ampacity · Iz 71.4 A · drop 1.31%");
  EXPECT_EQ(h.notes[1][1], (Span{"ampacity", SpanRole::boldGreek}));

  struct Row {
    const char* label;
    const char* value;
    const char* unit;
    bool governs;
    const char* note;
  };
  // The ampacity row follows from 64.0/(0.94·1.00) = 68.1 A, for which 16 mm² is chosen. The drop
  // alone would be content with 6 mm² at 3.49%. The larger size wins, so the first row governs.
  const Row rows[] = {
      {"By ampacity", "16.0 mm²", "", true, "Iz 71.4 A ≥ 64.0 A"},
      {"By voltage drop", "6.0 mm²", "", false, "3.49% ≤ 5.0%"},
      {"Derating Ca·Cg", "0.94", "", false, "Ca 0.94 · Cg 1.00"},
      {"Required It", "68.1", "A", false, "Ib ÷ (Ca·Cg)"},
  };
  const auto& tiles = v.results->tiles;
  ASSERT_EQ(tiles.size(), std::size(rows));
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(tiles[i].label, rows[i].label);
    EXPECT_EQ(tiles[i].value, rows[i].value);
    EXPECT_EQ(tiles[i].unit, rows[i].unit);
    EXPECT_EQ(tiles[i].note, rows[i].note);
    EXPECT_TRUE(tiles[i].computed);
    EXPECT_EQ(tiles[i].tone, CalcTone::none);
    // The governing row must have a badge and the other rows must have none, so this also fails if
    // both criteria are marked.
    EXPECT_EQ(tiles[i].badge.has_value(), rows[i].governs);
  }
  EXPECT_EQ(tiles[0].badge, "GOVERNS");
  EXPECT_EQ(tiles[0].badgeColor, 0xFF063AD7u);
  EXPECT_EQ(tiles[0].valueSize, 20);

  const auto& m = v.results->method;
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(spanText(m[0]), "Ib = 64.0 A");
  EXPECT_EQ(spanText(m[1]), "Ca=0.94 (35°C), Cg=1.00 (1 circuits) → It,req = 64.0/0.940 = 68.1 A");
  EXPECT_EQ(m[1].back(), (Span{"68.1 A", SpanRole::bold}));
  EXPECT_EQ(spanText(m[2]), "Smallest tabulated Iz ≥ Ib → 16.0 mm²");
  // The headline and this line give the drop of the recommended 16 mm², 5.23/400 = 1.31%, whereas
  // the voltage drop tile gives the 3.49% of its own 6 mm² candidate.
  EXPECT_EQ(spanText(m[3]), "Drop (R at 70°C): √3·Ib·L·(R·cosφ+X·sinφ) = 5.23 V = 1.31%");
  EXPECT_EQ(spanText(m[4]), "Recommended = larger of the two = 16.0 mm²");
  EXPECT_EQ(reference(v),
            "Reference: Ampacity IEC 60364-5-52 Table B.52.4, Method C, 3 loaded conductors. Al "
            "via ×0.78, XLPE via ×1.26 uplift. Derating Ca + Cg. Voltage drop ρ₂₀ Cu 0.01851 / "
            "Al 0.0294 Ω·mm²/m, α 0.004, R at conductor temp — Cenelec TR 50480 / IEC 60909-0. "
            "Parallel min 50 mm² Cu / 70 mm² Al.");

  ASSERT_TRUE(v.drawing);
  EXPECT_EQ(v.drawing->sizeName, "16.0 mm²");
  EXPECT_DOUBLE_EQ(v.drawing->areaMm2, 16);
  EXPECT_EQ(v.drawing->material, "Cu");
  EXPECT_TRUE(v.inputState("pf").shown);
  EXPECT_TRUE(v.inputState(kWsMethod).shown);
  EXPECT_EQ(v.inputState("load").label, "Load — current (A)");
}

TEST(WireSizePage, LongRunIsGovernedByTheDrop) {
  // The length has no part in the ampacity check, so a longer run raises only the size needed for
  // the drop. That size becomes 25 mm², and the badge and the headline note must move to it
  // together.
  const WireSizeView v = wireSizeView({}, withText(&WsTexts::length, "200"));
  ASSERT_TRUE(v.results);
  EXPECT_EQ(v.results->headline->value, "25.0 mm²");
  EXPECT_FALSE(v.results->tiles[0].badge);
  EXPECT_EQ(v.results->tiles[1].badge, "GOVERNS");
  EXPECT_EQ(v.results->headline->notes[1][1].text, "voltage drop");
}

TEST(WireSizePage, NecSizesInAwgAndGroupsByConductors) {
  WireSizeState s;
  s.standard = 1;
  const WireSizeView nec = wireSizeView(s, {});
  ASSERT_TRUE(nec.results);
  EXPECT_EQ(nec.results->headline->value, "4 AWG");
  EXPECT_FALSE(nec.inputState(kWsMethod).shown);
  // The Al and XLPE conversion factors belong to the IEC text, so they must not appear in the NEC
  // reference; the installation method input is hidden as well.
  EXPECT_EQ(reference(nec).find("Al via"), std::string::npos);
  EXPECT_NE(reference(nec).find("Ampacity NEC 310.16, 75°C column, Cu/Al. Derating"),
            std::string::npos);
  EXPECT_EQ(nec.drawing->sizeName, "4 AWG");
  EXPECT_DOUBLE_EQ(nec.drawing->areaMm2, 21.2);

  s.grouped = 2;  // six current-carrying conductors
  const WireSizeView grouped = wireSizeView(s, {});
  ASSERT_TRUE(grouped.results);
  // Grouping raises the required current from 68.1 A to 64/(0.94·0.80) = 85.1 A, which moves the
  // choice one size up from 4 to 3 AWG.
  EXPECT_EQ(grouped.results->headline->value, "3 AWG");
  EXPECT_EQ(grouped.results->tiles[2].note, "Ca 0.94 · Cg 0.80");
  EXPECT_NE(spanText(grouped.results->method[1]).find("Cg=0.80 (2 circuits)"), std::string::npos);
}

TEST(WireSizePage, NoSizeGivesOneWarningNamingTheRealCause) {
  const WireSizeView load = wireSizeView({}, withText(&WsTexts::load, "600"));
  EXPECT_FALSE(load.results);
  EXPECT_FALSE(load.drawing);
  ASSERT_TRUE(load.message);
  EXPECT_TRUE(load.message->warning);
  // The inputs themselves are valid and merely have no solution, so the page gives a warning and
  // marks no field. Validation errors are the opposite: a marked field and warning false.
  EXPECT_TRUE(load.invalid.empty());
  EXPECT_EQ(load.message->text,
            "Load (600 A) exceeds the largest tabulated size — use parallel conductors.");

  // The message prints the limit with one decimal, so 0.05 reads as 0.1%.
  const WireSizeView drop = wireSizeView({}, withText(&WsTexts::dropLimit, "0.05"));
  EXPECT_FALSE(drop.results);
  ASSERT_TRUE(drop.message);
  EXPECT_TRUE(drop.message->warning);
  EXPECT_EQ(drop.message->text,
            "No tabulated size keeps the drop within 0.1% — shorten the run, raise the limit or "
            "use parallel conductors.");
}

TEST(WireSizePage, KilowattLoadGivesTheDesignCurrentFormula) {
  struct Case {
    int system;
    const char* line;
  };
  // All three come from 40 kW at 400 V. DC gives 40000/400 = 100 A, single phase divides by a
  // power factor of 0.85 as well for 118 A, and three-phase by a further √3 for 67.9 A. The
  // current is shown to three significant digits.
  const Case cases[] = {
      {2, "Ib = P/(√3·V·cosφ) = 67.9 A"},
      {1, "Ib = P/(V·cosφ) = 118 A"},
      {0, "Ib = P/(V) = 100 A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WireSizeState s;
    s.loadUnit = "kW";
    s.system = c.system;
    const WireSizeView v = wireSizeView(s, withText(&WsTexts::load, "40"));
    ASSERT_TRUE(v.results);
    EXPECT_EQ(spanText(v.results->method[0]), c.line);
    EXPECT_EQ(v.inputState("load").label, "Load — power (kW)");
  }
}

TEST(WireSizePage, ValidationMarksFieldsWithTheRightMessage) {
  constexpr const char* kAll = "All values > 0 (PF ≤ 1).";
  struct Case {
    const char* name;
    WsTexts texts;
    const char* key;  // nullptr: valid
    const char* message;
    // Rows that leave this out run as three-phase, where the power factor is read; the DC row sets
    // 0 to show that the same 1.2 is then ignored.
    int system = 2;
  };
  // Ambient temperature only has to be a number, so −5 passes and text does not. A power factor
  // above 1 has its own message, while 0 falls under the general one.
  const Case cases[] = {
      {"load 0", withText(&WsTexts::load, "0"), "load", kAll},
      {"voltage empty", withText(&WsTexts::volts, ""), "V", kAll},
      {"length negative", withText(&WsTexts::length, "-4"), "L", kAll},
      {"ambient text", withText(&WsTexts::ambient, "warm"), "Ta", kAll},
      {"limit 0", withText(&WsTexts::dropLimit, "0"), "vdLim", kAll},
      {"pf 1.2", withText(&WsTexts::pf, "1.2"), "pf", "PF cannot exceed 1."},
      {"pf 0", withText(&WsTexts::pf, "0"), "pf", kAll},
      {"pf 1.2 in DC", withText(&WsTexts::pf, "1.2"), nullptr, nullptr, 0},
      {"ambient -5", withText(&WsTexts::ambient, "-5"), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireSizeState s;
    s.system = c.system;
    const WireSizeView v = wireSizeView(s, c.texts);
    if (!c.key) {
      EXPECT_TRUE(v.results);
      continue;
    }
    EXPECT_FALSE(v.results);
    EXPECT_EQ(v.invalid, (std::set<std::string>{c.key}));
    ASSERT_TRUE(v.message);
    EXPECT_FALSE(v.message->warning);
    EXPECT_EQ(v.message->text, c.message);
  }
  WireSizeState dc;
  dc.system = 0;
  const WireSizeView v = wireSizeView(dc, {});
  EXPECT_FALSE(v.inputState("pf").shown);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the resistance and the result open. In DC the factor is 2 and the cosφ and X terms are
  // gone.
  EXPECT_EQ(spanText(v.results->method[3]).rfind("Drop (R at 70°C): 2·Ib·L·R = ", 0), 0u);
}

TEST(WireSizePage, XsecGeometry) {
  // The radius is 5·√area, which keeps the drawn area proportional to the real one: √16·5 = 20 and
  // √1.5·5 = 6.12. It reaches the cap of 58 at exactly 134.56 mm², because √134.56 is 11.6, and
  // larger sizes stay there.
  EXPECT_NEAR(xsecGeometry(16).r, 20, 1e-12);
  EXPECT_NEAR(xsecGeometry(1.5).r, 6.1237, 1e-4);
  EXPECT_NEAR(xsecGeometry(134.56).r, 58, 1e-12);
  EXPECT_DOUBLE_EQ(xsecGeometry(500).r, 58);
  const XsecGeometry g = xsecGeometry(16);
  // With a radius of 20 the two outlines lie 10 and 20 further out.
  EXPECT_DOUBLE_EQ(g.conductor, 30);
  EXPECT_DOUBLE_EQ(g.jacket, 40);
  EXPECT_DOUBLE_EQ(g.captionY, 152);
}

}  // namespace
}  // namespace korvane
