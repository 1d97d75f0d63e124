/*
 * Checks that socket bodies are drawn from their box alone and that their parts lie where
 * expected. Each test builds a catalogue component, paints it with paintBody and samples colours
 * at fractions of its width and height, and the three-phase caption is read through an
 * SvgTextRecorder that is alive during the paint. Resized copies show which measures follow the
 * box and which stay fixed. The final test saves a sheet for viewing.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::paintBody;

// State, power flag, voltage, "_live" and the clock are all changed together, and the image must
// still match pixel for pixel. A renderer that starts to read any of them with a visible effect
// fails here.
TEST(SocketRenderer, SocketsLookTheSameInEveryState) {
  for (const char* type : {"socket", "outlet", "socket3ph"}) {
    CompInstance c = createComponent(type, 0, 0);
    const QImage normal = paintBody(c).image;
    for (const char* state : {"on", "off", "", "live", "fault"}) {
      CompInstance other = c;
      other.state = state;
      other.energized = true;
      other.props["V"] = 110;
      other.props["_live"] = true;
      EXPECT_EQ(paintBody(other, 2.5).image, normal) << type << " " << state;
    }
  }
}

TEST(SocketRenderer, SinglePhaseSocketParts) {
  const CompInstance c = createComponent("socket", 0, 0);
  const auto image = paintBody(c);
  const double w = c.w;
  const double h = c.h;
  EXPECT_EQ(image.at(0.04 * w, 0.5 * h), 0xFFF8FAFCu);   // plate
  EXPECT_EQ(image.at(0.12 * w, 0.5 * h), 0xFFE2E8F0u);   // face
  EXPECT_EQ(image.at(0.5 * w, 0.3 * h), 0xFFCBD5E1u);    // recess
  EXPECT_EQ(image.at(0.38 * w, 0.42 * h), 0xFF475569u);  // slots
  EXPECT_EQ(image.at(0.62 * w, 0.42 * h), 0xFF475569u);
  EXPECT_EQ(image.at(0.5 * w, 0.6 * h), 0xFF475569u);                    // earth slot
  // The sample sits on the image's very edge, so it gets a tolerance of 8, while the points inside
  // flat fills must match exactly.
  EXPECT_TRUE(testing::nearColor(image.at(0, 0.5 * h), 0xFFE2E8F0, 8));  // plate outline
}

TEST(SocketRenderer, OutletParts) {
  const CompInstance c = createComponent("outlet", 0, 0);
  const auto image = paintBody(c);
  const double w = c.w;
  const double h = c.h;
  EXPECT_EQ(image.at(0.15 * w, 0.5 * h), 0xFFE2E8F0u);  // face
  EXPECT_EQ(image.at(0.28 * w, 0.5 * h), 0xFFCBD5E1u);  // recess, no outline
  EXPECT_EQ(image.at(0.41 * w, 0.4 * h), 0xFF475569u);  // slot
  EXPECT_EQ(image.at(0.59 * w, 0.4 * h), 0xFF475569u);
  EXPECT_EQ(image.at(0.5 * w, 0.62 * h), 0xFF475569u);  // earth hole
}

TEST(SocketRenderer, ThreePhaseCaptionAndEarthKey) {
  const CompInstance c = createComponent("socket3ph", 0, 0);
  SvgTextRecorder recorder;
  const auto image = paintBody(c);
  // Stops the test if the caption is missing, since front() on an empty list is undefined.
  ASSERT_EQ(recorder.texts(), QStringList{"3~ 380V"});
  const SvgTextCall& caption = recorder.calls().front();
  EXPECT_EQ(caption.size, 8);
  EXPECT_EQ(caption.weight, 700);
  EXPECT_TRUE(caption.mono);
  EXPECT_EQ(caption.anchor, TxtAnchor::middle);
  EXPECT_EQ(caption.x, 0.5 * c.w);
  EXPECT_EQ(caption.y, 0.92 * c.h);
  EXPECT_EQ(caption.color, QColor(0xFF64748B));
  EXPECT_EQ(image.at(0.5 * c.w, 0.69 * c.h), 0xFF16A34Au);  // earth key

  // A larger box keeps the caption's size.
  CompInstance big = c;
  big.w *= 2;
  big.h *= 2;
  // Drops the first caption so that front() is the enlarged socket's. The reference taken above
  // must not be used after this.
  recorder.clear();
  paintBody(big);
  EXPECT_EQ(recorder.calls().front().size, 8);
}

// The recess radius follows the smaller side. Offsets (0, 25) and (-25, 3) are 25 and 25.2 from
// the centre, inside 26.88, while (30, 3) is 30.1 away and shows the face. A radius taken from the
// width, 0.32 * 200 = 64, would cover all four points.
TEST(SocketRenderer, WideThreePhaseSocketKeepsARoundRecess) {
  CompInstance c = createComponent("socket3ph", 0, 0);
  c.w = 200;  // h stays 84: radius 0.32 * 84 = 26.88
  const auto image = paintBody(c);
  const double cx = 0.5 * c.w;
  const double cy = 0.45 * c.h;
  EXPECT_EQ(image.at(cx, cy + 25), 0xFFCBD5E1u);      // inside the recess below the pins
  EXPECT_EQ(image.at(cx - 25, cy + 3), 0xFFCBD5E1u);  // left, inside
  EXPECT_EQ(image.at(cx - 30, cy + 3), 0xFFE2E8F0u);  // beyond the radius: the face
  EXPECT_EQ(image.at(cx + 30, cy + 3), 0xFFE2E8F0u);
}

TEST(ContactSheet, Sockets) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  for (const char* type : {"socket", "outlet", "socket3ph"}) cells.push_back(catalogCell(type));
  testing::SheetCell wide = catalogCell("socket3ph", "", 0, "socket3ph w 200");
  wide.component.w = 200;
  cells.push_back(wide);
  testing::SheetOptions options;
  options.columns = 4;
  options.scale = 4;
  // Matches the widened socket, the widest cell on this sheet.
  options.maxCellW = 200;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_socket", options).isEmpty());
}

}  // namespace
}  // namespace korvane
