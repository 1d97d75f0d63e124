#include "canvas/circuit_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <cstdlib>

#include "canvas/color_tokens.h"
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/timer_renderer.h"
#include "data/catalog/catalog.h"
#include "support/canvas/canvas_probe.h"
#include "support/canvas/fixed_time_switch_clock.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using namespace canvas_colors;

// A component of its own type (drawn as the placeholder) with the terminals given.
CompInstance box(std::string id, std::string type, double x, double y, double w, double h,
                 std::vector<TermDef> terms = {}) {
  CompInstance c;
  c.id = std::move(id);
  c.defId = std::move(type);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.terminals = std::make_shared<const std::vector<TermDef>>(std::move(terms));
  return c;
}

WireData wire(std::string id, std::string fromComp, std::string fromT, std::string toComp,
              std::string toT) {
  return {
      std::move(id), {std::move(fromComp), std::move(fromT)}, {std::move(toComp), std::move(toT)}};
}

struct Shot {
  CircuitPaintInputs inputs;
  QSize size{400, 320};
  QRgb background = 0xFFFFFFFF;
};

QImage render(const Scene& scene, Shot shot = {}) {
  shot.inputs.scene = &scene;
  QImage image(shot.size, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(shot.background));
  QPainter p(&image);
  CircuitPainter(shot.inputs).paint(p, QSizeF(shot.size));
  p.end();
  return image;
}

// Within `tolerance` on every channel.
::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 2) {
  const bool ok = std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
                  std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
                  std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hex << "0x" << actual << " is not near 0x" << expected;
}

// `color` at its own alpha over an opaque background.
QRgb over(QRgb color, QRgb background) {
  const double a = qAlpha(color) / 255.0;
  auto mix = [&](int c, int b) { return static_cast<int>(std::lround(c * a + b * (1 - a))); };
  return qRgb(mix(qRed(color), qRed(background)), mix(qGreen(color), qGreen(background)),
              mix(qBlue(color), qBlue(background)));
}

// The fill of the grey box that types without a picture (all of these tests' own) draw.
constexpr QRgb kPlaceholderFill = 0xFFF1F5F9;

SolveResult resultWith(SolveResultFields fields) { return SolveResult(std::move(fields)); }

TEST(CircuitPainterGeometry, TurnedTerminalAndLabelChip) {
  CompInstance c = box("K1", "test", 100, 100, 60, 40, {{"t", 0, 20, "r"}});
  c.rot = 90;
  const Point p = c.terminalPosition(c.terms()[0]);
  EXPECT_NEAR(p.x, 130, 1e-9);
  EXPECT_NEAR(p.y, 90, 1e-9);
  EXPECT_DOUBLE_EQ(labelChipRect(c, 21, 11).top(), 157);
  EXPECT_DOUBLE_EQ(labelChipRect(c, 21, 11).left(), 130 - 15);
  c.rot = 0;
  EXPECT_DOUBLE_EQ(labelChipRect(c, 21, 11).top(), 147);
}

TEST(BorderRules, FirstRuleThatAppliesWins) {
  Scene scene;
  scene.running = true;
  scene.components = {
      box("sel", "cont_std", 0, 0, 40, 40, {{"A1", 5, 5, "r"}}),
      box("lamp", "bulb", 0, 0, 40, 40, {{"L", 5, 5, "r"}}),
      box("k", "cont_std", 0, 0, 40, 40, {{"A1", 5, 5, "r"}}),
      box("m", "mot3ph", 0, 0, 40, 40),
      box("m2", "mot3ph", 0, 0, 40, 40),
      box("vPlus", "voltmeter", 0, 0, 40, 40),
      box("vBoth", "voltmeter", 0, 0, 40, 40),
      box("vZero", "voltmeter", 0, 0, 40, 40),
      box("vSelf", "voltmeter", 0, 0, 40, 40),
      box("idle", "cont_std", 0, 0, 40, 40),
  };
  for (const char* id : {"vPlus", "vBoth", "vSelf"}) {
    for (auto& c : scene.components) {
      if (c.id == id) c.props["_measV"] = 230;
    }
  }
  scene.wires = {
      wire("w1", "S", "L", "lamp", "L"),
      wire("w2", "S", "L", "k", "A1"),
      wire("w3", "S", "L", "sel", "A1"),
      wire("w4", "S", "L", "vPlus", "+"),
      wire("w5", "S", "L", "vBoth", "+"),
      wire("w6", "vBoth", "-", "S", "N"),
      wire("w7", "S", "L", "vZero", "+"),
      wire("w8", "vZero", "-", "S", "N"),
      // One wire across the meter counts for "+" only: the "from" end is looked at first.
      wire("w9", "vSelf", "+", "vSelf", "-"),
  };
  scene.selectedId = "sel";
  SolveResultFields fields;
  for (const char* w : {"w1", "w2", "w3", "w4", "w5", "w7"}) {
    fields.wireEnergy.set(w, WireEnergy{.live = true, .v = 230});
  }
  fields.compPower.set("m", CompPower{.kw = 1, .status = "ok"});
  fields.compPower.set("m2", CompPower{.status = "overload"});
  fields.faults = {{"sel", "short", "err"}, {"idle", "low", "warn"}};
  scene.result = resultWith(std::move(fields));

  const BorderRules rules(scene);
  const struct {
    const char* id;
    std::optional<QRgb> color;
  } cases[] = {
      {"sel", kSelection},     {"lamp", std::nullopt},  {"k", kLive},     {"m", kPoweredLoad},
      {"m2", std::nullopt},    {"vPlus", std::nullopt}, {"vBoth", kLive}, {"vZero", std::nullopt},
      {"vSelf", std::nullopt}, {"idle", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto it = std::find_if(scene.components.begin(), scene.components.end(),
                                 [&](const CompInstance& x) { return x.id == c.id; });
    EXPECT_EQ(rules.colorFor(*it), c.color) << c.id;
  }

  // An error fault on a component that is not selected.
  scene.selectedId.reset();
  EXPECT_EQ(BorderRules(scene).colorFor(scene.components[0]), kError);

  // Stopped: the result is empty, only the selection is left.
  Scene stopped = scene;
  stopped.running = false;
  stopped.result = SolveResult();
  stopped.selectedId = "k";
  for (CompInstance& c : stopped.components) c.props.erase("_measV");  // Stop clears readings
  const BorderRules idle(stopped);
  for (const CompInstance& c : stopped.components) {
    EXPECT_EQ(idle.colorFor(c), c.id == "k" ? std::optional<QRgb>(kSelection) : std::nullopt)
        << c.id;
  }
}

TEST(CircuitPainter, SelectionBorderWithItsInnerRing) {
  // Zoomed 4 times: the border (2.5 wide on the box edge) covers device x 395..405 and the
  // inner ring (1 wide on x = 101) 402..406, so device column 405 shows the ring alone.
  Scene scene;
  scene.components = {box("a", "test", 100, 100, 60, 40)};
  scene.selectedId = "a";
  scene.running = true;
  SolveResultFields fields;
  fields.faults = {{"a", "short", "err"}};
  scene.result = resultWith(std::move(fields));
  Shot shot;
  shot.inputs.viewport = {0, 0, 4};
  shot.size = {800, 700};
  const QImage selected = render(scene, shot);
  EXPECT_EQ(selected.pixel(398, 480), kSelection);
  EXPECT_TRUE(near(selected.pixel(405, 480), over(kSelectionRing, 0xFFFFFFFF)));

  scene.selectedId.reset();
  const QImage errored = render(scene, shot);
  EXPECT_EQ(errored.pixel(398, 480), kError);
  EXPECT_EQ(errored.pixel(405, 480), qRgb(255, 255, 255));
}

TEST(CircuitPainter, EmptyPanelsLieBeneathAtTheirLayerAlpha) {
  Scene scene;
  scene.components = {box("a", "test", 100, 100, 60, 40), box("p", "panel_empty", 0, 0, 300, 250)};
  RenderCallRecorder calls;
  const QImage image = render(scene, {.background = 0xFF000000});
  ASSERT_EQ(calls.calls().size(), 2u);
  EXPECT_EQ(calls.calls()[0].typeId, "panel_empty");
  EXPECT_EQ(calls.calls()[1].typeId, "test");

  // The panel's own picture, laid over black at 0xD9: every channel times 0xD9 / 255.
  QImage alone(image.size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  {
    QPainter p(&alone);
    p.setRenderHint(QPainter::Antialiasing);
    paintComponentBody(p, scene.components[1], 0);
  }
  for (const QPoint at : {QPoint(250, 200), QPoint(40, 40), QPoint(150, 30)}) {
    const QRgb body = alone.pixel(at);
    const double a = kPanelLayerAlpha / 255.0;
    const QRgb expected = qRgb(static_cast<int>(qRed(body) * a), static_cast<int>(qGreen(body) * a),
                               static_cast<int>(qBlue(body) * a));
    EXPECT_TRUE(near(image.pixel(at), expected)) << at.x() << "," << at.y();
  }
}

TEST(CircuitPainter, AWireToAMissingComponentIsNeitherDrawnNorGlowing) {
  Scene scene;
  scene.running = true;
  scene.components = {box("a", "test", 100, 100, 60, 40, {{"t", 60, 20, "r"}})};
  const QImage without = render(scene);
  scene.wires = {wire("w1", "a", "t", "ghost", "t"), wire("w2", "a", "nope", "a", "t")};
  scene.selectedWireId = "w1";
  EXPECT_EQ(render(scene), without);
}

TEST(CircuitPainter, TheSnapTargetUnderTheMouseGetsOnlyTheSnapLook) {
  // Terminals centred on pixel centres; 10.5 to the right lies inside the snap dot's white
  // edge (10..12) and inside the hover ring (9.5..12.5).
  Scene scene;
  scene.components = {box("a", "test", 180, 130, 40, 40, {{"t", 20.5, 20.5, "r"}}),
                      box("b", "test", 20, 20, 40, 40, {{"t", 20.5, 20.5, "b"}}),
                      box("c", "test", 300, 230, 40, 40, {{"t", 20.5, 20.5, "y"}})};
  PendingWireState pending{{"b", "t"}, {200.5, 150.5}, "red", WireEnd{"a", "t"}};
  Shot shot;
  shot.inputs.pending = &pending;
  shot.inputs.hover = WireEnd{"a", "t"};
  const QImage snapHovered = render(scene, shot);
  EXPECT_EQ(snapHovered.pixel(211, 150), qRgb(255, 255, 255));
  EXPECT_EQ(snapHovered.pixel(200 + 13, 150), kLive);  // the green ring at 13

  // Another terminal under the mouse gets the hover ring.
  shot.inputs.hover = WireEnd{"c", "t"};
  const QImage otherHovered = render(scene, shot);
  EXPECT_TRUE(near(otherHovered.pixel(320 + 11, 250), over(kHoverRing, kPlaceholderFill), 3));
  EXPECT_EQ(otherHovered.pixel(211, 150), qRgb(255, 255, 255));
}

TEST(CircuitPainter, PulseGrowsWithG) {
  Scene scene;
  scene.components = {box("b", "test", 20, 20, 40, 40, {{"t", 20.5, 20.5, "b"}})};
  PendingWireState pending{{"b", "t"}, {40.5, 300}, "red", std::nullopt};  // leaves downward
  Shot shot;
  shot.inputs.pending = &pending;
  // At g = 1 the ring (radius 12.8) covers 11.55..14.05 from the centre (40.5, 40.5).
  shot.inputs.growth = 1;
  EXPECT_TRUE(near(render(scene, shot).pixel(40 + 13, 40), over(kPulseRing, kPlaceholderFill), 3));
  shot.inputs.growth = 0;
  EXPECT_EQ(render(scene, shot).pixel(40 + 13, 40), kPlaceholderFill);
}

TEST(CircuitPainter, LabelChipsOnlyWhenShown) {
  Scene scene;
  scene.components = {box("k", "test", 100, 100, 60, 40), box("n", "test", 200, 100, 60, 40)};
  scene.components[0].name = "K1";
  Shot shot;
  shot.background = 0xFF000000;
  // Chip top 100 + 20 + 20 + 7 = 147; its fill just inside the left edge, before the text.
  const QImage labelled = render(scene, shot);
  int left = -1;
  for (int x = 100; x < 130; ++x) {
    if (qRed(labelled.pixel(x, 152)) > 100) {
      left = x;
      break;
    }
  }
  ASSERT_GT(left, 100);
  EXPECT_TRUE(near(labelled.pixel(left + 2, 152), over(kChipFill, 0xFF000000)));
  EXPECT_EQ(labelled.pixel(left + 2, 145), qRgb(0, 0, 0));  // nothing above the chip
  EXPECT_EQ(labelled.pixel(230, 152), qRgb(0, 0, 0));       // an empty label gets no chip
  shot.inputs.showLabels = false;
  EXPECT_EQ(render(scene, shot).pixel(left + 2, 152), qRgb(0, 0, 0));
}

QtMessageHandler previousHandler = nullptr;
int painterWarnings = 0;

TEST(CircuitPainter, LeavesThePainterAsItFoundIt) {
  previousHandler =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains("QPainter")) ++painterWarnings;
      });
  Scene busy;
  busy.running = true;
  busy.components = {box("a", "test", 10, 10, 40, 40, {{"t", 20, 20, "r"}}),
                     box("p", "panel_empty", 0, 0, 100, 100)};
  busy.components[0].name = "A";
  busy.wires = {wire("w", "a", "t", "a", "t")};
  busy.selectedWireId = "w";
  for (const Scene* scene : {new Scene(), &busy}) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.translate(7, 9);
    p.setPen(Qt::red);
    p.setOpacity(0.5);
    CircuitPainter({.scene = scene, .hover = WireEnd{"a", "t"}}).paint(p, QSizeF(100, 100));
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(7, 9));
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    EXPECT_EQ(p.opacity(), 0.5);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    p.end();
    if (scene != &busy) delete scene;
  }
  qInstallMessageHandler(previousHandler);
  EXPECT_EQ(painterWarnings, 0);
}

TEST(CircuitPaintCache, KeepsTheGlowUntilTheWireOrTheViewMoves) {
  Scene scene;
  scene.components = {box("a", "test", 10, 10, 40, 40, {{"t", 40, 20, "r"}}),
                      box("b", "test", 200, 100, 40, 40, {{"t", 0, 20, "r"}})};
  scene.wires = {wire("w", "a", "t", "b", "t")};
  scene.selectedWireId = "w";
  CircuitPaintCache cache;
  QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&](ViewportState v) {
    image.fill(Qt::white);
    QPainter p(&image);
    CircuitPainter({.scene = &scene, .viewport = v}, &cache).paint(p, QSizeF(300, 200));
  };
  paint({});
  const QImage first = image;
  paint({});
  EXPECT_EQ(CanvasProbe::tally(cache).glowRenders, 1);
  EXPECT_EQ(image, first);  // the cached picture lands where the fresh one did
  // A whole-pixel pan moves the kept picture; half a pixel or a zoom makes a new one.
  paint({5, 0, 1});
  EXPECT_EQ(CanvasProbe::tally(cache).glowRenders, 1);
  EXPECT_EQ(image.copy(5, 0, 295, 200), first.copy(0, 0, 295, 200));
  paint({5.5, 0, 1});
  EXPECT_EQ(CanvasProbe::tally(cache).glowRenders, 2);
  paint({5.5, 0, 1.1});
  EXPECT_EQ(CanvasProbe::tally(cache).glowRenders, 3);

  // The glow is visible beside the stroke: blurred blue, fading with the distance.
  const QRgb nearStroke = first.pixel(125, 64 + 5);
  EXPECT_LT(qRed(nearStroke), 250);
  EXPECT_GT(qBlue(nearStroke), qRed(nearStroke));
}

TEST(CircuitPaintCache, DrawsWhatAFreshPaintDraws) {
  // Stopped: every wire is still, so the cached paint lays them down as one kept picture, and
  // the terminal dots are stamped (to a quarter pixel) instead of drawn.
  Scene scene;
  for (int i = 0; i < 6; ++i) {
    scene.components.push_back(box("c" + std::to_string(i), "test", 30 + 70 * (i % 3),
                                   30 + 120 * (i / 3), 40, 50,
                                   {{"a", 7.3, 0, "r"}, {"b", 33.1, 50, "bk"}}));
  }
  for (int i = 0; i < 5; ++i) {
    scene.wires.push_back(wire("w" + std::to_string(i), "c" + std::to_string(i), "b",
                               "c" + std::to_string(i + 1), "a"));
  }
  scene.wires[2].color = "blue";
  CircuitPaintCache cache;
  QImage cached(300, 300, QImage::Format_ARGB32_Premultiplied);
  const ViewportState view{3.25, 1.5, 1.3};
  for (int frame = 0; frame < 2; ++frame) {
    cached.fill(Qt::white);
    QPainter p(&cached);
    CircuitPainter({.scene = &scene, .viewport = view}, &cache).paint(p, QSizeF(300, 300));
  }
  EXPECT_EQ(CanvasProbe::tally(cache).wireLayerRenders, 1);
  const QImage fresh = render(scene, {.inputs = {.viewport = view}, .size = {300, 300}});
  long total = 0;
  int worst = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      const QRgb a = cached.pixel(x, y), b = fresh.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
      total += d;
      worst = std::max(worst, d);
    }
  }
  EXPECT_LT(static_cast<double>(total) / (300 * 300), 0.2);
  EXPECT_LE(worst, 64);  // an antialiased edge a fraction of a pixel apart at most
}

// A frame of a paint-after-paint test: where the view is and the clock.
struct ViewAt {
  ViewportState view;
  double clock;
};

// The mean and the worst channel difference between two images of one size.
std::pair<double, int> difference(const QImage& a, const QImage& b) {
  long total = 0;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                              std::abs(qBlue(u) - qBlue(v))});
      total += d;
      worst = std::max(worst, d);
    }
  }
  return {static_cast<double>(total) / (a.width() * a.height()), worst};
}

// Six boxes in two rows, five wires between them carrying current both ways, one selected
// box, all labelled.
Scene flowingScene() {
  Scene scene;
  for (int i = 0; i < 6; ++i) {
    scene.components.push_back(box("c" + std::to_string(i), "test", -20 + 110 * (i % 3),
                                   30 + 130 * (i / 3), 40, 50,
                                   {{"a", 7.3, 0, "r"}, {"b", 33.1, 50, "bk"}}));
    scene.components.back().name = "K" + std::to_string(i);
  }
  scene.selectedId = "c4";
  SolveResultFields fields;
  for (int i = 0; i < 5; ++i) {
    const std::string id = "w" + std::to_string(i);
    scene.wires.push_back(wire(id, "c" + std::to_string(i), "b", "c" + std::to_string(i + 1), "a"));
    fields.wireEnergy.set(
        id, WireEnergy{.live = true, .v = 230, .flowing = true, .fromIsHigh = i % 2 == 0});
  }
  scene.wires[2].color = "blue";
  scene.running = true;
  scene.result = resultWith(std::move(fields));
  return scene;
}

TEST(CircuitPaintCache, FlowingDashesMatchAFreshPaint) {
  // Running: the cached paint blends the moving dashes with its own raster and stamps borders
  // and label chips from kept pictures. Frame after frame
  // (the clock moving, the view zoomed and panned, wires running off the view and both ways)
  // it must look like strokes drawn afresh, up to antialiasing.
  const Scene scene = flowingScene();
  CircuitPaintCache cache;
  const ViewAt frames[] = {{{3.25, 1.5, 1.3}, 0},
                           {{3.25, 1.5, 1.3}, 0.137},
                           {{-40, 10, 2.1}, 5.5},
                           {{-39.6, 10.35, 2.1}, 5.6},  // phases between the quarters
                           {{0, 0, 0.5}, 101.02}};
  for (const ViewAt& frame : frames) {
    QImage cached(300, 300, QImage::Format_ARGB32_Premultiplied);
    cached.fill(Qt::white);
    QPainter p(&cached);
    CircuitPainter({.scene = &scene, .viewport = frame.view, .clock = frame.clock}, &cache)
        .paint(p, QSizeF(300, 300));
    p.end();
    const QImage fresh = render(
        scene, {.inputs = {.viewport = frame.view, .clock = frame.clock}, .size = {300, 300}});
    const auto [mean, worst] = difference(cached, fresh);
    EXPECT_LT(mean, 0.3) << frame.clock;
    EXPECT_LE(worst, 80) << frame.clock;  // an antialiased edge, not a dash out of place
  }
}

TEST(CircuitPaintCache, RunningFramesLaidFromTheStillPicturesMatchFramesDrawnWhole) {
  // While only the dashes move, a frame is the kept picture of what lies under them, the dashes,
  // and the kept picture of what lies over them: it must look as the frame drawn whole.
  SimNotifier sim(flowingScene());
  ViewportNotifier viewport;
  viewport.set({3.25, 1.5, 1.3});
  const PendingWireNotifier pending;
  const HoverNotifier hover;
  CircuitPaintCache layered, whole;
  auto paint = [&](double clock, bool fromStill) {
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    if (fromStill) {
      CircuitPainter(sim, clock, viewport, pending, hover, 0, true, &layered)
          .paint(p, QSizeF(300, 300));
    } else {
      CircuitPainter({.scene = &sim.scene(), .viewport = viewport.state(), .clock = clock}, &whole)
          .paint(p, QSizeF(300, 300));
    }
    return image;
  };
  for (const double clock : {0.0, 0.137, 0.29, 5.5}) {
    const auto [mean, worst] = difference(paint(clock, true), paint(clock, false));
    EXPECT_LT(mean, 0.01) << clock;
    EXPECT_LE(worst, 2) << clock;  // rounding where pictures are laid over each other
  }
  EXPECT_EQ(CanvasProbe::tally(layered).stillRenders, 1);

  // A tick that draws nothing differently keeps the pictures; one that does makes them again.
  sim.update(flowingScene());
  paint(6, true);
  EXPECT_EQ(CanvasProbe::tally(layered).stillRenders, 1);
  Scene lampOn = flowingScene();
  lampOn.components[0].state = "on";
  sim.update(lampOn);
  paint(6.1, true);
  EXPECT_EQ(CanvasProbe::tally(layered).stillRenders, 2);
}

TEST(CircuitPaintCache, ABackgroundIsLaidUnderRunningAndWholeFramesAlike) {
  // Given what lies beneath the view, a frame covers the whole view: laid from the still
  // pictures (the background copied in with the lower one) it looks as the background with the
  // frame drawn whole over it, whatever the target held before.
  SimNotifier sim(flowingScene());
  ViewportNotifier viewport;
  viewport.set({3.25, 1.5, 1.3});
  const PendingWireNotifier pending;
  const HoverNotifier hover;
  QImage background(300, 300, QImage::Format_RGB32);
  background.fill(Qt::white);
  for (int y = 7; y < 300; y += 20) {
    for (int x = 0; x < 300; x += 20) background.setPixel(x, y, 0xFFD1D5DB);
  }
  CircuitPaintCache layered, whole;
  auto expected = [&](double clock) {
    QImage image = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    CircuitPainter({.scene = &sim.scene(), .viewport = viewport.state(), .clock = clock}, &whole)
        .paint(p, QSizeF(300, 300));
    return image;
  };
  for (const bool running : {true, false}) {
    Scene scene = flowingScene();
    scene.running = running;
    sim.update(scene);
    for (const double clock : {0.0, 0.29, 5.5}) {
      QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::black);
      QPainter p(&image);
      CircuitPainter painter(sim, clock, viewport, pending, hover, 0, true, &layered);
      painter.setBackground(&background);
      painter.paint(p, QSizeF(300, 300));
      p.end();
      const auto [mean, worst] = difference(image, expected(clock));
      EXPECT_LT(mean, 0.01) << running << " " << clock;
      EXPECT_LE(worst, 2) << running << " " << clock;
    }
  }
  EXPECT_EQ(CanvasProbe::tally(layered).stillRenders, 1);
}

// A running view over a dotted background, painted through the canvas's notifiers so that its
// frames are laid from the kept still pictures.
struct RunningView {
  RunningView() : sim(flowingScene()), background(300, 300, QImage::Format_RGB32) {
    background.fill(Qt::white);
    for (int y = 7; y < 300; y += 20) {
      for (int x = 0; x < 300; x += 20) background.setPixel(x, y, 0xFFD1D5DB);
    }
  }
  // With `exposed`, painted as a window's repaint is: only there (the system clip).
  QImage paint(CircuitPaintCache& cache, const ViewportState& view, double clock = 0.29,
               const QRegion& exposed = {}) {
    viewport.set(view);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Set before the paint begins, as a window's repaint sets it.
    if (!exposed.isEmpty()) image.paintEngine()->setSystemClip(exposed);
    QPainter p(&image);
    CircuitPainter painter(sim, clock, viewport, pending, hover, 0, true, &cache);
    painter.setBackground(&background);
    painter.paint(p, QSizeF(300, 300));
    return image;
  }
  // A frame of `start`, then one a wheel step later whose pictures are not made yet (progressive
  // zoom): the zoomed view.
  ViewportState wheelStep(CircuitPaintCache& cache, const ViewportState& start) {
    cache.running().setProgressiveZoom(true);
    paint(cache, start);
    const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
    paint(cache, zoomed);
    return zoomed;
  }
  // The same frame from a cache that saw no frame before.
  QImage fresh(const ViewportState& view, double clock = 0.29) {
    CircuitPaintCache cache;
    return paint(cache, view, clock);
  }

  SimNotifier sim;
  ViewportNotifier viewport;
  const PendingWireNotifier pending;
  HoverNotifier hover;
  QImage background;
};

TEST(CircuitPaintCache, WholePixelPansMoveTheKeptPicturesAndDrawOnlyWhatComesIntoView) {
  // Dragged by whole pixels, the kept pictures are moved and only the strips that come into view
  // are drawn: every frame is the frame drawn whole, pixel for pixel, and no body is drawn again.
  RunningView run;
  CircuitPaintCache cache;
  ViewportState view{3.25, 1.5, 1.3};
  run.paint(cache, view);
  const int bodies = CanvasProbe::tally(cache).bodyRenders;
  const QPoint moves[] = {{-7, 0}, {0, 5}, {13, -11}, {-120, 40}, {1, 1}};
  for (const QPoint& move : moves) {
    view.offsetX += move.x();
    view.offsetY += move.y();
    const auto [mean, worst] = difference(run.paint(cache, view), run.fresh(view));
    EXPECT_EQ(worst, 0) << move.x() << "," << move.y() << " mean " << mean;
  }
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, bodies);
  EXPECT_EQ(CanvasProbe::tally(cache).stillShifts, 5);

  // A pan by a fraction of a pixel draws the view whole, as before.
  view.offsetX += 0.5;
  const auto [mean, worst] = difference(run.paint(cache, view), run.fresh(view));
  EXPECT_EQ(worst, 0) << mean;
}

TEST(CircuitPaintCache, RunningFramesAreKeptByWhereTheDashesStand) {
  // On the canvas clock's frames (sixtieths of a second) the dashes stand where they stood 18
  // frames earlier: a second period draws no frame, and every frame, kept or new, is the frame
  // laid afresh pixel for pixel. What changes the still pictures or the tracks starts afresh,
  // keeping frames from the second alike (a pan or zoom would keep none it could use).
  RunningView run;
  CircuitPaintCache kept, laid;
  laid.running().setKeptFrames(false);
  const ViewportState view{3.25, 1.5, 1.3};
  auto check = [&](double clock) {
    const auto [mean, worst] =
        difference(run.paint(kept, view, clock), run.paint(laid, view, clock));
    EXPECT_EQ(worst, 0) << clock << " mean " << mean;
  };
  for (int frame = 300; frame < 336; ++frame) check(frame / 60.0);
  EXPECT_EQ(CanvasProbe::tally(kept).keptFrameRenders, 18);
  EXPECT_EQ(CanvasProbe::tally(laid).keptFrameRenders, 0);

  // A lamp turned on changes the pictures under the dashes; a wire that stops flowing leaves
  // no dash behind; a pan moves the tracks.
  Scene lampOn = flowingScene();
  lampOn.components[0].state = "on";
  run.sim.update(lampOn);
  check(400 / 60.0);
  EXPECT_EQ(CanvasProbe::tally(kept).keptFrameRenders, 18);
  check(401 / 60.0);
  EXPECT_EQ(CanvasProbe::tally(kept).keptFrameRenders, 19);
  Scene stopped = lampOn;
  SolveResultFields fields;
  for (int i = 0; i < 5; ++i) {
    fields.wireEnergy.set(
        "w" + std::to_string(i),
        WireEnergy{.live = true, .v = 230, .flowing = i != 2, .fromIsHigh = true});
  }
  stopped.result = resultWith(std::move(fields));
  run.sim.update(stopped);
  for (int frame = 402; frame < 406; ++frame) check(frame / 60.0);
  ViewportState panned = view;
  panned.offsetX += 9;
  const auto [mean, worst] =
      difference(run.paint(kept, panned, 406 / 60.0), run.paint(laid, panned, 406 / 60.0));
  EXPECT_EQ(worst, 0) << mean;
}

TEST(CircuitPaintCache, FramesBetweenTicksShowWhatChangedAsAFreshCacheDraws) {
  // Between ticks a frame moves the last frame's dashes along without finding each wire again.
  // Whatever changed since (a wire stopped or turned round, a wire added, a pan, a zoom) must show
  // as in a frame from a cache that saw no frame before.
  RunningView run;
  CircuitPaintCache cache;
  ViewportState view{3.25, 1.5, 1.3};
  int frame = 300;
  auto check = [&](const char* what) {
    for (const int end = frame + 3; frame < end; ++frame) {
      const double clock = frame / 60.0;
      const auto [mean, worst] = difference(run.paint(cache, view, clock), run.fresh(view, clock));
      EXPECT_EQ(worst, 0) << what << ", frame " << frame << ", mean " << mean;
    }
  };
  auto withFlows = [](Scene scene, const std::vector<std::pair<bool, bool>>& flows) {
    SolveResultFields fields;
    for (std::size_t i = 0; i < flows.size(); ++i) {
      fields.wireEnergy.set(
          "w" + std::to_string(i),
          WireEnergy{
              .live = true, .v = 230, .flowing = flows[i].first, .fromIsHigh = flows[i].second});
    }
    scene.result = resultWith(std::move(fields));
    return scene;
  };
  check("running");
  const Scene turned = withFlows(
      flowingScene(), {{true, true}, {true, true}, {true, true}, {false, false}, {true, false}});
  run.sim.update(turned);
  check("one wire turned round, one stopped");
  Scene more = turned;
  more.wires.push_back(wire("w5", "c5", "b", "c0", "a"));
  run.sim.update(withFlows(
      more,
      {{true, true}, {true, true}, {true, true}, {false, false}, {true, false}, {true, false}}));
  check("a wire added");
  view.offsetX += 9;
  check("panned");
  view.scale = 1.6;
  check("zoomed");
}

TEST(CircuitPaintCache, AHoverThatChangesDuringAZoomWaitsForTheNewZoomsPictures) {
  // The pointer resting over the canvas comes over a terminal while a wheel step's pictures are
  // made: the frames go on laying the kept pictures scaled (drawn afresh, the whole view at the
  // new zoom would fall within one frame), and the new zoom's pictures show the hover.
  RunningView run;
  CircuitPaintCache cache;
  const ViewportState start{3.25, 1.5, 1.3};
  const ViewportState zoomed = run.wheelStep(cache, start);
  const int stills = CanvasProbe::tally(cache).stillRenders;
  const int previews = CanvasProbe::tally(cache).previewPaints;

  run.hover.set(WireEnd{"c1", "a"});
  run.paint(cache, zoomed, 0.31);
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, previews + 1);
  EXPECT_EQ(CanvasProbe::tally(cache).stillRenders, stills);
  EXPECT_TRUE(cache.running().refining());

  CircuitPainter painter(run.sim, 0.31, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  while (!painter.refine(QTransform(), QSizeF(300, 300), 256, 1'000'000'000)) {
  }
  const QImage laid = run.paint(cache, zoomed, 0.31);
  CircuitPaintCache fresh;
  const auto [mean, worst] = difference(laid, run.paint(fresh, zoomed, 0.31));
  EXPECT_EQ(worst, 0) << mean;
}

TEST(CircuitPaintCache, ATickThatComesWithAZoomStepWaitsForTheNewZoomsPictures) {
  // A tick lands on the frame a wheel step begins (a lamp lights): that frame lays the kept
  // pictures scaled as any other first frame of a step (drawn afresh, the whole view at the new
  // zoom would fall within one frame), and the new zoom's pictures show the lamp lit.
  RunningView run;
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  const ViewportState start{3.25, 1.5, 1.3};
  run.paint(cache, start);
  const int stills = CanvasProbe::tally(cache).stillRenders;
  const int bodies = CanvasProbe::tally(cache).bodyRenders;

  Scene lampOn = flowingScene();
  lampOn.components[0].state = "on";
  run.sim.update(lampOn);
  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  run.paint(cache, zoomed);
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, 1);
  EXPECT_EQ(CanvasProbe::tally(cache).stillRenders, stills);
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, bodies);
  EXPECT_TRUE(cache.running().refining());

  CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  for (int steps = 0; !painter.refine(QTransform(), QSizeF(300, 300), 2); ++steps) {
    ASSERT_LT(steps, 100);
  }
  const auto [mean, worst] = difference(run.paint(cache, zoomed), run.fresh(zoomed));
  EXPECT_EQ(worst, 0) << mean;
  EXPECT_FALSE(cache.running().refining());

  // A circuit changed otherwise than in its live state is drawn whole at once.
  Scene more = lampOn;
  more.wires.push_back(wire("w5", "c5", "b", "c0", "a"));
  run.sim.update(more);
  const ViewportState further = zoomed.zoomedAbout({150, 150}, 1.5);
  const int previews = CanvasProbe::tally(cache).previewPaints;
  const auto [meanMore, worstMore] = difference(run.paint(cache, further), run.fresh(further));
  EXPECT_EQ(worstMore, 0) << meanMore;
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, previews);
}

TEST(CircuitPaintCache, APreviewLaidInBandsIsTheLastFrameScaledByOnePainter) {
  // The preview is laid on the frame threads in bands of rows, on a window's repaint (a clip of
  // several parts) as on a whole one: the last frame, scaled by nearest pixels as one painter
  // lays it. Where a band begins, the row a pixel is taken from may round the other way.
  const ViewportState start{3.25, 1.5, 1.3};
  auto toDevice = [](const ViewportState& v) {
    return QTransform(v.scale, 0, 0, v.scale, v.offsetX, v.offsetY);
  };
  const QRegion window =
      QRegion(0, 0, 300, 120) + QRegion(40, 120, 200, 97) + QRegion(0, 217, 300, 83);
  for (const double factor : {1.4, 0.7}) {
    for (const QRegion& exposed : {QRegion(), window}) {
      RunningView run;
      CircuitPaintCache cache;
      cache.running().setProgressiveZoom(true);
      const QImage last = run.paint(cache, start);
      const ViewportState zoomed = start.zoomedAbout({150, 150}, start.scale * factor);
      const QImage preview = run.paint(cache, zoomed, 0.29, exposed);
      ASSERT_EQ(CanvasProbe::tally(cache).previewPaints, 1);

      QImage expected(300, 300, QImage::Format_ARGB32_Premultiplied);
      expected.fill(Qt::black);
      QPainter p(&expected);
      if (!exposed.isEmpty()) p.setClipRegion(exposed);
      p.drawImage(0, 0, run.background);  // where a zoom out leaves the view uncovered
      p.setTransform(toDevice(start).inverted() * toDevice(zoomed));
      p.drawImage(QPointF(0, 0), last);
      p.end();
      // A pixel off by a rounding is the last frame's pixel it maps to, or one a row from it.
      const QTransform fromDevice = (toDevice(start).inverted() * toDevice(zoomed)).inverted();
      auto rowAway = [&](int x, int y, QRgb shown) {
        const QPointF at = fromDevice.map(QPointF(x + 0.5, y + 0.5));
        const int sx = int(std::floor(at.x())), sy = int(std::floor(at.y()));
        for (const int dy : {-1, 0, 1}) {
          if (last.rect().contains(sx, sy + dy) && last.pixel(sx, sy + dy) == shown) return true;
        }
        return false;
      };
      int unlike = 0, apart = 0;
      for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
          const QRgb shown = preview.pixel(x, y);
          if (shown == expected.pixel(x, y)) continue;
          ++unlike;
          apart += !rowAway(x, y, shown);
        }
      }
      EXPECT_EQ(apart, 0) << factor << " " << exposed.rectCount();
      EXPECT_LT(unlike, 300 * 2) << factor << " " << exposed.rectCount();
    }
  }
}

TEST(CircuitPaintCache, AZoomStepLaysTheKeptPicturesScaledUntilItsOwnAreMade) {
  // With progressive zoom, the first frame at a new zoom draws no body: it lays the pictures of
  // the last zoom scaled. refine() then makes the new zoom's pictures a few at a time, and the
  // frame after it is the frame drawn whole at that zoom.
  RunningView run;
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  const ViewportState start{3.25, 1.5, 1.3};
  run.paint(cache, start);
  ASSERT_FALSE(cache.running().refining());
  const int bodies = CanvasProbe::tally(cache).bodyRenders;
  const int stills = CanvasProbe::tally(cache).stillRenders;

  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  const QImage preview = run.paint(cache, zoomed);
  EXPECT_TRUE(cache.running().refining());
  EXPECT_FALSE(CanvasProbe::stillView(cache));
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, bodies);
  EXPECT_EQ(CanvasProbe::tally(cache).stillRenders, stills);
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, 1);
  const QImage sharp = run.fresh(zoomed);
  // The same picture, softer: close on the whole, nowhere near the old zoom.
  EXPECT_LT(difference(preview, sharp).first, 0.5 * difference(run.fresh(start), sharp).first);

  // Another step before the pictures are made: the old ones again, at that zoom.
  const ViewportState further = zoomed.zoomedAbout({150, 150}, 1.5);
  run.paint(cache, further);
  EXPECT_TRUE(cache.running().refining());
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, bodies);

  CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  int steps = 0;
  for (int made = CanvasProbe::tally(cache).bodyRenders;
       !painter.refine(QTransform(), QSizeF(300, 300), 2);
       made = CanvasProbe::tally(cache).bodyRenders) {
    EXPECT_LE(CanvasProbe::tally(cache).bodyRenders - made, 2);
    ASSERT_LT(++steps, 100);
  }
  EXPECT_GT(steps, 2);
  EXPECT_GT(CanvasProbe::tally(cache).bodyRenders, bodies);
  const int refined = CanvasProbe::tally(cache).bodyRenders;

  const auto [mean, worst] = difference(run.paint(cache, further), run.fresh(further));
  EXPECT_EQ(worst, 0) << mean;
  EXPECT_FALSE(cache.running().refining());
  EXPECT_TRUE(CanvasProbe::stillView(cache));
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, refined);  // the sharp frame only stamps them
}

TEST(CircuitPaintCache, HeldTheFrameAfterTheLastBandShowsThePreviewOnceAndTheNextLaysTheZoom) {
  // Held (as the canvas holds it), the frame right after the step that made the last band of a
  // new zoom shows the preview once more, so that step and the first frame of the new pictures
  // never share a frame's time; the frame after it is the sharp one, and a step that finds
  // everything made already holds nothing.
  RunningView run;
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  cache.running().setHoldsFinishedSet(true);
  const ViewportState start{3.25, 1.5, 1.3};
  run.paint(cache, start);
  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  run.paint(cache, zoomed);
  ASSERT_TRUE(cache.running().refining());
  CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  for (int steps = 0; !painter.refine(QTransform(), QSizeF(300, 300), 2); ++steps) {
    ASSERT_LT(steps, 100);
  }
  const int previews = CanvasProbe::tally(cache).previewPaints;
  const int bodies = CanvasProbe::tally(cache).bodyRenders;
  run.paint(cache, zoomed);
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, previews + 1);
  EXPECT_TRUE(cache.running().refining());
  // The canvas steps again after that frame: nothing is left to make, and nothing is held.
  EXPECT_TRUE(painter.refine(QTransform(), QSizeF(300, 300), 2));
  const auto [mean, worst] = difference(run.paint(cache, zoomed), run.fresh(zoomed));
  EXPECT_EQ(worst, 0) << mean;
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, previews + 1);
  EXPECT_FALSE(cache.running().refining());
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, bodies);  // laid as made, none drawn again
}

TEST(CircuitPaintCache, WhileANewZoomIsMadeItsFramesMoveTheLastZoomsDashes) {
  // The frames between refine()'s steps show the last zoom scaled with its dashes moving on, and
  // neither zoom's dash tracks are built again as the two take turns.
  RunningView run;
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  const ViewportState start{3.25, 1.5, 1.3};
  run.paint(cache, start, 0.29);
  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  const int builds = CanvasProbe::tally(cache).dashTrackBuilds;
  QImage last = run.paint(cache, zoomed, 0.29);
  ASSERT_TRUE(cache.running().refining());
  CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  ASSERT_FALSE(painter.refine(QTransform(), QSizeF(300, 300), 1));
  const int bodies = CanvasProbe::tally(cache).bodyRenders;
  int frame = 18;
  for (; frame < 60 && cache.running().refining(); ++frame) {
    const QImage shown = run.paint(cache, zoomed, frame / 60.0);
    if (!cache.running().refining()) break;
    EXPECT_NE(shown, last) << frame;  // the dashes moved
    last = shown;
    painter.refine(QTransform(), QSizeF(300, 300), 1);
  }
  EXPECT_LT(frame, 60);
  EXPECT_FALSE(cache.running().refining());
  EXPECT_GT(CanvasProbe::tally(cache).bodyRenders, bodies);
  // The new zoom's five flowing wires, once each.
  EXPECT_LE(CanvasProbe::tally(cache).dashTrackBuilds - builds, 5);
  const auto [mean, worst] = difference(run.paint(cache, zoomed, 1.0), run.fresh(zoomed, 1.0));
  EXPECT_EQ(worst, 0) << mean;
}

TEST(CircuitPaintCache, FramesLaidThroughAWindowsClipShowWhatFramesLaidWholeShowThere) {
  // A window's repaint lets the paint through a region of many rectangles (the view less a
  // rounded panel over it). Pictures are laid a rectangle at a time, the clip lifted meanwhile:
  // every kind of frame must show inside the region what it shows laid whole, and nothing
  // outside it.
  RunningView run;
  const QRegion exposed = QRegion(0, 0, 300, 300) - QRegion(170, 20, 110, 150, QRegion::Ellipse);
  ASSERT_GT(exposed.rectCount(), 20);
  const ViewportState start{3.25, 1.5, 1.3};
  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  const ViewportState out = start.zoomedAbout({150, 150}, 0.6);
  const struct {
    const char* what;
    const ViewportState* view;
    double clock;
  } frames[] = {{"still", &start, 0.29},
                {"kept", &start, 0.31},
                {"kept again", &start, 0.31},
                {"preview", &zoomed, 0.33},
                {"preview moved on", &zoomed, 0.35},
                {"preview zoomed out", &out, 0.36}};
  CircuitPaintCache clipped, whole;
  for (CircuitPaintCache* cache : {&clipped, &whole}) cache->running().setProgressiveZoom(true);
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    const QImage shown = run.paint(clipped, *f.view, f.clock, exposed);
    const QImage all = run.paint(whole, *f.view, f.clock);
    int wrong = 0, leaked = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 300; ++x) {
        if (exposed.contains(QPoint(x, y))) {
          wrong += shown.pixel(x, y) != all.pixel(x, y);
        } else {
          leaked += shown.pixel(x, y) != qRgb(0, 0, 0);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(leaked, 0);
  }
  EXPECT_GE(CanvasProbe::tally(clipped).previewPaints, 3);
}

TEST(CircuitPaintCache, EachPreviewFrameIsTheFrameAPreviewComposedWholeShows) {
  // From its second frame on, a preview moves on only the tiles its dashes lie on. Frame after
  // frame (ticks that change nothing between some) it must show what the first preview frame of
  // a cache that saw only the start shows at that moment, and a new zoom step composes afresh.
  RunningView run;
  const ViewportState start{3.25, 1.5, 1.3};
  const ViewportState zoomed = start.zoomedAbout({150, 150}, 1.4);
  const ViewportState further = zoomed.zoomedAbout({150, 150}, 1.5);
  const struct {
    const ViewportState* view;
    double clock;
    bool tick;
  } frames[] = {{&zoomed, 0.30, false},  {&zoomed, 0.32, false}, {&zoomed, 0.33, true},
                {&zoomed, 0.47, false},  {&further, 0.48, true}, {&further, 0.50, false},
                {&further, 0.61, false}, {&zoomed, 0.62, false}};
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  run.paint(cache, start, 0.29);
  for (const auto& f : frames) {
    SCOPED_TRACE(f.clock);
    if (f.tick) run.sim.update(flowingScene());
    CircuitPaintCache first;
    first.running().setProgressiveZoom(true);
    run.paint(first, start, 0.29);
    const QImage whole = run.paint(first, *f.view, f.clock);
    const QImage moved = run.paint(cache, *f.view, f.clock);
    ASSERT_TRUE(cache.running().refining());
    ASSERT_EQ(CanvasProbe::tally(first).previewPaints, 1);
    EXPECT_NE(moved, run.paint(first, *f.view, f.clock - 0.01));  // the dashes move
    const auto [mean, worst] = difference(moved, whole);
    EXPECT_EQ(worst, 0) << mean;
  }
  EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, static_cast<int>(std::size(frames)));
}

TEST(CircuitPaintCache, ANewZoomsStillPicturesAreMadeInBandsThatHoldWhatTheWholeViewDraws) {
  // refine() makes the still pictures of a new zoom a band of rows at a time, and the frame after
  // it only lays them: no paint of the wheel steps draws them whole, and each sharp frame is the
  // one a view opened at that zoom paints. Bands made for a view left before they were all made
  // are dropped; a change of live state meanwhile makes again only the bands it reaches.
  RunningView run;
  Scene scene = flowingScene();
  scene.selectedWireId = "w2";                                // its glow spans several bands
  scene.wires.push_back(wire("dead", "c3", "b", "c5", "b"));  // no current: a still wire
  run.sim.update(scene);
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(true);
  const ViewportState start{3.25, 1.5, 1.3};
  run.paint(cache, start);
  const int stills = CanvasProbe::tally(cache).stillRenders;
  // One picture or one band a call, without a time limit: bands of 64 rows, five to the view.
  auto refine = [&] {
    CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
    painter.setBackground(&run.background);
    return painter.refine(QTransform(), QSizeF(300, 300), 1);
  };
  auto refineBands = [&](int bands) {
    const int until = CanvasProbe::tally(cache).stillBands + bands;
    for (int calls = 0; CanvasProbe::tally(cache).stillBands < until; ++calls) {
      ASSERT_FALSE(refine());
      ASSERT_LT(calls, 200);
    }
  };
  auto refineAll = [&] {
    const int before = CanvasProbe::tally(cache).stillBands;
    for (int calls = 0; !refine(); ++calls) {
      if (calls == 200) {
        ADD_FAILURE() << "refine() never ends";
        break;
      }
    }
    return CanvasProbe::tally(cache).stillBands - before;
  };
  auto expectSharp = [&](const ViewportState& view) {
    const auto [mean, worst] = difference(run.paint(cache, view), run.fresh(view));
    EXPECT_EQ(worst, 0) << view.toString() << " mean " << mean;
    EXPECT_FALSE(cache.running().refining());
    EXPECT_TRUE(CanvasProbe::stillView(cache));
  };

  // Left for another zoom after two bands: that one's are made from the first.
  const ViewportState left = start.zoomedAbout({150, 150}, 1.4);
  run.paint(cache, left);
  ASSERT_TRUE(cache.running().refining());
  refineBands(2);
  const ViewportState zoomed = left.zoomedAbout({100, 200}, 1.25);
  run.paint(cache, zoomed);
  EXPECT_TRUE(cache.running().refining());
  EXPECT_EQ(refineAll(), 5);
  expectSharp(zoomed);

  // The first wire loses its current after four bands: it and the component it leaves live lie in
  // the first two bands, which alone are made again with the last.
  const ViewportState whole{0, 0, 1};
  run.paint(cache, whole);
  refineBands(4);
  scene.result = [&] {
    SolveResultFields fields;
    for (int i = 1; i < 5; ++i) {
      fields.wireEnergy.set(
          "w" + std::to_string(i),
          WireEnergy{.live = true, .v = 230, .flowing = true, .fromIsHigh = i % 2 == 0});
    }
    return resultWith(std::move(fields));
  }();
  run.sim.update(scene);
  EXPECT_EQ(refineAll(), 3);
  expectSharp(whole);

  EXPECT_EQ(CanvasProbe::tally(cache).stillRenders, stills);
  EXPECT_EQ(CanvasProbe::tally(cache).stillBands, 2 + 5 + 4 + 3);
}

TEST(CircuitPaintCache, ANewZoomsBandsGrowWithTheTimeLeftButStayOfBoundedHeight) {
  // Rows cost unlike amounts, so a band sized by a cheap band's cost alone could take a step's
  // time many times over: bands grow to what the step has left, but to twice the last band and
  // four strips of 32 rows at most. A step with time to spare makes the 300 rows in bands of 2,
  // 4 and 4 strips, and its frame is the one a view opened at that zoom paints.
  RunningView run;
  CircuitPaintCache cache;
  const ViewportState start{3.25, 1.5, 1.3};
  const ViewportState zoomed = run.wheelStep(cache, start);
  ASSERT_TRUE(cache.running().refining());
  const int bands = CanvasProbe::tally(cache).stillBands;
  CircuitPainter painter(run.sim, 0.29, run.viewport, run.pending, run.hover, 0, true, &cache);
  painter.setBackground(&run.background);
  constexpr std::int64_t kTenSeconds = 10'000'000'000;
  EXPECT_TRUE(painter.refine(QTransform(), QSizeF(300, 300), 1000, kTenSeconds));
  EXPECT_EQ(CanvasProbe::tally(cache).stillBands - bands, 3);
  EXPECT_EQ(CanvasProbe::tally(cache).tallestBand, 128);
  const auto [mean, worst] = difference(run.paint(cache, zoomed), run.fresh(zoomed));
  EXPECT_EQ(worst, 0) << mean;
}

TEST(CircuitPaintCache, PansKeepTheDashPixelsOfEveryPhase) {
  // Running wires across a view that pans: by whole pixels the dash pixels found once are only
  // moved, and the frame is the one painted afresh; a sub-pixel pan finds them again once it
  // comes back to a quarter-pixel phase it has seen.
  Scene scene;
  for (int i = 0; i < 4; ++i) {
    scene.components.push_back(box("c" + std::to_string(i), "test", 20 + 120 * (i % 2),
                                   20 + 140 * (i / 2), 40, 50,
                                   {{"a", 7.3, 0, "r"}, {"b", 33.1, 50, "bk"}}));
  }
  SolveResultFields fields;
  for (int i = 0; i < 3; ++i) {
    const std::string id = "w" + std::to_string(i);
    scene.wires.push_back(wire(id, "c" + std::to_string(i), "b", "c" + std::to_string(i + 1), "a"));
    fields.wireEnergy.set(id, WireEnergy{.live = true, .v = 230, .flowing = true});
  }
  scene.running = true;
  scene.result = resultWith(std::move(fields));
  CircuitPaintCache cache;
  QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&](ViewportState v) {
    image.fill(Qt::white);
    QPainter p(&image);
    CircuitPainter({.scene = &scene, .viewport = v, .clock = 2.5}, &cache)
        .paint(p, QSizeF(300, 300));
  };
  paint({0.25, 0, 1.2});
  const int built = CanvasProbe::tally(cache).dashTrackBuilds;
  EXPECT_EQ(built, 3);
  for (ViewportState v : {ViewportState{7.25, -3, 1.2}, ViewportState{-40.75, 25, 1.2}}) {
    paint(v);
    EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, built) << v.toString();
    const QImage fresh =
        render(scene, {.inputs = {.viewport = v, .clock = 2.5}, .size = {300, 300}});
    const auto [mean, worst] = difference(image, fresh);
    EXPECT_LT(mean, 0.3) << v.toString();
    EXPECT_LE(worst, 80) << v.toString();
  }
  paint({0.5, 0, 1.2});  // a new phase
  EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, built + 3);
  paint({10.5, 1, 1.2});  // seen
  paint({0.25, 0, 1.2});
  EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, built + 3);
  paint({0.25, 0, 1.3});  // another zoom finds nothing kept
  EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, built + 6);

  // Sixteen phases are kept at most: the least recently used go first.
  for (int i = 0; i < 16; ++i) paint({(i % 8) / 8.0, (1 + i / 8) / 8.0, 1.3});
  const int walked = CanvasProbe::tally(cache).dashTrackBuilds;
  EXPECT_EQ(walked, built + 6 + 16 * 3);
  paint({7 / 8.0, 2 / 8.0, 1.3});  // the last phase: still kept
  EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, walked);
  paint({0.25, 0, 1.3});  // the first: dropped
  EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, walked + 3);
}

// Real bodies of several families, a few turned, some on, in a running scene. Bodies alone: no
// terminals, wires or labels, whose own kept pictures are tested above.
Scene bodiesScene() {
  Scene scene;
  const char* types[] = {"bulb",      "cont_std", "mcb2p",  "pb_grn",  "socket",    "timer_on",
                         "voltmeter", "em1ph",    "mot3ph", "fancoil", "timer_tsw", "selector"};
  for (int i = 0; i < 12; ++i) {
    CompInstance c = createComponent(types[i], 10 + 105 * (i % 4), 10 + 110 * (i / 4));
    c.id = "c" + std::to_string(i);
    c.terminals = std::make_shared<const std::vector<TermDef>>();
    if (i % 2 == 0) c.state = "on";
    if (i == 1 || i == 6) c.rot = 90;
    if (i == 3) c.rot = 180;
    scene.components.push_back(std::move(c));
  }
  scene.components[6].props["_measV"] = 231.4;
  scene.running = true;
  return scene;
}

// Paints the scene twice through the cache (the second time from kept pictures) and returns
// the second paint.
QImage cachedPaint(const Scene& scene, CircuitPaintCache& cache, CircuitPaintInputs inputs) {
  inputs.scene = &scene;
  inputs.showLabels = false;
  QImage image(460, 340, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 2; ++i) {
    image.fill(Qt::white);
    QPainter p(&image);
    CircuitPainter(inputs, &cache).paint(p, QSizeF(460, 340));
  }
  return image;
}

QImage freshPaint(const Scene& scene, CircuitPaintInputs inputs) {
  inputs.showLabels = false;
  return render(scene, {.inputs = inputs, .size = {460, 340}});
}

// Bodies are stamped to a sixteenth of a pixel: antialiased edges a little apart, nothing more.
void expectLikeAFreshPaint(const QImage& cached, const QImage& fresh, std::string_view what) {
  const auto [mean, worst] = difference(cached, fresh);
  EXPECT_LT(mean, 0.2) << what;
  EXPECT_LE(worst, 64) << what;
}

TEST(CircuitPaintCache, StampedBodiesMatchAFreshPaint) {
  // Bodies that do not change with time alone are stamped from pictures kept per look, turn and
  // phase: at every zoom and offset, and as the clock moves the animated ones, the bodies must
  // look as drawn afresh. (The time switch's minute is held: a minute turning between the two
  // paints would change what it shows.)
  const testing::FixedTimeSwitchClock timeOfDay(9, 41);
  const Scene scene = bodiesScene();
  CircuitPaintCache cache;
  const ViewAt frames[] = {{{0, 0, 1}, 0},
                           {{0, 0, 1}, 0.37},
                           {{3.25, 1.5, 1.3}, 2.2},
                           {{-40.6, 10.1, 2.1}, 5.5},
                           {{0.37, 0.61, 0.5}, 101.02},
                           {{0.37, 0.61, 1}, 7}};
  for (const ViewAt& frame : frames) {
    const CircuitPaintInputs inputs{.viewport = frame.view, .clock = frame.clock};
    expectLikeAFreshPaint(cachedPaint(scene, cache, inputs), freshPaint(scene, inputs),
                          std::to_string(frame.clock));
  }
}

TEST(CircuitPaintCache, OnlyBodiesThatFollowTheClockAreDrawnEveryFrame) {
  testing::FakeClock wallClock;
  wallClock.setTimeOfDay(9, 41);
  setTimeSwitchClock(&wallClock);
  const Scene scene = bodiesScene();
  CircuitPaintCache cache;
  cachedPaint(scene, cache, {.clock = 1});
  const int made = CanvasProbe::tally(cache).bodyRenders;
  auto drawnIn = [&](CircuitPaintInputs inputs) {
    RenderCallRecorder calls;
    inputs.scene = &scene;
    QImage image(460, 340, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    CircuitPainter(inputs, &cache).paint(p, QSizeF(460, 340));
    std::vector<std::string> drawn;
    for (const auto& call : calls.calls()) drawn.push_back(call.typeId);
    return drawn;
  };
  // The motor and the fan coil take the clock; the time switch keeps for the minute it shows.
  EXPECT_EQ(drawnIn({.clock = 1.5}), (std::vector<std::string>{"mot3ph", "fancoil"}));
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, made);
  wallClock.setTimeOfDay(9, 41, 30);
  EXPECT_EQ(drawnIn({.clock = 2}), (std::vector<std::string>{"mot3ph", "fancoil"}));
  wallClock.setTimeOfDay(9, 42);
  EXPECT_EQ(drawnIn({.clock = 2.5}), (std::vector<std::string>{"mot3ph", "fancoil", "timer_tsw"}));
  EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, made + 1);
  setTimeSwitchClock(nullptr);
}

TEST(CircuitPaintCache, AChangedComponentIsDrawnAgain) {
  struct Change {
    const char* what;
    std::size_t index;
    void (*apply)(CompInstance&);
    bool looksDifferent;
  };
  const Change changes[] = {
      {"run-time reading", 6, [](CompInstance& c) { c.props["_measV"] = 12.0; }, true},
      {"setting", 5, [](CompInstance& c) { c.props["timeS"] = 2.0; }, false},
      {"setting no renderer reads", 6, [](CompInstance& c) { c.props["foo"] = "bar"; }, false},
      {"state", 0, [](CompInstance& c) { c.state = "off"; }, true},
      {"energized", 0, [](CompInstance& c) { c.energized = true; }, false},
      {"turn", 6, [](CompInstance& c) { c.rot = 270; }, true},
      {"size", 6, [](CompInstance& c) { c.w += 12; }, true},
  };
  for (const Change& change : changes) {
    Scene scene = bodiesScene();
    CircuitPaintCache cache;
    const QImage before = cachedPaint(scene, cache, {});
    const int made = CanvasProbe::tally(cache).bodyRenders;
    change.apply(scene.components[change.index]);
    const QImage after = cachedPaint(scene, cache, {});
    EXPECT_EQ(CanvasProbe::tally(cache).bodyRenders, made + 1) << change.what;
    expectLikeAFreshPaint(after, freshPaint(scene, {}), change.what);
    if (change.looksDifferent) {
      EXPECT_NE(after, before) << change.what;
    }
  }
}

}  // namespace
}  // namespace korvane
