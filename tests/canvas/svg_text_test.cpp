#include "canvas/component_render/svg_text.h"

#include <gtest/gtest.h>

#include <QImage>

namespace korvane {
namespace {

QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

// The first and last columns and rows where a pixel is darker than mid grey.
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
};
Ink inkOf(const QImage& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
    }
  }
  return ink;
}

TEST(SvgText, AnchorPlacesTheLeftEdge) {
  EXPECT_EQ(svgTextLeft(100, 40, TxtAnchor::start), 100);
  EXPECT_EQ(svgTextLeft(100, 40, TxtAnchor::middle), 80);
  EXPECT_EQ(svgTextLeft(100, 40, TxtAnchor::end), 60);
}

TEST(SvgText, RecorderSeesEveryCallWithItsLayout) {
  QImage image = canvas(200, 60);
  QPainter p(&image);
  SvgTextRecorder recorder;
  drawSvgText(p, "380V", 100, 30, 8.5, 0xFF1E293B, TxtAnchor::end, 700, true);
  drawSvgText(p, std::string("L1"), 10, 50, 12, QColor(Qt::red));
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.texts(), (QStringList{"380V", "L1"}));
  const SvgTextCall& c = recorder.calls()[0];
  EXPECT_EQ(c.y, 30);
  EXPECT_EQ(c.size, 8.5);
  EXPECT_EQ(c.color.rgba(), 0xFF1E293Bu);
  EXPECT_EQ(c.anchor, TxtAnchor::end);
  EXPECT_EQ(c.weight, 700);
  EXPECT_TRUE(c.mono);
  EXPECT_GT(c.width, 0);
  EXPECT_DOUBLE_EQ(c.left, 100 - c.width);
  EXPECT_EQ(recorder.find("L1")->left, 10);
  EXPECT_EQ(recorder.find("absent"), nullptr);
}

TEST(SvgText, RecordersNestAndEnd) {
  QImage image = canvas(50, 50);
  QPainter p(&image);
  SvgTextRecorder outer;
  {
    SvgTextRecorder inner;
    drawSvgText(p, "a", 0, 10, 10, 0xFF000000);
    EXPECT_EQ(inner.calls().size(), 1u);
  }
  drawSvgText(p, "b", 0, 10, 10, 0xFF000000);
  EXPECT_EQ(outer.texts(), QStringList{"b"});
}

TEST(SvgText, BaselineSitsOnYAtEverySize) {
  for (double size : {8.5, 12.0, 17.25, 30.0}) {
    QImage image = canvas(120, 80);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      drawSvgText(p, "HE", 10, 60, size, 0xFF000000);
    }
    const Ink ink = inkOf(image);
    // Flat-bottomed capitals end on the row just above the baseline.
    EXPECT_EQ(ink.bottom, 59) << size;
    // DejaVu Sans capitals are 0.729 of the size tall.
    EXPECT_NEAR(60 - ink.top, 0.729 * size, 1.0) << size;
  }
}

TEST(SvgText, EndAndMiddleAnchorsLineUpTheInk) {
  QImage image = canvas(200, 40);
  {
    QPainter p(&image);
    drawSvgText(p, "HHHH", 100, 30, 14, 0xFF000000, TxtAnchor::end);
  }
  const Ink end = inkOf(image);
  EXPECT_LE(end.right, 100);
  EXPECT_GE(end.right, 96);  // the last H's right bearing

  QImage centred = canvas(200, 40);
  {
    QPainter p(&centred);
    drawSvgText(p, "HHHH", 100, 30, 14, 0xFF000000, TxtAnchor::middle);
  }
  const Ink mid = inkOf(centred);
  EXPECT_NEAR((mid.left + mid.right + 1) / 2.0, 100, 1.5);
}

TEST(SvgText, FractionalSizesDrawExactly) {
  const QString text = "MMMMMMMMMM";
  const double w85 = svgTextWidth(text, 8.5);
  EXPECT_NEAR(w85 * 2, svgTextWidth(text, 17), 1e-9);
  // DejaVu Sans's M advances 1767/2048 of the size.
  EXPECT_NEAR(w85, 10 * 8.5 * 1767 / 2048, 0.05);
  // Monospace digits all take the same advance.
  EXPECT_DOUBLE_EQ(svgTextWidth("1111", 10, 400, true), svgTextWidth("8888", 10, 400, true));
}

TEST(SvgText, InkWidthFollowsTheSizeOnADenseDevice) {
  // Drawn on a device of twice the resolution, a text keeps its size in pixels.
  auto inkWidth = [](int dotsPerMeter) {
    QImage image = canvas(300, 60);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
      QPainter p(&image);
      drawSvgText(p, "HHHHHHHH", 10, 40, 20.5, 0xFF000000);
    }
    const Ink ink = inkOf(image);
    return ink.right - ink.left;
  };
  const QImage reference(1, 1, QImage::Format_ARGB32);
  const int normal = inkWidth(reference.dotsPerMeterX());
  EXPECT_EQ(inkWidth(reference.dotsPerMeterX() * 2), normal);
  // The ink stops short of the advance by the side bearings of the first and last H.
  const double advance = svgTextWidth("HHHHHHHH", 20.5);
  EXPECT_LT(normal, advance);
  EXPECT_GT(normal, advance - 7);
}

}  // namespace
}  // namespace korvane
