// The resistor colour code both ways: reading bands as a resistance with its tolerance, and
// marking a resistance with the bands of the nearest value the code can show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One row of a band table: a colour name and the number it stands for.
struct ColorEntry {
  std::string_view color;
  double value;
};

// Colour names are lower-case English words; the digit colours run from black 0 to white 9.
const std::vector<std::string_view>& digitColors();
const std::vector<ColorEntry>& multiplierTable();  // power of ten, 12 rows
const std::vector<ColorEntry>& toleranceTable();   // ± percent, 8 rows
const std::vector<ColorEntry>& tempcoTable();      // ppm/°C, 6 rows

// The display colour of a colour name as "#rrggbb", or none for a name without one.
std::optional<std::string_view> colorHex(std::string_view name);

// The bands a resistor of 4, 5 or 6 bands starts with.
std::vector<std::string> defaultBands(int bandCount);

// The number of significant-digit bands: 2 for 4 bands, else 3.
int digitBandCount(int bandCount);

struct ResistorValue {
  double ohms = 0;
  double tolerance = 0;          // ± percent
  std::optional<double> tempco;  // ppm/°C, six bands only
};

// Reads the bands, first band first. A digit band outside the digit colours counts as −1, a
// multiplier outside its table as 10⁰, a tolerance outside its table as 20 and a temperature
// coefficient outside its table as 0.
ResistorValue decode(const std::vector<std::string>& bands, int bandCount);

struct ResistorBands {
  std::vector<std::string> colors;  // first band first
  bool exact = false;               // the bands mark the requested value
  double ohms = 0;                  // the value the bands mark
};

// The bands of `ohms` for 4, 5 or 6 bands (±5 %, 100 ppm/°C), or none for a value that is not
// a positive finite number or whose multiplier has no colour (below 0.1 Ω, or from about
// 10^11 Ω with 4 bands and 10^12 Ω with 5 or 6).
std::optional<ResistorBands> encode(int bandCount, double ohms);

}  // namespace korvane
