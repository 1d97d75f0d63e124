// Small random circuits of supplies, switching devices, terminal blocks, loads and
// meters in random states, for tests that compare two ways of computing one thing.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "support/circuit_builder.h"

namespace korvane::testing {

struct Part {
  const char* defId;
  int weight;
};

// Supplies, switching devices, terminal blocks, loads and meters, weighted towards the
// parts that make branching paths.
constexpr Part kParts[] = {
    {"pwr1ph", 3},   {"pwr3ph", 3},   {"psu", 1},      {"generator", 1},   {"battery", 1},
    {"mcb1p", 2},    {"mcb3p", 2},    {"sw1w_1g", 1},  {"sw2w_1g", 1},     {"cont_std", 2},
    {"cont_1no", 1}, {"relay_ac", 1}, {"olr", 1},      {"tb2x4", 2},       {"tb2x2", 1},
    {"wnut_y", 1},   {"bulb", 4},     {"heater", 2},   {"plt_red", 1},     {"plt_blu", 2},
    {"buzzer", 1},   {"tower_l", 2},  {"tower_dc", 1}, {"mot3ph", 2},      {"mot_dahl", 1},
    {"mot1ph", 1},   {"ammeter", 1},  {"ct", 1},       {"tx_stepdown", 1}, {"dc_chopper", 1},
};

inline const char* pickPart(std::mt19937& rng) {
  int total = 0;
  for (const Part& p : kParts) total += p.weight;
  int r = std::uniform_int_distribution<int>(0, total - 1)(rng);
  for (const Part& p : kParts) {
    if ((r -= p.weight) < 0) return p.defId;
  }
  return kParts[0].defId;
}

inline bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A small random circuit: one or two supplies, random parts in random states, random
// wires between their terminals, now and then a wire to a component that is missing
// and now and then a part that repeats an earlier id (the later one owns the id's keys).
inline void randomCircuit(CircuitBuilder& b, std::mt19937& rng) {
  const int supplies = chance(rng, 0.3) ? 2 : 1;
  const int parts = std::uniform_int_distribution<int>(3, 10)(rng);
  static constexpr const char* kSupplies[] = {"pwr1ph", "pwr3ph", "psu"};
  for (int i = 0; i < supplies + parts; ++i) {
    const char* defId = i < supplies ? kSupplies[rng() % 3] : pickPart(rng);
    const int id = i >= supplies && chance(rng, 0.08) ? static_cast<int>(rng() % i) : i;
    CompInstance& c = b.add(defId, "c" + std::to_string(id));
    if (chance(rng, 0.5)) c.state = chance(rng, 0.2) ? "trip" : "on";
    if (i < supplies) c.state = chance(rng, 0.9) ? "on" : "off";
    c.energized = chance(rng, 0.5);
  }
  std::vector<std::string> keys;
  for (const CompInstance& c : b.comps) {
    for (const TermDef& t : c.terms()) keys.push_back(c.id + ":" + t.id);
  }
  if (chance(rng, 0.2)) keys.push_back("ghost:X");
  const int wires =
      std::uniform_int_distribution<int>(supplies + parts, 2 * (supplies + parts) + 4)(rng);
  std::uniform_int_distribution<std::size_t> anyKey(0, keys.size() - 1);
  for (int i = 0; i < wires; ++i) b.wire(keys[anyKey(rng)], keys[anyKey(rng)]);
}

}  // namespace korvane::testing
