/*
 * Builds resistive networks as lists of named loads and sources, and turns such a network into the
 * sparse linear system of a nodal solve. The builders refer to nets by name only. nodalSystem
 * numbers those names as it meets them, loads first, so the order of the loads settles the order
 * of the unknowns.
 */
#include "support/mna_fixtures.h"

#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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
    // Three nets give two series resistors and three shunts; the first net hangs directly on the
    // source.
    if (i > 0) m.loads.push_back({label("r", i), net(i - 1), net(i), 10});
    m.loads.push_back({label("s", i), net(i), "ref", 1000});
  }
  return m;
}

MnaNetwork seriesSources(int count, double volts) {
  // The count must be at least 1, because gcd(step, 0) is step itself and the search below would
  // not end at 1.
  MnaNetwork m;
  // A multiplier coprime to the count walks every index once in a scrambled order.
  int step = 7;
  while (std::gcd(step, count) != 1) ++step;
  for (int k = 0; k < count; ++k) {
    // For a count of 14 the step becomes 9, so the cells come as 0, 9, 4, 13 and so on.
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
    // Resistance of a 60 W lamp at 230 V, about 882 ohms.
    m.loads.push_back({label("lamp", i), label("f", i), "N", 230.0 * 230.0 / 60});
  }
  return m;
}

CscSystem nodalSystem(const MnaNetwork& network) {
  const std::string& reference = network.sources.front().minus;
  std::unordered_map<std::string, int> index;
  const auto id = [&](const std::string& net) {
    if (net == reference) return -1;
    // A net seen for the first time gets the current size as its number; a known one keeps its
    // own.
    return index.try_emplace(net, static_cast<int>(index.size())).first->second;
  };
  // The map's sorting yields the entries column by column with rising rows, which the compressed
  // form below relies on.
  std::map<std::pair<int, int>, double> entries;  // (column, row)
  for (const MnaLoad& l : network.loads) {
    const int a = id(l.a), b = id(l.b);
    if (a == b) continue;
    const double g = 1 / l.ohms;
    if (a >= 0) entries[{a, a}] += g;
    if (b >= 0) entries[{b, b}] += g;
    if (a >= 0 && b >= 0) {
      entries[{a, b}] -= g;
      entries[{b, a}] -= g;
    }
  }
  // Held back because rhs can't be sized until the sources have numbered their nets too.
  std::vector<std::pair<int, double>> feeds;
  for (const MnaSource& s : network.sources) {
    const int p = id(s.plus);
    if (p < 0) continue;
    // A very large conductance to the reference with a matching current pins the net close to
    // s.volts.
    entries[{p, p}] += 1e9;
    feeds.emplace_back(p, s.volts * 1e9);
  }
  CscSystem m;
  m.n = static_cast<int>(index.size());
  m.rhs.assign(static_cast<std::size_t>(m.n), 0.0);
  for (const auto& [p, current] : feeds) m.rhs[static_cast<std::size_t>(p)] += current;
  m.colStart.assign(static_cast<std::size_t>(m.n) + 1, 0);
  for (const auto& [at, v] : entries) {
    ++m.colStart[static_cast<std::size_t>(at.first) + 1];
    m.rows.push_back(at.second);
    m.values.push_back(v);
  }
  // Turns entry counts into offsets: columns of 2 and 3 entries go from 0, 2, 3 to 0, 2, 5.
  for (std::size_t c = 1; c < m.colStart.size(); ++c) m.colStart[c] += m.colStart[c - 1];
  return m;
}

}  // namespace korvane::testing
