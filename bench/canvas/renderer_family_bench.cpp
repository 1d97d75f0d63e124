// Component bodies of one renderer family through the type dispatch, round robin over the
// family's types in their live and idle states, as the circuit painter calls them per frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string_view>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"

namespace korvane {
namespace {

constexpr int kBodies = 1000;

// Body i takes type i % n and is live when its round i / n is even: of five types, bodies 0 to 4
// are on, 5 to 9 off, 10 to 14 on again. The list must not be empty, since its size is the
// divisor.
std::vector<CompInstance> roundRobin(std::initializer_list<std::string_view> types,
                                     std::string_view asType) {
  std::vector<CompInstance> bodies;
  bodies.reserve(kBodies);
  const std::vector<std::string_view> list(types);
  for (int i = 0; i < kBodies; ++i) {
    CompInstance c = createComponent(list[i % list.size()], 0, 0);
    c.id = std::to_string(i + 1);
    // Every other round draws the live look, with a rotation for the motors' badge.
    c.state = (i / list.size()) % 2 == 0 ? "on" : "off";
    c.props["rotation"] = "FWD";
    // Changed only after creation, so the body keeps the props of the listed type while carrying
    // the id of another.
    if (!asType.empty()) c.defId = std::string(asType);
    bodies.push_back(std::move(c));
  }
  return bodies;
}

void paintBodies(benchmark::State& state, std::initializer_list<std::string_view> types,
                 std::string_view asType = {}) {
  const std::vector<CompInstance> bodies = roundRobin(types, asType);
  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  // Kept across iterations and moved on by a sixtieth of a second in each, so that looks that
  // depend on time are not painted at one frozen moment; 60 iterations cover one second.
  double t = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    // Made anew in each iteration and gone at its end, so the next fill does not meet an image
    // that is still being painted on.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    for (const CompInstance& c : bodies) paintComponentBody(p, c, t);
    t += 1.0 / 60;
  }
  // Seconds per body, averaged over the family's types and both states: 10 iterations in 0.05 s
  // are 200,000 bodies a second, so 5 microseconds each.
  state.counters["per_body"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBodies,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PowerBodies(benchmark::State& state) {
  paintBodies(state, {"pwr3ph", "pwr1ph", "generator", "battery", "psu"});
}
void BM_MotorBodies(benchmark::State& state) {
  paintBodies(state, {"mot3ph", "mot1ph", "mot_ind", "mot_dahl", "mot_vib"});
}
void BM_LoadBodies(benchmark::State& state) {
  paintBodies(state, {"conveyor", "fancoil", "heater", "room_heater", "ac_unit"});
}
// Three types do not divide 1000: the first is painted 334 times, the others 333.
void BM_SocketBodies(benchmark::State& state) {
  paintBodies(state, {"socket", "outlet", "socket3ph"});
}

// Sixteen types make 62 rounds and 8 bodies more; round 62 is even, so the first eight types get
// one more live body than the rest.
void BM_SwitchBodies(benchmark::State& state) {
  paintBodies(state, {"sw1w_1g", "sw2w_1g", "sw4w_2g", "sw_inter", "keycard", "thermostat",
                      "camswitch3ph", "camswitch1ph", "footno", "footnc", "limitswitch",
                      "microswitch", "estop", "selector", "ctl_stn2", "disconnect"});
}
void BM_SensorBodies(benchmark::State& state) {
  paintBodies(state,
              {"prox_npn", "prox_pnp", "photo_pnp", "photo_npn", "level_nc", "level_no", "float",
               "float_nc", "floatless", "pressure", "rotary", "temp_ctrl", "safety_c"});
}

// The unit applies to the time of an iteration, all 1000 bodies; per_body stays in seconds.
BENCHMARK(BM_PowerBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotorBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensorBodies)->Unit(benchmark::kMillisecond);

void BM_ProtectionBodies(benchmark::State& state) {
  paintBodies(state, {"mcb1p", "mcb2p", "mcb3p", "mcb4p", "fuse1p", "fuse2p", "fuse3p", "fuse4p",
                      "rcd2p", "rcd3p", "rcd4p", "olr", "mccb3p", "mccb4p", "mpcb", "spd"});
}
void BM_IndicatorBodies(benchmark::State& state) {
  paintBodies(state,
              {"pb_grn", "pb_red", "pb_blu", "pb_yel", "pb_wht", "pb_led_g", "pb_led_r", "plt_red",
               "plt_grn", "plt_blu", "plt_yel", "buzzer", "tower_l", "tower_dc", "starter_m"});
}
// Four types in 250 rounds: each is painted 125 times live and 125 times idle.
void BM_MonitorBodies(benchmark::State& state) {
  paintBodies(state, {"phase_fail", "ovuv", "ats3p", "ats1p"});
}
BENCHMARK(BM_ProtectionBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndicatorBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorBodies)->Unit(benchmark::kMillisecond);

// The baseline: a grey box of the socket's size for a type id without a picture.
void BM_PlaceholderBodies(benchmark::State& state) { paintBodies(state, {"socket"}, "no_picture"); }
BENCHMARK(BM_PlaceholderBodies)->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace korvane
