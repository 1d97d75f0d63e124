// Bodies of the lamp, lighting, conversion, connector and meter types through the renderer
// dispatch, round robin in their live looks: the time one body adds to a canvas frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"
#include "ui/theme/fonts.h"

namespace korvane {
namespace {

constexpr int kBodies = 1000;

// Text needs a GUI application with the bundled faces, as the program has. Created before any
// other benchmark makes a plain core application (this file sorts first); false if one already
// exists.
bool ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "korvane_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    fonts::loadBundledFonts();
  }
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

CompInstance live(std::string_view typeId, const Json& props, std::string_view state = {}) {
  CompInstance c = createComponent(typeId, 0, 0);
  for (const auto& [key, value] : props.items()) c.props[key] = value;
  if (!state.empty()) c.state = std::string(state);
  return c;
}

std::vector<CompInstance> families() {
  std::vector<CompInstance> all = {
      live("bulb", {}, "on"),
      live("ledtube", {}, "on"),
      live("fluoro", {{"_flicker", true}}),
      live("i_ballast", {}),
      live("fl_starter", {{"_stPhase", "done"}}),
      live("tx_stepdown", {{"_primaryLive", true}, {"_secondaryLive", true}, {"_vinActual", 380}}),
      live("tx_stepup", {{"_primaryLive", true}, {"_dirError", true}, {"_vinActual", 110}}),
      live("dc_chopper", {{"_outputLive", true}, {"_vinV", 48}}),
      live("ammeter", {{"_measI", 12.5}}),
      live("voltmeter", {{"_measV", 230}}),
      live("em1ph", {{"_W", 2500}, {"_kWh", 0.25}}),
      live("em3ph", {{"_W", 150}, {"_kWh", 12.3}}),
      live("ct", {}),
      live("plc_screen", {{"_inV", 24}}),
      live("rosette", {{"phase", "L"}}),
      live("panel_empty", {}),
  };
  for (const char* id : {"trm_r", "trm_y", "trm_b", "trm_g", "trm_bk", "trm_gr", "tb2x2", "tb2x3",
                         "tb2x4", "tb2x6", "wnut_r", "wnut_y"}) {
    all.push_back(live(id, {}));
  }
  return all;
}

void BM_LampMeterConnectorBodies(benchmark::State& state) {
  if (!ensureGuiApplication()) {
    state.SkipWithError("a core application without a GUI already exists");
    return;
  }
  const std::vector<CompInstance> bodies = families();
  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  double t = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBodies; ++i) {
      paintComponentBody(p, bodies[static_cast<std::size_t>(i) % bodies.size()], t);
      t += 0.016;
    }
  }
  benchmark::DoNotOptimize(image.constBits());
  state.counters["per_body"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBodies,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LampMeterConnectorBodies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
