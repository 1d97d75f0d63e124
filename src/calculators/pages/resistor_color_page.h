// The resistor colour code page without its widgets: the inputs it opens with, its two
// handlers, the band selects' options and both views ("Bands → Value", "Value → Bands").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/calculations/resistor_color.h"

namespace korvane {

struct ResistorColorState {
  enum Mode { kRead = 0, kMark = 1 };

  int mode = kRead;
  int bandCount = 4;
  std::vector<std::string> cur = defaultBands(4);  // the bands being read
  std::string valueText = "4700";                  // the resistance being marked
  double unitFactor = 1;                           // Ω, kΩ or MΩ

  // Index 0, 1, 2 of "4-band", "5-band", "6-band": that count's default bands, also when the
  // count is the present one.
  void pickBandCount(int index);
  // The bands, count, value and unit stay as they are.
  void pickMode(int index) { mode = index == kMark ? kMark : kRead; }
};

struct BandOption {
  std::string color;  // lower-case name, the option's value
  std::string label;  // "Brown (1)"
};

std::vector<BandOption> digitItems();
std::vector<BandOption> tableItems(const std::vector<ColorEntry>& table);
// A tolerance as it prints: 5, 0.25.
std::string fmtTol(double percent);

// The label of each band of the reading view ("Band 1" … "Multiplier", "Tolerance" and for six
// bands "Temp. coeff.") and the options its select lists.
struct BandSlot {
  std::string label;
  std::vector<BandOption> options;
};
std::vector<BandSlot> bandSlots(int bandCount);

struct ResistorView : CalcView {
  std::vector<std::string> drawn;  // the bands the drawing shows; none drawn when empty
  SpanList cite;                   // the reference footer under either view
};

inline constexpr char kResistanceField[] = "resistance";
inline constexpr char kEnterPositive[] = "Enter a positive resistance.";
inline constexpr char kOutOfRange[] = "Value outside the colour code's range.";

ResistorView resistorView(const ResistorColorState& state);

}  // namespace korvane
