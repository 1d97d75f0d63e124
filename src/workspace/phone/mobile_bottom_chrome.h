// The room that bottom controls of the phone layout leave for the system's gesture strip.
#pragma once

#include <optional>

class QWidget;

namespace korvane {

// Logical pixels: 0 with `isMobile` false; the screen's bottom system inset with it true; left
// out, that inset only when the window's shortest side is under 600. This desktop build has no
// system inset of its own: it is 0 unless a test set one.
double mobileBottomChrome(const QWidget* page, std::optional<bool> isMobile = std::nullopt);

// A test hook standing in for the platform's bottom inset (0 by default).
void setBottomSystemInsetForTesting(double logicalPx);

}  // namespace korvane
