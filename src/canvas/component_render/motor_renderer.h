// The motor picture's motion: one fixed pace for every motor, offset per motor so that a row of
// running motors does not turn in lockstep.
#pragma once

#include <optional>
#include <string_view>

namespace korvane {

// Turn angles in radians at time s (seconds): one turn every 1.2 s for the stator marks and
// every 0.5 s for the rotor, clockwise on screen, anticlockwise for the rotation "REV".
double motorOuterAngle(std::optional<std::string_view> rotation, double s);
double motorRotorAngle(std::optional<std::string_view> rotation, double s);

// The motor's time offset in [0, 0.5) s, fixed by its id: a decimal id, or any other id folded
// from its UTF-16 code units, times 173, modulo 500, in milliseconds.
double motorPhaseOffset(std::string_view id);

}  // namespace korvane
