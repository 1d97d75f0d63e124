/*
 * Shows an active window around a named page with its overlays on fake time, and destroys it
 * before the base class drains events and restores the animation factor.
 */
#include "support/ui/window_fixture.h"

#include <QApplication>

#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"

namespace korvane::testing {

void WindowTest::SetUp() {
  WidgetTest::SetUp();
  fonts::loadBundledFonts();
  window = std::make_unique<AppWindow>();
  window->overlays()->setTimerSource(timers);
  page = new QWidget;
  page->setObjectName("page");
  fillPage(page);
  window->setPage(page);
  if (!size_.isEmpty()) window->resize(size_);
  window->show();
  QApplication::setActiveWindow(window.get());
}

void WindowTest::TearDown() {
  timers.advance(10'000);
  window.reset();
  WidgetTest::TearDown();
}

}  // namespace korvane::testing
