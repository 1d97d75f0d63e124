// The circuit pages' drawings: scaled box and labels, the labels' texts, places and fonts, the
// painters' repaint rules, colour probes where a colour carries the value, and a gallery shot.
#include <gtest/gtest.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <memory>

#include "screens/calculators/drawings/busbar_viz.h"
#include "screens/calculators/drawings/conductor_viz.h"
#include "screens/calculators/drawings/motor_plate_viz.h"
#include "screens/calculators/drawings/ohm_circuit_viz.h"
#include "screens/calculators/drawings/power_triangle_viz.h"
#include "screens/calculators/widgets/viz_container.h"
#include "support/ui/widget_testing.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

// The drawing at `width` (its own height for that width), rendered over white.
QImage render(ScaledDrawing& viz, int width) {
  // The drawing takes its scale from its size, so the resize comes before the image is made and
  // before a test reads labels().
  viz.resize(width, viz.heightForWidth(width));
  QImage image(viz.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  // DrawChildren alone leaves out the window background, so the white fill stays under the drawing
  // and the colour probes can count on it.
  viz.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

// Returns a reference into the caller's vector, which must outlive it. The first match wins when a
// text occurs twice.
const DrawingLabel& labelWith(const std::vector<DrawingLabel>& labels, const QString& text) {
  for (const auto& l : labels) {
    if (l.text == text) return l;
  }
  ADD_FAILURE() << "no label " << text.toStdString();
  // Static, so that the reference stays valid after the return; the recorded failure does not stop
  // the test, which goes on with this empty label.
  static const DrawingLabel none{};
  return none;
}

// Keeps the order of the labels, so comparing the lists also pins the positions that tests index
// directly, such as labels()[0].
QStringList texts(const std::vector<DrawingLabel>& labels) {
  QStringList out;
  for (const auto& l : labels) out << l.text;
  return out;
}

TEST(CircuitDrawings, BoxesScaleWithTheWidth) {
  OhmCircuitViz ohm(12, 0.5, 24, 6, "DC");
  PowerTriangleViz power(0.8, 0.6);
  MotorPlateViz motor(15, 20.1, 400, 27.9, 27, 3);
  ConductorViz conductor(35, "Cu");
  BusbarViz bus({80, 10}, 1, "Cu");
  const struct {
    ScaledDrawing* viz;
    int fullHeight;
  } cases[] = {{&ohm, 220}, {&power, 300}, {&motor, 180}, {&conductor, 160}, {&bus, 170}};
  for (const auto& c : cases) {
    // At its design width a drawing has scale 1. The full heights in the table are even, so half
    // the width must give exactly half of them.
    const int full = static_cast<int>(c.viz->design().width());
    EXPECT_EQ(c.viz->heightForWidth(full), c.fullHeight) << c.viz->objectName().toStdString();
    EXPECT_EQ(c.viz->heightForWidth(full / 2), c.fullHeight / 2);
    // Qt's layouts ask for heightForWidth() only when the size policy carries this flag.
    EXPECT_TRUE(c.viz->sizePolicy().hasHeightForWidth());
  }
}

TEST(CircuitDrawings, OhmLabelsCentreInFixedBoxesWithScaledFonts) {
  OhmCircuitViz viz(12, 0.5, 24, 6, "DC");
  render(viz, 440);
  auto labels = viz.labels();
  EXPECT_EQ(texts(labels), (QStringList{QString::fromUtf8("R = 24.00 Ω"), "A", "0.500 A", "V",
                                        "12.00 V", "6.00 W"}));
  const DrawingLabel& r = labels[0];
  // The box is 100 × 22 around the centre (220, 8), so its top lies 3 px above the drawing's edge;
  // the text itself is lower.
  EXPECT_EQ(r.box, QRectF(170, -3, 100, 22));
  EXPECT_EQ(r.color, QColor(0x07, 0x11, 0x23));
  EXPECT_EQ(r.font.family(), tokens::kFamilyNumbers);
  EXPECT_EQ(r.font.weight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(r.font), 13);
  EXPECT_EQ(labelWith(labels, "A").color, QColor(0x0F, 0x92, 0xF7));
  EXPECT_EQ(labelWith(labels, "V").color, QColor(0x06, 0x3A, 0xD7));
  EXPECT_EQ(labelWith(labels, "V").font.weight(), QFont::ExtraBold);
  EXPECT_EQ(labelWith(labels, "6.00 W").box.center(), QPointF(120, 110));

  render(viz, 220);
  EXPECT_EQ(viz.height(), 110);
  labels = viz.labels();
  // At 220 of 440 the scale is 0.5: the 13 px font becomes 6.5 and the 15 px letter 7.5. Sizes are
  // read as fractions because rounding to whole pixels would hide an error.
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(labelWith(labels, "0.500 A").font), 6.5);
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(labelWith(labels, "A").font), 7.5);
  // The boxes keep their size; only their centres move.
  EXPECT_EQ(labelWith(labels, "12.00 V").box, QRectF(196 - 50, 72 - 11, 100, 22));
}

// The resistance above the lamp keeps clear of its outline at every width.
TEST(CircuitDrawings, OhmResistanceClearsTheLamp) {
  OhmCircuitViz viz(12, 0.5, 24, 6, "DC");
  // The list covers half scale, full scale and more than full scale. The label's box does not
  // shrink with the drawing, so clearance at one width proves nothing for another.
  for (const int width : {220, 300, 440, 540}) {
    render(viz, width);
    const DrawingLabel r = viz.labels()[0];
    const QFontMetricsF metrics(r.font);
    // Centred in its box: the line's middle on the box's middle.
    const double baseline =
        r.box.center().y() - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
    // tightBoundingRect() measures from the baseline, so the shift by the baseline puts the ink in
    // the drawing's coordinates, where it can be compared with the lamp.
    const QRectF ink = metrics.tightBoundingRect(r.text).translated(0, baseline);
    const double k = width / 440.0;
    // At 440 wide the outline starts at 18.75, at 220 wide at 9.375.
    const double lampTop = (40 - 20 - 1.25) * k;  // centre, radius, half the stroke
    EXPECT_LT(ink.bottom(), lampTop) << width;
    EXPECT_GE(ink.top(), 0) << width;
  }
}

TEST(CircuitDrawings, LampGlowsWithThePower) {
  // The lamp's fill just above its filament: white under amber FFC107 at the glow's opacity.
  const auto blueAt = [](double watts) {
    OhmCircuitViz viz(12, 0.5, 24, watts, "DC");
    // Blue shows the glow best: white has 255 and the amber 7, while red is 255 in both. The point
    // (220, 26) is 14 above the lamp's centre and inside its radius of 20.
    return qBlue(render(viz, 440).pixel(220, 26));
  };
  const struct {
    double watts;
    double glow;
  } cases[] = {{0, 0.12}, {6, 0.3841}, {30, 0.678}, {1000, 1}};
  for (const auto& c : cases) {
    // Without power the glow keeps a floor of 0.12, so blue is about 225; 6 W gives about 160, and
    // 1000 W reaches the full amber at 7. The tolerance of 3 absorbs rounding.
    EXPECT_NEAR(blueAt(c.watts), 255 - (255 - 7) * c.glow, 3) << c.watts;
  }
}

TEST(CircuitDrawings, PaintersRepaintOnlyForNewValues) {
  // The painter asked is the new one and its argument the old one. Each true case changes a single
  // value, so a field left out of the comparison shows up by itself.
  EXPECT_FALSE(OhmCircuitPainter("DC", 0.3).shouldRepaint(OhmCircuitPainter("DC", 0.3)));
  EXPECT_TRUE(OhmCircuitPainter("AC", 0.3).shouldRepaint(OhmCircuitPainter("DC", 0.3)));
  EXPECT_TRUE(OhmCircuitPainter("DC", 0.4).shouldRepaint(OhmCircuitPainter("DC", 0.3)));
  EXPECT_FALSE(PowerTrianglePainter(0.8, 0.6).shouldRepaint(PowerTrianglePainter(0.8, 0.6)));
  EXPECT_TRUE(PowerTrianglePainter(0.9, 0.6).shouldRepaint(PowerTrianglePainter(0.8, 0.6)));
  EXPECT_TRUE(PowerTrianglePainter(0.8, 0.5).shouldRepaint(PowerTrianglePainter(0.8, 0.6)));
  // The plate's painter takes no values; the ratings on the plate are labels, so a new rating
  // gives this painter no reason to repaint.
  EXPECT_FALSE(PlatePainter().shouldRepaint(PlatePainter()));
  EXPECT_FALSE(ConductorPainter(16, "Cu").shouldRepaint(ConductorPainter(16, "Cu")));
  EXPECT_TRUE(ConductorPainter(25, "Cu").shouldRepaint(ConductorPainter(16, "Cu")));
  EXPECT_TRUE(ConductorPainter(16, "Al").shouldRepaint(ConductorPainter(16, "Cu")));
  const BarPainter bar({60, 10}, 2, "Cu");
  EXPECT_FALSE(BarPainter({60, 10}, 2, "Cu").shouldRepaint(bar));
  EXPECT_TRUE(BarPainter({60, 5}, 2, "Cu").shouldRepaint(bar));
  EXPECT_TRUE(BarPainter({80, 10}, 2, "Cu").shouldRepaint(bar));
  EXPECT_TRUE(BarPainter({60, 10}, 3, "Cu").shouldRepaint(bar));
  EXPECT_TRUE(BarPainter({60, 10}, 2, "Al").shouldRepaint(bar));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the widget still paints while it is being counted.
    return false;
  }
};

TEST(CircuitDrawings, RepaintOnlyWhenTheValuesChange) {
  OhmCircuitViz viz(12, 0.5, 24, 6, "DC");
  viz.resize(440, 220);
  viz.show();
  // Lets the first paint after show() happen before the counter is installed; otherwise it would
  // count against the unchanged values below.
  testing::flushEvents();
  PaintCounter counter;
  viz.installEventFilter(&counter);

  viz.setValues(12, 0.5, 24, 6, "DC");
  testing::flushEvents();
  EXPECT_EQ(counter.paints, 0);

  viz.setValues(12, 0.5, 24, 6, "AC");  // the picture alone changes
  testing::flushEvents();
  // Only more than zero is required, since Qt may merge updates or split them into several paint
  // events.
  EXPECT_GT(counter.paints, 0);

  counter.paints = 0;
  viz.setValues(12, 1, 12, 12, "AC");  // labels and glow
  testing::flushEvents();
  EXPECT_GT(counter.paints, 0);
}

TEST(CircuitDrawings, PowerTriangleLabelsFollowTheCorners) {
  PowerTriangleViz viz(0.8, 0.6);
  render(viz, 420);
  // At 420 wide the expected places are whole design units. The point checked is a label's top
  // left corner, not its centre as in the Ohm drawing.
  auto labels = viz.labels();
  // Left edge x, top y less the font size.
  EXPECT_EQ(labelWith(labels, "P").box.topLeft(), QPointF(166, 242));
  EXPECT_EQ(labelWith(labels, "Q").box.topLeft(), QPointF(288, 142));
  EXPECT_EQ(labelWith(labels, "S").box.topLeft(), QPointF(144, 136));
  EXPECT_EQ(labelWith(labels, QString::fromUtf8("φ")).box.topLeft(), QPointF(122, 216));
  EXPECT_EQ(labelWith(labels, "Q").color, QColor(0xD9, 0x77, 0x06));
  EXPECT_EQ(labelWith(labels, "reactive").color, QColor(0x59, 0x64, 0x75));

  viz.setValues(1, 0);
  render(viz, 210);
  labels = viz.labels();
  // With the values 1 and 0 the triangle is flat, yet Q keeps its label. At half scale its x of
  // 170 stands for 340, against 288 for 0.8, so it has moved right with the corner.
  EXPECT_EQ(labelWith(labels, "Q").box.topLeft(), QPointF(170, (235 - 15) / 2.0));
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(labelWith(labels, "Q").font), 7.5);
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(labelWith(labels, "apparent").font), 5.5);
}

TEST(CircuitDrawings, PlateAndConductorTexts) {
  // 15 / 0.7457 is 20.115, which the plate shows as 20.1 HP.
  MotorPlateViz plate(15, 15 / 0.7457, 400, 27.9, 30, 3);
  render(plate, 480);
  const auto labels = plate.labels();
  EXPECT_EQ(texts(labels),
            (QStringList{"M", "RATING", "15.00 kW", "20.1 HP", QString::fromUtf8("3-phase · 400 V"),
                         "FLC", "27.90 A", "NEC table 30 A"}));
  EXPECT_EQ(labelWith(labels, "27.90 A").box.left(), 340);
  EXPECT_EQ(labelWith(labels, "27.90 A").color, QColor(0x06, 0x3A, 0xD7));
  // Letter spacing is part of the font and is checked apart from the size, because a changed
  // spacing would leave text, colour and pixel size as they are.
  EXPECT_DOUBLE_EQ(labelWith(labels, "RATING").font.letterSpacing(), 1);
  EXPECT_EQ(labelWith(labels, "M").box.center().x(), 66);

  ConductorViz conductor(16, "Cu");
  render(conductor, 440);
  EXPECT_EQ(texts(conductor.labels()),
            (QStringList{"PE CONDUCTOR", QString::fromUtf8("16.0 mm²"), "Copper (green/yellow)"}));
  EXPECT_EQ(conductor.labels()[1].box.topLeft(), QPointF(240, 68));
  for (const char* code : {"Steel", "Zn"}) {
    // No render follows: labels() must reflect setValues() at once. The code Zn has no name of its
    // own here and reads as steel.
    conductor.setValues(16, code);
    EXPECT_EQ(conductor.labels()[2].text, "Steel (green/yellow)") << code;
  }

  // Half the width halves the fonts and the offsets.
  render(conductor, 220);
  // The copy keeps the labels alive for the reference taken from it on the next line.
  const auto halved = conductor.labels();
  const DrawingLabel& size = halved[1];
  EXPECT_EQ(size.box.topLeft(), QPointF(120, 34));
  EXPECT_DOUBLE_EQ(fonts::pixelSizeF(size.font), 12);
}

// Every text of the plate ends inside its half, short of the plate's edge or the divider by the
// plate's margin, at every width the page gives it (956 wide at 125 % and 1280 wide at 100 to
// 125 %): a long value is set smaller on the same baseline, a short one keeps its size.
TEST(CircuitDrawings, PlateTextsKeepTheirMargin) {
  // The margins depend on measured text widths, so the bundled fonts must be loaded before the
  // first plate is built; a fallback font would measure differently.
  fonts::loadBundledFonts();
  const struct {
    double kw;
    double flc;
    double table;
  } cases[] = {{18.5, 39.7, 34}, {250, 1250.75, 1250}, {7500.5, 12345.67, 0}, {0.37, 2.5, 2.2}};
  for (int width : {372, 480, 552, 600}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(c.flc) + " A");
      MotorPlateViz plate(c.kw, c.kw / 0.7457, 400, c.flc, c.table, 3);
      render(plate, width);
      const double k = plate.scale();
      const double margin = PlatePainter::kTextMargin;
      for (const DrawingLabel& label : plate.labels()) {
        // M is centred at its own place and not set from a left edge like the other texts, so the
        // rule for the halves does not apply to it.
        if (label.text == "M") continue;
        // The left edge decides the half: a text that starts past the divider must end before the
        // plate's right edge, and one that starts before it must end short of the divider.
        const bool right = label.box.left() > PlatePainter::kDivider * k;
        const double end = right ? PlatePainter::kPlate.right() : PlatePainter::kDivider;
        EXPECT_LE(label.box.right(), (end - margin) * k + 0.01) << label.text.toStdString();
        // The box must be exactly as wide as its text. Otherwise a box that is too narrow could
        // pass the margin check while the text runs over.
        const double wide = QFontMetricsF(label.font).horizontalAdvance(label.text);
        EXPECT_NEAR(label.box.width(), wide, 0.01);
      }
      // Only the short value of 2.5 A is held to the full 26 px at scale 1; the longer ones may
      // shrink, so no fixed size is expected of them.
      if (c.flc < 10) {
        const auto labels = plate.labels();
        EXPECT_DOUBLE_EQ(fonts::pixelSizeF(labelWith(labels, "2.50 A").font), 26 * k);
        EXPECT_EQ(labelWith(labels, "2.50 A").box.topLeft(), QPointF(340 * k, 74 * k));
      }
    }
  }
}

TEST(CircuitDrawings, ConductorCoreColourFollowsTheMaterial) {
  const struct {
    const char* code;
    QRgb fill;
  } cases[] = {{"Cu", 0xC77B30}, {"Al", 0xAEB4BA}, {"Steel", 0x8A8F98}, {"Fe", 0x8A8F98}};
  for (const auto& c : cases) {
    ConductorViz viz(16, c.code);
    // The mask drops the alpha byte, which the table leaves out. The point (110, 80) lies inside
    // the core at full width, and Fe takes the same fill as Steel.
    EXPECT_EQ(render(viz, 440).pixel(110, 80) & 0xFFFFFF, c.fill) << c.code;
  }
}

TEST(CircuitDrawings, BarsDrawToScale) {
  // A 12 × 2 bar: 24 units wide, 6 thick (the minimum) from (110, 50).
  BusbarViz viz({12, 2}, 1, "Cu");
  // Two units for each unit of size make the bar 24 wide, but 2 × 2 = 4 thick is raised to 6. It
  // covers x 110 to 134 and y 50 to 56, so the probes hit its middle, 2 below it and 3 to its
  // right.
  const QImage image = render(viz, 440);
  EXPECT_EQ(image.pixel(122, 53) & 0xFFFFFF, 0xC77B30u);
  EXPECT_EQ(image.pixel(122, 58) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(137, 53) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(viz.labels().empty());
}

TEST(CircuitDrawings, GalleryAtFullAndHalfWidth) {
  // Called once for each column, since a drawing has one parent and one size and so cannot stand
  // in both.
  const auto make = [] {
    std::vector<std::unique_ptr<QWidget>> out;
    out.emplace_back(new OhmCircuitViz(12, 0.5, 24, 6, "DC"));
    out.emplace_back(new PowerTriangleViz(0.8, 0.6));
    out.emplace_back(new MotorPlateViz(15, 15 / 0.7457, 400, 28.30, 27, 3));
    out.emplace_back(new ConductorViz(35, "Cu"));
    out.emplace_back(new BusbarViz({80, 10}, 1, "Cu"));
    return out;
  };
  QWidget gallery;
  QPalette page;
  page.setColor(QPalette::Window, tokens::color(tokens::kCalcPage));
  gallery.setPalette(page);
  gallery.setAutoFillBackground(true);
  auto* grid = new QGridLayout(&gallery);
  grid->setSpacing(12);
  for (int column = 0; column < 2; ++column) {
    auto drawings = make();
    for (int row = 0; row < static_cast<int>(drawings.size()); ++row) {
      // The vector holds plain QWidget pointers, so the cast is right only while make() puts
      // nothing but ScaledDrawing types in it. release() gives up the vector's ownership before
      // the container gets the drawing.
      auto* drawing = static_cast<ScaledDrawing*>(drawings[row].release());
      // Column 0 divides by 1 and column 1 by 2, so a drawing designed 440 wide appears at 440 and
      // at 220.
      const double width = drawing->design().width() / (column + 1);
      auto* box = new VizContainer(drawing, width);
      const int outer = static_cast<int>(width) + 28;
      box->setFixedSize(outer, box->heightForWidth(outer));
      grid->addWidget(box, row, column, Qt::AlignTop | Qt::AlignLeft);
    }
  }
  // The gallery is never shown here, so it has to take its size from the layout before it is
  // grabbed.
  gallery.adjustSize();
  EXPECT_FALSE(testing::grabToPng(&gallery, "circuit_drawings_gallery").isEmpty());
}

}  // namespace
}  // namespace korvane
