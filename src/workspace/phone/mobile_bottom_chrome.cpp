/*
 * Returns either the stored bottom inset or 0, decided by the caller's flag or else by the
 * window's size.
 */
#include "workspace/phone/mobile_bottom_chrome.h"

#include <QWidget>
#include <algorithm>

#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

constexpr double kPhoneShortestSide = 600;
double bottomInset = 0;

}  // namespace

void setBottomSystemInsetForTesting(double logicalPx) { bottomInset = logicalPx; }

double mobileBottomChrome(const QWidget* page, std::optional<bool> isMobile) {
  if (isMobile) return *isMobile ? bottomInset : 0;
  if (!page) return 0;
  const QWidget* window = page->window();
  const double scale = UiScale::of(page);
  // A window of 900 by 1400 at scale 2 has a shortest side of 450 and counts as a phone.
  const double shortest = std::min(window->width(), window->height()) / scale;
  return shortest < kPhoneShortestSide ? bottomInset : 0;
}

}  // namespace korvane
