// Conductor sizing for one circuit: tabulated capacities derated for ambient temperature and
// grouping, a separate voltage-drop pick, and the larger of the two recommended. Pure and
// throw-free; a circuit that no tabulated size serves comes back as the failed result.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Which pick a result names in `governs` and `failedPick`.
inline constexpr std::string_view kPickAmpacity = "ampacity";
inline constexpr std::string_view kPickVoltageDrop = "voltage drop";

struct WsInput {
  std::string standard;    // "iec" or "nec"
  std::string material;    // "Cu" or "Al"
  std::string insulation;  // "pvc" or "xlpe"
  std::string system;      // "dc", "1" (single-phase) or "3" (three-phase)
  int method = 0;          // IEC installation method 0..6: A1, A2, B1, B2, C, D1, D2
  int grouped = 1;         // circuits grouped together, 1..10
  double ambientC = 30;
  double ibA = 0;  // design current
  double lengthM = 0;
  double voltageV = 0;
  double pf = 1;  // 1 for DC
  double maxDropPct = 0;
};

struct AmpRow {
  double areaMm2 = 0;
  std::string name;  // the size as the user reads it
  double it = 0;     // tabulated capacity before derating, A

  bool operator==(const AmpRow&) const = default;
};

struct WsResult {
  double ca = 0;
  double cg = 0;
  double caCg = 0;
  double itReq = 0;  // Ib / (Ca·Cg)
  double iz = 0;     // derated capacity of the chosen size
  double dropPct = 0;
  double dropV = 0;
  double condTempC = 0;
  AmpRow ampRow;   // smallest size whose derated capacity covers Ib
  AmpRow dropRow;  // smallest size whose drop stays within the limit
  AmpRow chosen;
  std::string governs;  // kPickAmpacity or kPickVoltageDrop
  bool failed = false;
  // On failure, the pick that found no size (ampacity when both did), so the page can give
  // the real reason rather than always blaming the load.
  std::string failedPick;

  // Every number 0, every row empty, `governs` empty.
  static WsResult error(std::string_view failedPick = kPickAmpacity);
};

// IEC copper / PVC capacities by installation method (3 loaded conductors).
struct B52Row {
  double areaMm2;
  std::array<double, 7> it;  // A1, A2, B1, B2, C, D1, D2
};

inline constexpr std::array<B52Row, 16> b52_4Cu{{
    {1.5, {13.5, 13, 15.5, 15, 17.5, 18, 19}},
    {2.5, {18, 17.5, 21, 20, 24, 24, 24}},
    {4, {24, 23, 28, 27, 32, 30, 33}},
    {6, {31, 29, 36, 34, 41, 38, 41}},
    {10, {42, 39, 50, 46, 57, 50, 54}},
    {16, {56, 52, 68, 62, 76, 64, 70}},
    {25, {73, 68, 89, 80, 96, 82, 92}},
    {35, {89, 83, 110, 99, 119, 98, 110}},
    {50, {108, 99, 134, 118, 144, 116, 130}},
    {70, {136, 125, 171, 149, 184, 143, 162}},
    {95, {164, 150, 207, 179, 223, 169, 193}},
    {120, {188, 172, 239, 206, 259, 192, 220}},
    {150, {216, 196, 262, 225, 299, 217, 246}},
    {185, {245, 223, 296, 255, 341, 243, 278}},
    {240, {286, 261, 346, 297, 403, 280, 320}},
    {300, {328, 298, 394, 339, 464, 316, 359}},
}};

// Factors that turn the copper / PVC table into the other IEC combinations.
inline constexpr double kIecXlpeFactor = 1.26;
inline constexpr double kIecAluminiumFactor = 0.78;

// NEC 75 °C column; aluminium has no 14 AWG.
struct NecAmpRow {
  std::string_view name;
  double areaMm2;
  double cu;
  std::optional<double> al;
};

inline constexpr std::array<NecAmpRow, 16> kNec75C{{
    {"14 AWG", 2.08, 20, std::nullopt},
    {"12 AWG", 3.31, 25, 20},
    {"10 AWG", 5.26, 35, 30},
    {"8 AWG", 8.37, 50, 40},
    {"6 AWG", 13.3, 65, 50},
    {"4 AWG", 21.2, 85, 65},
    {"3 AWG", 26.7, 100, 75},
    {"2 AWG", 33.6, 115, 90},
    {"1 AWG", 42.4, 130, 100},
    {"1/0", 53.5, 150, 120},
    {"2/0", 67.4, 175, 135},
    {"3/0", 85.0, 200, 155},
    {"4/0", 107.2, 230, 180},
    {"250 kcmil", 127, 255, 205},
    {"350 kcmil", 177, 310, 250},
    {"500 kcmil", 253, 380, 310},
}};

// Ambient temperature factors, temperatures ascending.
struct WsAmbientPoint {
  double tempC;
  double factor;
};

inline constexpr std::array<WsAmbientPoint, 11> ambPvc{{{10, 1.22},
                                                        {15, 1.17},
                                                        {20, 1.12},
                                                        {25, 1.06},
                                                        {30, 1.00},
                                                        {35, 0.94},
                                                        {40, 0.87},
                                                        {45, 0.79},
                                                        {50, 0.71},
                                                        {55, 0.61},
                                                        {60, 0.50}}};

inline constexpr std::array<WsAmbientPoint, 13> ambXlpe{{{10, 1.15},
                                                         {15, 1.12},
                                                         {20, 1.08},
                                                         {25, 1.04},
                                                         {30, 1.00},
                                                         {35, 0.96},
                                                         {40, 0.91},
                                                         {45, 0.87},
                                                         {50, 0.82},
                                                         {55, 0.76},
                                                         {60, 0.71},
                                                         {65, 0.65},
                                                         {70, 0.58}}};

inline constexpr std::array<WsAmbientPoint, 7> ambNec75{
    {{30, 1.00}, {35, 0.94}, {40, 0.88}, {45, 0.82}, {50, 0.75}, {55, 0.67}, {60, 0.58}}};

// IEC grouping factor by circuits grouped, 1 to 10.
inline constexpr std::array<double, 10> kIecGrouping{1.0,  0.8,  0.7,  0.65, 0.6,
                                                     0.57, 0.54, 0.52, 0.5,  0.48};

// NEC adjusts per current-carrying conductor, not per circuit: bands up to `maxConductors`.
struct NecConductorBand {
  int maxConductors;
  double factor;
};

inline constexpr std::array<NecConductorBand, 5> kNecGroupingByConductors{
    {{3, 1.0}, {6, 0.8}, {9, 0.7}, {20, 0.5}, {30, 0.45}}};

// The factor for a circuit count without an entry (outside 1 to 10), under both standards.
inline constexpr double kGroupingFallback = 0.48;

// Design current from a load in "A" (itself) or "kW"; NaN for another unit.
double loadToIb(std::string_view unit, std::string_view system, double load, double voltage,
                double pf);

// Drop in V of one size; reactance only in AC from 50 mm², no parallel or frequency terms.
double wsVdrop(std::string_view material, std::string_view system, double ib, double length,
               double areaMm2, double tempC, double pf);

// Candidate sizes, smallest first; empty for a standard, NEC material or IEC method that has no
// column.
std::vector<AmpRow> ampTable(std::string_view standard, std::string_view material,
                             std::string_view insulation, int method);

// Factor at temperature x, clamped to the table's ends; 1 when x is NaN or the table is empty.
double wsInterp(std::span<const WsAmbientPoint> table, double x);

// Grouping factor Cg of `grouped` circuits of `system` under `standard`.
double groupingFactor(std::string_view standard, std::string_view system, int grouped);

WsResult sizeWire(const WsInput& in);

}  // namespace korvane
