/*
 * Answers earthing conductor questions from fixed tables, each function working on its own.
 * nextSize rounds an area up to a standard size, earthingK gives the factor for the adiabatic
 * equation, and necEgc goes straight from a device rating to a conductor size without using
 * either. Keys are compared exactly, including their case.
 */
#include "calculators/calculations/earthing_conductor.h"

#include <array>

namespace korvane {

namespace {

struct EgcRow {
  double rating;
  double copper;
  std::optional<double> aluminium;
};

const std::array<EgcRow, 16> kEgc{{{15, 2.08, std::nullopt},
                                   {20, 3.31, 5.26},
                                   {30, 5.26, 8.37},
                                   {40, 5.26, 8.37},
                                   {60, 8.37, 13.3},
                                   {100, 13.3, 21.2},
                                   {200, 21.2, 33.6},
                                   {300, 33.6, 53.5},
                                   {400, 42.4, 67.4},
                                   {500, 53.5, 85.0},
                                   {600, 67.4, 85.0},
                                   {800, 85.0, 107.2},
                                   {1000, 107.2, 127},
                                   {1200, 127, 177},
                                   {1600, 177, 253},
                                   {2000, 207, 304}}};

}  // namespace

std::optional<double> nextSize(double area) {
  // An area of 12.3 mm² gives 16; the first hit is the smallest only because the list ascends.
  for (double size : kStandardSizesMm2) {
    if (size >= area) return size;
  }
  return std::nullopt;
}

int earthingK(std::string_view location, std::string_view material, std::string_view insulation) {
  // Rows: copper, aluminium, steel; columns: PVC, XLPE.
  constexpr int kSeparate[3][2] = {{143, 176}, {95, 116}, {52, 64}};
  constexpr int kBunched[3][2] = {{115, 143}, {76, 94}, {47, 58}};
  const int row = material == "Al" ? 1 : material == "Steel" ? 2 : 0;
  const int column = insulation == "xlpe" ? 1 : 0;
  return location == "bunch" ? kBunched[row][column] : kSeparate[row][column];
}

std::optional<double> necEgc(std::string_view material, double rating) {
  const bool copper = material == "Cu";
  for (const EgcRow& row : kEgc) {
    // A rating between rows takes the higher one: 150 A uses the 200 A row, 21.2 for copper or
    // 33.6 for aluminium. An empty aluminium entry is returned as none, without moving on to the
    // next row.
    if (row.rating >= rating) return copper ? std::optional(row.copper) : row.aluminium;
  }
  return copper ? kEgc.back().copper : kEgc.back().aluminium;
}

// The result is text, not a number, since the copper answer is a range.
std::string earthingMinMech(std::string_view material) { return material == "Cu" ? "2.5–4" : "16"; }

}  // namespace korvane
