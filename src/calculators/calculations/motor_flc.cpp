/*
 * Finds a motor's full-load current by snapping both inputs to the nearest table entry, with no
 * interpolation. necLookup picks the table by phase count, and the shared lookup template chooses
 * the row by horsepower and the column through nearestVolt. The result carries the row and column
 * actually used, so a caller can see how far they lie from the request.
 */
#include "calculators/calculations/motor_flc.h"

#include <array>
#include <cmath>
#include <string_view>

namespace korvane {

namespace {

template <std::size_t Columns>
struct FlcRow {
  std::string_view horsepower;
  double hp;
  // One current per entry of the matching voltage array, in the same order.
  std::array<double, Columns> amps;
};

constexpr std::array<int, 3> kThreePhaseVolts{230, 460, 575};
constexpr std::array<FlcRow<3>, 21> kThreePhase{{
    {"0.5", 0.5, {2.2, 1.1, 0.9}}, {"0.75", 0.75, {3.2, 1.6, 1.3}}, {"1", 1, {4.2, 2.1, 1.7}},
    {"1.5", 1.5, {6.0, 3.0, 2.4}}, {"2", 2, {6.8, 3.4, 2.7}},       {"3", 3, {9.6, 4.8, 3.9}},
    {"5", 5, {15.2, 7.6, 6.1}},    {"7.5", 7.5, {22, 11, 9}},       {"10", 10, {28, 14, 11}},
    {"15", 15, {42, 21, 17}},      {"20", 20, {54, 27, 22}},        {"25", 25, {68, 34, 27}},
    {"30", 30, {80, 40, 32}},      {"40", 40, {104, 52, 41}},       {"50", 50, {130, 65, 52}},
    {"60", 60, {154, 77, 62}},     {"75", 75, {192, 96, 77}},       {"100", 100, {248, 124, 99}},
    {"125", 125, {312, 156, 125}}, {"150", 150, {360, 180, 144}},   {"200", 200, {480, 240, 192}},
}};

constexpr std::array<int, 2> kSinglePhaseVolts{115, 230};
constexpr std::array<FlcRow<2>, 9> kSinglePhase{{
    {"0.5", 0.5, {9.8, 4.9}},
    {"0.75", 0.75, {13.8, 6.9}},
    {"1", 1, {16, 8}},
    {"1.5", 1.5, {20, 10}},
    {"2", 2, {24, 12}},
    {"3", 3, {34, 17}},
    {"5", 5, {56, 28}},
    {"7.5", 7.5, {80, 40}},
    {"10", 10, {100, 50}},
}};

template <std::size_t Columns, std::size_t Rows>
NecFlc lookup(const std::array<FlcRow<Columns>, Rows>& table,
              const std::array<int, Columns>& columns, double horsepower, double volts) {
  std::size_t row = 0;
  for (std::size_t i = 1; i < Rows; ++i) {
    // 6.25 hp is 1.25 from both 5 and 7.5 and stays on 5; a NaN horsepower never compares less, so
    // it keeps the first row.
    if (std::abs(table[i].hp - horsepower) < std::abs(table[row].hp - horsepower)) row = i;
  }
  const int column = nearestVolt(columns, volts);
  // Needs no bound, since nearestVolt returns an element of these same columns.
  std::size_t c = 0;
  while (columns[c] != column) ++c;
  return {std::string(table[row].horsepower), column, table[row].amps[c]};
}

}  // namespace

int nearestVolt(std::span<const int> columns, double volts) {
  // front() requires at least one column.
  int best = columns.front();
  for (int v : columns.subspan(1)) {
    if (std::abs(v - volts) < std::abs(best - volts)) best = v;
  }
  return best;
}

NecFlc necLookup(int phases, double horsepower, double volts) {
  if (phases == 3) return lookup(kThreePhase, kThreePhaseVolts, horsepower, volts);
  return lookup(kSinglePhase, kSinglePhaseVolts, horsepower, volts);
}

}  // namespace korvane
