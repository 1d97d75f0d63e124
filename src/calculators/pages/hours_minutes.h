// A runtime as the pages write it: "45 min" under an hour, else "6h 40m".
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Whole minutes rounded half away from zero; `notFinite` for an infinite or NaN runtime.
std::string hoursMinutes(double hours, std::string_view notFinite);

}  // namespace korvane
