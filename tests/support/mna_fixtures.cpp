#include "support/mna_fixtures.h"

#include <numeric>
#include <string>
#include <string_view>

namespace korvane::testing {

namespace {
// Appends rather than adding to a literal: g++ 12 warns falsely on "n" + std::to_string(i).
std::string label(std::string_view prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}
std::string net(int i) { return label("n", i); }
}  // namespace

MnaNetwork resistorLadder(int freeNets, double volts) {
  MnaNetwork m;
  m.sources.push_back({net(0), "ref", volts, "supply"});
  for (int i = 0; i < freeNets; ++i) {
    if (i > 0) m.loads.push_back({label("r", i), net(i - 1), net(i), 10});
    m.loads.push_back({label("s", i), net(i), "ref", 1000});
  }
  return m;
}

MnaNetwork seriesSources(int count, double volts) {
  MnaNetwork m;
  // A multiplier coprime to the count walks every index once in a scrambled order.
  int step = 7;
  while (std::gcd(step, count) != 1) ++step;
  for (int k = 0; k < count; ++k) {
    const int i = (k * step) % count;
    m.sources.push_back({net(i + 1), net(i), volts, label("cell", i)});
  }
  m.loads.push_back({"load", net(count), net(0), 100});
  return m;
}

MnaNetwork lampBoard(int lamps) {
  MnaNetwork m;
  const char* phases[] = {"L1", "L2", "L3"};
  for (const char* phase : phases) m.sources.push_back({phase, "N", 230, "supply"});
  for (int i = 0; i < lamps; ++i) {
    m.loads.push_back({label("breaker", i), phases[i % 3], label("b", i), 0.5});
    m.loads.push_back({label("switch", i), label("b", i), label("f", i), 0.5});
    m.loads.push_back({label("lamp", i), label("f", i), "N", 230.0 * 230.0 / 60});
  }
  return m;
}

}  // namespace korvane::testing
