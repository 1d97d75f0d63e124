// Motor full-load current: the NEC motor tables and their nearest-row, nearest-column look-up.
#pragma once

#include <span>
#include <string>

namespace korvane {

struct NecFlc {
  std::string horsepower;  // the row's key as the table writes it ("0.5", "7.5", "20")
  int volts = 0;           // the column
  double amps = 0;         // the table's full-load current
};

// The column nearest `volts` among `columns`, in their order: a later one wins only when
// strictly nearer, so the lower voltage takes a tie.
int nearestVolt(std::span<const int> columns, double volts);

// Three phases read the three-phase table, any other count the single-phase one. The row is the
// nearest horsepower by the same rule as the column (the smaller row takes a tie); beyond the
// table's ends the first or last row.
NecFlc necLookup(int phases, double horsepower, double volts);

}  // namespace korvane
