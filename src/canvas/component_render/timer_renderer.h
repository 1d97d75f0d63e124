// The timer pictures' own pieces: the time switch's wall clock, its "HH:MM" reader and the
// terminal legend of the cyclic timer and the impulse relay.
#pragma once

#include <QPainter>
#include <string_view>
#include <utility>

#include "engine/clock.h"

namespace korvane {

// The clock whose local time the time switch's hands and current-time text show: the system
// clock until set; tests and screenshots set a fixed one. Null restores the system clock. The
// clock must outlive its use by the painter.
void setTimeSwitchClock(const Clock* clock);
const Clock& timeSwitchClock();

// (hours, minutes) of an "HH:MM" text split at ":"; a missing piece or one that is not wholly a
// whole number in range counts as 0 ("7" gives (7, 0)).
std::pair<int, int> parseHm(std::string_view text);

// The A1 / S1 / A2 and COM / NO / NC legend along the bottom of a w × h box.
void camTerminals(QPainter& p, double w, double h);

}  // namespace korvane
