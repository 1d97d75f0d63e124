// Bodies of the contactor, relay, drive, solenoid and timer types through the renderer dispatch,
// round robin in their live looks: the time one body adds to a canvas frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"

namespace korvane {
namespace {

// Both the number of bodies painted in an iteration and the factor in per_body, so the two must
// stay tied. With 17 looks in the list, 1000 is 58 whole rounds and 14 more: the last three looks
// are painted one time fewer.
constexpr int kBodies = 1000;

CompInstance live(std::string_view typeId, const Json& props, std::string_view state = "on") {
  CompInstance c = createComponent(typeId, 0, 0);
  // Laid over the catalogue's props key by key, so a default that is not named here stays; {}
  // changes nothing.
  for (const auto& [key, value] : props.items()) c.props[key] = value;
  c.state = std::string(state);
  return c;
}

std::vector<CompInstance> controlAndTimerBodies() {
  const std::vector<CompInstance> types = {
      live("cont_std", {}),
      live("cont_1no", {}),
      live("cont_1nc", {}),
      live("cont_aux", {}),
      live("relay_ac", {}),
      live("relay_dc", {}, "off"),
      live("vfd", {{"_inputLive", true}, {"_vOutPh", 127}, {"freqOut", 35}}),
      live("sol_ac", {{"_solElapsedMs", 75}, {"_solToOn", true}}),
      live("sol_dc", {}, "off"),
      live("ssr_ac", {}),
      live("ssr_dc", {}, "off"),
      live("auto_rel", {}),
      live("timer_on", {{"_timerRemain", 3.44}, {"_timerRunning", true}}, "off"),
      live("timer_off", {}),
      live("timer_cyc", {{"_cycRunning", true}, {"_cycPhase", "on"}, {"_cycRemain", 2.5}}),
      live("timer_imp", {}),
      live("timer_tsw", {{"onTime", "08:00"}, {"offTime", "17:30"}}),
  };
  std::vector<CompInstance> bodies;
  bodies.reserve(kBodies);
  for (int i = 0; i < kBodies; ++i) bodies.push_back(types[i % types.size()]);
  return bodies;
}

void BM_ControlAndTimerBodies(benchmark::State& state) {
  // Built ahead of the loop, so that making and copying components is not timed.
  const std::vector<CompInstance> bodies = controlAndTimerBodies();
  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Clearing the image and setting up the painter are timed too, but shared among 1000 bodies in
    // per_body.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    for (const CompInstance& c : bodies) paintComponentBody(p, c, 0);
  }
  // A rate turned over gives seconds per body: 50 iterations in 1 s are 50,000 bodies a second, so
  // 20 microseconds each.
  state.counters["per_body"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBodies,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ControlAndTimerBodies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
