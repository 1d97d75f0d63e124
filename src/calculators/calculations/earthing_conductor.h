// Protective earth conductor sizing: the standard sizes, the adiabatic k factors, and the
// equipment grounding conductor table by overcurrent device rating.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The standard conductor sizes in mm², ascending.
inline constexpr std::array<double, 18> kStandardSizesMm2{
    1.5, 2.5, 4, 6, 10, 16, 25, 35, 50, 70, 95, 120, 150, 185, 240, 300, 400, 500};

// The first standard size (mm²) that is at least `area`; none above 500 mm².
std::optional<double> nextSize(double area);

// k of the adiabatic equation for a location ("sep", "bunch"), material ("Cu", "Al", "Steel")
// and insulation ("pvc", "xlpe"); unknown keys read as the first of their kind.
int earthingK(std::string_view location, std::string_view material, std::string_view insulation);

// The grounding conductor size (mm²) of the first row whose rating reaches `rating`: copper for
// "Cu", aluminium otherwise (none at 15 A and below); above 2000 A the last row's.
std::optional<double> necEgc(std::string_view material, double rating);

// "2.5–4" for copper, "16" for any other material.
std::string earthingMinMech(std::string_view material);

}  // namespace korvane
