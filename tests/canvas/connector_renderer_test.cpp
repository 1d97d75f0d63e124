/*
 * Checks the painting of rosettes, terminal blocks, single terminals, wire nuts and the empty
 * panel by measuring the finished image. Helpers scan a row of pixels for runs of an exact colour
 * and turn them into world units by dividing by kProbeZoom, which gives screw positions, counts
 * and clamp widths without access to the painter's own layout. Captions are read from a
 * SvgTextRecorder that must be alive while the body is painted. The two sheet tests at the end
 * save pictures for viewing and check just that a path came back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::component;
using testing::paintBody;
using testing::probe;

// Centres (world x) of the runs of pixels of `color` along the row at world y, from x0 to x1.
std::vector<double> runsOf(const QImage& image, double y, double x0, double x1, QRgb color) {
  std::vector<double> centres;
  const int row = static_cast<int>(y * testing::kProbeZoom);
  int start = -1;
  const int end = static_cast<int>(x1 * testing::kProbeZoom);
  // The loop runs one step past the last pixel so that a run touching x1 is still closed. There
  // hit is false before image.pixel is reached, so x1 may be the image's right edge.
  for (int x = static_cast<int>(x0 * testing::kProbeZoom); x <= end; ++x) {
    const bool hit = x < end && image.pixel(x, row) == color;
    if (hit && start < 0) start = x;
    if (!hit && start >= 0) {
      // x is the first pixel after the run, so this is the middle of a half-open range: pixels 10
      // to 13 give (10 + 14) / 2 = 12, then the zoom is divided out.
      centres.push_back((start + x) / 2.0 / testing::kProbeZoom);
      start = -1;
    }
  }
  return centres;
}

// The output screws of a rosette, found along its busbar's middle right of the input screw.
std::vector<double> outputScrews(const CompInstance& c) {
  return runsOf(paintBody(c), 0.5 * c.h, 20, c.w - 6, 0xFFFBBF24);
}

TEST(PaintRosette, TwelveOutputsUnderTheirTerminals) {
  const CompInstance c = testing::rosette(12);
  ASSERT_EQ(c.w, 324);
  const std::vector<double> screws = outputScrews(c);
  ASSERT_EQ(screws.size(), 12u);
  for (std::size_t i = 0; i < screws.size(); ++i) {
    EXPECT_NEAR(screws[i], 40 + 24.0 * i, 0.25) << i;
    // Terminal 0 is the input, so output i belongs to terminal i + 1. The twelfth screw lies at 40
    // + 24 * 11 = 304.
    EXPECT_NEAR(screws[i], c.terms()[i + 1].x, 0.25) << i;
  }
  SvgTextRecorder texts;
  // Painted a second time because outputScrews painted before the recorder existed.
  paintBody(c);
  const SvgTextCall* caption = texts.find("N-BUSBAR 12out");
  ASSERT_NE(caption, nullptr);
  EXPECT_DOUBLE_EQ(caption->x, 0.5 * 324 + 10);
  EXPECT_DOUBLE_EQ(caption->y, 0.92 * 42);
}

TEST(PaintRosette, OutputCountIsRoundedAndHeldToItsRange) {
  const std::pair<Json, std::size_t> cases[] = {
      {Json(0), 1},
      {Json(-3), 1},
      {Json(2.5), 3},
      {Json("7"), 7},
      {Json("x"), 5},
      {Json(nullptr), 5},
      {Json(250), 100},
      {Json(1e9), 100},
      {Json(std::numeric_limits<double>::infinity()), 100},
      {Json(std::nan("")), 5}};
  // A half rounds up (2.5 gives 3) and numeric text is read as a number. Unreadable text, null and
  // NaN give the default of 5, while infinity is a large number and is held at 100.
  for (const auto& [outs, count] : cases) {
    // A box laid out for 100 outputs, so every count fits in it.
    CompInstance c = testing::rosette(100);
    // Changed after the rosette is built, so the box keeps its width for 100 outputs and just the
    // painter sees the new count.
    c.props["outs"] = outs;
    EXPECT_EQ(outputScrews(c).size(), count) << outs.dump();
  }
}

TEST(PaintRosette, PhaseColours) {
  struct Case {
    Json phase;
    const char* caption;
    QRgb busbar;
    QRgb outline;
  };
  const Case cases[] = {
      {Json("L"), "L-BUSBAR 5out", 0xFFD97706, 0xFFB45309},
      {Json("E"), "E-BUSBAR 5out", 0xFF22C55E, 0xFF16A34A},
      {Json("N"), "N-BUSBAR 5out", 0xFF334155, 0xFF1E293B},
      {Json("X"), "X-BUSBAR 5out", 0xFF334155, 0xFF1E293B},
      {Json(""), "N-BUSBAR 5out", 0xFF334155, 0xFF1E293B},
      {Json("l"), "l-BUSBAR 5out", 0xFF334155, 0xFF1E293B},
  };
  // Only the exact "L" and "E" have colours of their own. Other values keep the neutral look but
  // still show as written in the caption, except that an empty phase reads as "N".
  for (const Case& k : cases) {
    // A new recorder for each phase keeps find from returning the "IN" label of an earlier one.
    SvgTextRecorder texts;
    const QImage image = paintBody(testing::rosette(5, {{"phase", k.phase}}));
    // The first two screws are centred at 40 and 64, so x = 52 is midway and shows the bare
    // busbar.
    EXPECT_EQ(probe(image, 52, 21), k.busbar) << k.phase.dump();    // between two screws
    EXPECT_EQ(probe(image, 5.9, 25), k.outline) << k.phase.dump();  // the busbar's left edge
    EXPECT_NE(texts.find(k.caption), nullptr) << texts.texts().join("|").toStdString();
    const SvgTextCall* in = texts.find("IN");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->color.rgba(), k.outline);
  }
}

// The width of a block's last top clamp (drawn last, so no neighbour covers it), from the run of
// its fill colour inside its outline.
double lastClampWidth(double w, double h, std::string_view type) {
  CompInstance c = component(type);
  c.w = w;
  c.h = h;
  const QImage image = paintBody(c);
  const int row = static_cast<int>(2.1 * testing::kProbeZoom);
  int count = 0;
  // Right to left, stopping short of the body's own outline, which has the clamp's fill colour.
  for (int x = image.width() - 2 * testing::kProbeZoom; x >= 0; --x) {
    const bool fill = image.pixel(x, row) == 0xFF1F2937u;
    if (fill) ++count;
    // Stops at the first gap, so just one clamp is counted. If no fill is found the result is 0.5,
    // which matches no expected width.
    if (count > 0 && !fill) break;
  }
  return count / static_cast<double>(testing::kProbeZoom) + 0.5;  // the outline's inner halves
}

TEST(PaintTermblock, ClampWidth) {
  EXPECT_DOUBLE_EQ(lastClampWidth(40, 44, "tb2x2"), 17);
  EXPECT_DOUBLE_EQ(lastClampWidth(100, 44, "tb2x2"), 18);
  EXPECT_DOUBLE_EQ(lastClampWidth(96, 56, "tb2x6"), 13);  // floor(0.85 * 96 / 6 = 13.6)
}

// These colours follow neither lookup table as a whole: "trm_b" has the blue of the wire table,
// "trm_g" the green of the terminal codes.
TEST(PaintTerminal, ColourTable) {
  const std::pair<const char*, QRgb> cases[] = {{"trm_r", 0xFFDC2626},  {"trm_y", 0xFFCA8A04},
                                                {"trm_b", 0xFF1D4ED8},  {"trm_g", 0xFF16A34A},
                                                {"trm_bk", 0xFF111827}, {"trm_gr", 0xFF6B7280}};
  for (const auto& [type, color] : cases) {
    const QImage image = paintBody(component(type));
    EXPECT_EQ(probe(image, 20 + 11, 20), color) << type;   // the outer ring
    EXPECT_EQ(probe(image, 20 + 5, 20), color) << type;    // the inner disc
    EXPECT_EQ(probe(image, 20, 20), 0xFFFFFFFFu) << type;  // the centre dot
    EXPECT_EQ(probe(image, 3, 3), 0xFFF1F5F9u) << type;    // the tile
  }
  for (const auto& [type, color] : {std::pair{"wnut_r", 0xFFDC2626u}, {"wnut_y", 0xFFCA8A04u}}) {
    EXPECT_EQ(probe(paintBody(component(type)), 28, 0.6 * 48), color) << type;
  }
}

TEST(PaintEmptyPanel, GridIsFixedAtFortyUnits) {
  constexpr QRgb kPlate = 0xFFF1F5F9;
  const std::tuple<const char*, std::size_t, std::size_t> cases[] = {
      {"small", 9, 7}, {"medium", 14, 10}, {"large", 22, 15}, {"xlarge", 29, 20}};
  // A larger panel gets more lines, not wider gaps.
  for (const auto& [size, vertical, horizontal] : cases) {
    const CompInstance c = testing::panel(size);
    const QImage image = paintBody(c);
    // Runs of anything but the plate along a row and down a column between the grid lines.
    std::size_t across = 0;
    std::size_t down = 0;
    const int row = 150 * testing::kProbeZoom + 2;
    const int column = 20 * testing::kProbeZoom + 2;
    bool inLine = false;
    // The 8 units left out at each end keep the panel's own border from counting as a grid line.
    for (int x = 8 * testing::kProbeZoom; x < (c.w - 8) * testing::kProbeZoom; ++x) {
      const bool line = image.pixel(x, row) != kPlate;
      // Counts on entering a line, so a line several pixels wide, with its softened edges, counts
      // once.
      if (line && !inLine) ++across;
      inLine = line;
    }
    // Without this reset, a row that ended inside a line would hide a line at the start of the
    // column.
    inLine = false;
    for (int y = 8 * testing::kProbeZoom; y < (c.h - 8) * testing::kProbeZoom; ++y) {
      const bool line = image.pixel(column, y) != kPlate;
      if (line && !inLine) ++down;
      inLine = line;
    }
    EXPECT_EQ(across, vertical) << size;
    EXPECT_EQ(down, horizontal) << size;
  }
}

TEST(ConnectorSheet, TerminalsBlocksNutsAndRosettes) {
  std::vector<testing::SheetCell> cells;
  for (const char* type : {"trm_r", "trm_y", "trm_b", "trm_g", "trm_bk", "trm_gr", "tb2x2", "tb2x3",
                           "tb2x4", "tb2x6", "wnut_r", "wnut_y"}) {
    cells.push_back(testing::catalogCell(type));
  }
  testing::SheetOptions options;
  options.columns = 6;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_connectors", options).isEmpty());

  std::vector<testing::SheetCell> roses;
  // The count is the outer loop and the sheet has three columns, so each row shows one size in its
  // three phases.
  for (const int n : {5, 12, 100}) {
    for (const char* phase : {"N", "L", "E"}) {
      roses.push_back(
          {testing::rosette(n, {{"phase", phase}}), 0, QString("rosette %1 %2").arg(n).arg(phase)});
    }
  }
  testing::SheetOptions roseOptions;
  roseOptions.columns = 3;
  roseOptions.scale = 2;
  roseOptions.maxCellW = 330;
  EXPECT_FALSE(testing::saveContactSheet(roses, "canvas_rosettes", roseOptions).isEmpty());
}

TEST(ConnectorSheet, PanelSizes) {
  std::vector<testing::SheetCell> small = {{testing::panel("small"), 0, "small"}};
  testing::SheetOptions full;
  full.scale = 1.5;
  full.maxCellW = 400;
  full.maxCellH = 300;
  EXPECT_FALSE(testing::saveContactSheet(small, "canvas_panel_small", full).isEmpty());

  std::vector<testing::SheetCell> all;
  for (const char* size : {"small", "medium", "large", "xlarge"}) {
    all.push_back({testing::panel(size), 0, size});
  }
  testing::SheetOptions shrunk;
  shrunk.columns = 4;
  shrunk.scale = 1;
  shrunk.maxCellW = 400;
  shrunk.maxCellH = 300;
  EXPECT_FALSE(testing::saveContactSheet(all, "canvas_panels", shrunk).isEmpty());
}

}  // namespace
}  // namespace korvane
