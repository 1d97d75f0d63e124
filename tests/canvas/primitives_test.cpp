/*
 * Checks the helpers that component renderers share: reading numbers and texts out of a
 * component's properties, and drawing lines, arcs, boxes and rotated shapes. Property readers are
 * tested through withProps, which wraps a JSON value in a bare component. Shapes are checked as
 * paths where their coordinates matter, and as pixels where the order of painting or the painter's
 * state matters. The last test draws a sample of the primitives into one picture and saves it for
 * viewing.
 */
#include "canvas/component_render/primitives.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <limits>

#include "canvas/component_render/svg_text.h"
#include "canvas/path_geometry.h"
#include "support/ui/widget_testing.h"

namespace korvane::render {
namespace {

// The component is built without the catalogue, so no default properties can creep in. The JSON is
// taken over whole and may be something other than an object, which one test below relies on.
CompInstance withProps(Json props) {
  CompInstance c;
  c.defId = "test";
  c.w = 40;
  c.h = 30;
  c.props = std::move(props);
  return c;
}

TEST(ParseWholeNumber, AcceptsOnlyTextsThatAreWhollyANumber) {
  // Space around the number is allowed, and so is one leading plus, but nothing else may remain:
  // "12V", "1 2" and "12,5" give no value. Words for NaN and infinity are refused in any case, as
  // are hexadecimal and "1e400", which is too large for a double. Empty braces stand for no value.
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12", 12},   {" 7.5 ", 7.5}, {"\t-2.5\n", -2.5}, {"+3", 3},   {"1e3", 1000}, {".5", 0.5},
      {"5.", 5},    {"0", 0},       {"12V", {}},        {"", {}},    {"   ", {}},   {"nan", {}},
      {"NaN", {}},  {"inf", {}},    {"-Infinity", {}},  {"INF", {}}, {"+-1", {}},   {"++1", {}},
      {"0x10", {}}, {"1e400", {}},  {"1 2", {}},        {"-", {}},   {"+", {}},     {"12,5", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseWholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(Pnum, ReadsNumbersAndNumericTextsElseTheDefault) {
  const CompInstance c = withProps({{"text", "12"},
                                    {"spaced", " 7.5 "},
                                    {"unit", "12V"},
                                    {"nan", "nan"},
                                    {"zero", 0},
                                    {"float", 2.5},
                                    {"flag", true},
                                    {"list", Json::array({1})},
                                    {"null", nullptr}});
  EXPECT_EQ(pnum(c, "text", -1), 12);
  EXPECT_EQ(pnum(c, "spaced", -1), 7.5);
  EXPECT_EQ(pnum(c, "unit", -1), -1);
  EXPECT_EQ(pnum(c, "missing", -1), -1);
  EXPECT_EQ(pnum(c, "nan", -1), -1);
  // A stored zero is a real value and must not be mistaken for a missing one.
  EXPECT_EQ(pnum(c, "zero", -1), 0);
  EXPECT_EQ(pnum(c, "float", -1), 2.5);
  // A flag is not read as 1 or 0, although pStr does give it a text form.
  EXPECT_EQ(pnum(c, "flag", -1), -1);
  EXPECT_EQ(pnum(c, "list", -1), -1);
  EXPECT_EQ(pnum(c, "null", -1), -1);

  EXPECT_EQ(pnumOrNull(c, "text"), 12);
  EXPECT_EQ(pnumOrNull(c, "zero"), 0);
  EXPECT_EQ(pnumOrNull(c, "unit"), std::nullopt);
  EXPECT_EQ(pnumOrNull(c, "missing"), std::nullopt);
  EXPECT_EQ(pnumOrNull(c, "flag"), std::nullopt);
}

TEST(Pnum, ToleratesAPropertyMapThatIsNoObject) {
  // An array has no keys, so each lookup must end in the default and not in an error.
  const CompInstance c = withProps(Json::array());
  EXPECT_EQ(pnum(c, "x", 4), 4);
  EXPECT_EQ(pStr(c, "x", "d"), "d");
}

TEST(PStr, GivesTheTextFormOrTheDefault) {
  const CompInstance c = withProps({{"empty", ""},
                                    {"int", 5},
                                    {"whole", 5.0},
                                    {"frac", 0.1},
                                    {"neg", -3},
                                    {"text", "18:00"},
                                    {"flag", false},
                                    {"null", nullptr}});
  // An empty text counts as not set, just like a missing key or a null, so the default shows.
  EXPECT_EQ(pStr(c, "empty", "dflt"), "dflt");
  EXPECT_EQ(pStr(c, "missing", "dflt"), "dflt");
  EXPECT_EQ(pStr(c, "null", "dflt"), "dflt");
  EXPECT_EQ(pStr(c, "int", ""), "5");
  // A stored float keeps its decimal point here, while fmtNum drops it: 5.0 gives "5.0", but
  // fmtNum(220.0) gives "220".
  EXPECT_EQ(pStr(c, "whole", ""), "5.0");
  EXPECT_EQ(pStr(c, "frac", ""), "0.1");
  EXPECT_EQ(pStr(c, "neg", ""), "-3");
  EXPECT_EQ(pStr(c, "text", ""), "18:00");
  EXPECT_EQ(pStr(c, "flag", ""), "false");
}

TEST(FmtNum, WholeNumbersWithoutAPoint) {
  EXPECT_EQ(fmtNum(220.0), "220");
  EXPECT_EQ(fmtNum(0.25), "0.25");
  EXPECT_EQ(fmtNum(-12.0), "-12");
  // The sum is not exactly 0.3, and the text carries all the digits needed to read the same double
  // back.
  EXPECT_EQ(fmtNum(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(fmtNum(std::numeric_limits<double>::infinity()), "--");
  EXPECT_EQ(fmtNum(std::numeric_limits<double>::quiet_NaN()), "--");
}

// The pieces of a path of move/line pairs, as (x0, x1) along a horizontal line.
std::vector<std::pair<double, double>> horizontalPieces(const QPainterPath& path) {
  std::vector<std::pair<double, double>> out;
  // Steps by two because each dash is one move followed by one line. The heights are dropped, so
  // this suits horizontal lines only.
  for (int i = 0; i + 1 < path.elementCount(); i += 2) {
    out.emplace_back(path.elementAt(i).x, path.elementAt(i + 1).x);
  }
  return out;
}

// Pattern lengths are in the units of the line's own coordinates, unlike QPen's dash patterns,
// which count in pen widths.
TEST(Dline, CutsDashesByLength) {
  using Pieces = std::vector<std::pair<double, double>>;
  // Three drawn and two skipped make a period of 5, so the third dash runs from 10 to 13 and is
  // cut at 12.
  const double threeTwo[] = {3, 2};
  EXPECT_EQ(horizontalPieces(dlinePath({0, 0}, {12, 0}, threeTwo)),
            (Pieces{{0, 3}, {5, 8}, {10, 12}}));
  // A pattern of one length alternates it drawn and skipped.
  const double four[] = {4};
  EXPECT_EQ(horizontalPieces(dlinePath({0, 0}, {10, 0}, four)), (Pieces{{0, 4}, {8, 10}}));
  EXPECT_TRUE(dlinePath({5, 5}, {5, 5}, threeTwo).isEmpty());

  // Along a diagonal the dashes are measured along the line.
  const QPainterPath diagonal = dlinePath({0, 0}, {6, 8}, threeTwo);  // 10 long
  // The dashes cover 0 to 3 and 5 to 8; the next would begin at 10, where the line ends. One unit
  // along the line is 0.6 across and 0.8 down, so 3 lies at (1.8, 2.4) and 8 at x = 4.8.
  ASSERT_EQ(diagonal.elementCount(), 4);
  EXPECT_NEAR(diagonal.elementAt(1).x, 1.8, 1e-9);
  EXPECT_NEAR(diagonal.elementAt(1).y, 2.4, 1e-9);
  EXPECT_NEAR(diagonal.elementAt(3).x, 4.8, 1e-9);
}

TEST(Arc, TakesTheSmallerClockwiseArc) {
  // From left to right at the same height it bulges upward.
  const QRectF bounds = arcPath(0, 0, 20, 0, 15).boundingRect();
  EXPECT_NEAR(bounds.top(), -(15 - std::sqrt(125.0)), 0.01);
  EXPECT_NEAR(bounds.bottom(), 0, 1e-9);
  // Right to left it bulges downward.
  EXPECT_NEAR(arcPath(20, 0, 0, 0, 15).boundingRect().bottom(), 15 - std::sqrt(125.0), 0.01);
}

TEST(Paints, StrokeCapsAreButtUnlessTold) {
  const Paint s = stroke(0xFF112233, 2.5);
  EXPECT_TRUE(s.stroke);
  // Qt's own pens default to a square cap, which would lengthen a line by half its width at each
  // end.
  EXPECT_EQ(s.cap, Qt::FlatCap);
  EXPECT_EQ(s.width, 2.5);
  EXPECT_EQ(stroke(0xFF112233, 1, Qt::RoundCap).cap, Qt::RoundCap);
  // An ARGB literal keeps its alpha.
  EXPECT_EQ(fill(0x80FFFFFF).color.alpha(), 0x80);
  // Half of 255 is 127.5, which rounds to 128, or 0x80. The colour channels stay as they were.
  EXPECT_EQ(withOpacity(0xFFDC2626, 0.5).rgba(), 0x80DC2626u);
}

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it must be cleared before tests can rely on untouched
  // ones being zero.
  image.fill(Qt::transparent);
  return image;
}

TEST(Rrect, FillsThenOutlines) {
  QImage image = blank(40, 40);
  {
    QPainter p(&image);
    // One unit covers four pixels. The outline of width 1 is centred on x = 1 and so spans 0.5 to
    // 1.5, or pixels 2 to 6: pixel 4 is on it and pixel 0 is outside. The painter ends with this
    // block, before the pixels are read.
    p.scale(4, 4);
    rrect(p, 0xFF0000FF, 1, 1, 8, 8, 1, 0xFFFF0000, 1);
  }
  EXPECT_EQ(image.pixel(20, 20), 0xFF0000FFu);  // inside
  EXPECT_EQ(image.pixel(4, 20), 0xFFFF0000u);   // on the outline at x = 1
  EXPECT_EQ(image.pixel(0, 20), 0x00000000u);   // outside the outline's half width
}

TEST(Rotated, RotatesAboutTheCentreAndRestores) {
  QImage image = blank(20, 20);
  {
    QPainter p(&image);
    // The bar spans x 10 to 18 and y 9 to 11. A clockwise quarter turn about (10, 10) moves it to
    // x 9 to 11 and y 10 to 18.
    rotated(p, 90, 10, 10, [&] { drawRect(p, QRectF(10, 9, 8, 2), fill(0xFF00FF00)); });
    EXPECT_TRUE(p.transform().isIdentity());
  }
  // The bar right of the centre now points down.
  EXPECT_EQ(image.pixel(10, 15), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(15, 10), 0x00000000u);
}

// A sample of every primitive at 4x, to look at: guides in light blue.
TEST(Primitives, SampleSheet) {
  // At 4x this leaves 220 by 90 units, so a new sample must fit within those coordinates or the
  // image must grow.
  QImage image(880, 360, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(4, 4);
    const Paint guide = stroke(0xFF93C5FD, 0.25);
    rrect(p, 0xFFF1F5F9, 4, 4, 40, 24, 3, 0xFFC8CDD6, 1);
    ellipse(p, 60, 16, 10, 6, 0xFFCBD5E1, 0xFF94A3B8, 1);
    arc(p, stroke(0xFFDC2626, 2, Qt::RoundCap), 80, 20, 100, 20, 12);  // bulges upward
    // The bulb's globe: the larger clockwise arc over the top, closed by its chord.
    QPainterPath globe(QPointF(117, 26));
    svgArcTo(globe, {123, 26}, 12, 12, 0, true, true);
    globe.closeSubpath();
    drawPath(p, globe, fill(0xFFFEF08A));
    drawPath(p, globe, stroke(0xFFCA8A04, 1.5, Qt::RoundCap, Qt::RoundJoin));
    // The guide is drawn first so that it shows through the gaps of the dashes laid over it.
    drawLine(p, {140, 10}, {210, 10}, guide);
    dline(p, {140, 10}, {210, 10}, stroke(0xFF334155, 2), {3, 2});
    // Round caps on a width of 2 reach 1 past both ends of a dash, so the gaps of 3 look only
    // about 1 wide.
    dline(p, {140, 20}, {210, 20}, stroke(0xFF334155, 2, Qt::RoundCap), {6, 3, 1, 3});
    rotated(p, 30, 30, 60, [&] { rrect(p, 0xFF22C55E, 15, 55, 30, 10, 2); });
    // Texts anchored at x = 120 on the baseline y = 50, 64 and 78.
    drawLine(p, {120, 40}, {120, 82}, guide);
    for (double y : {50.0, 64.0, 78.0}) drawLine(p, {60, y}, {180, y}, guide);
    drawSvgText(p, "start 8.5", 120, 50, 8.5, 0xFF1E293B);
    drawSvgText(p, "middle 10", 120, 64, 10, 0xFF1E293B, TxtAnchor::middle, 700);
    drawSvgText(p, "end 12 mono", 120, 78, 12, 0xFF1E293B, TxtAnchor::end, 400, true);
  }
  const QString dir = testing::screenshotDir();
  // mkpath also succeeds when the directory is already there, so repeated runs pass.
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(image.save(QDir(dir).filePath("canvas_primitives.png")));
}

}  // namespace
}  // namespace korvane::render
