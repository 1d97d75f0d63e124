// A fixture for tests that need the application's window: the window at a size, a page in it and
// the toasts on fake timers, with the bundled fonts loaded and animations finishing at once.
#pragma once

#include <QSize>
#include <QWidget>
#include <memory>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_window.h"

namespace korvane::testing {

class WindowTest : public WidgetTest {
 protected:
  // The window's size when shown; an empty size leaves the window's own.
  explicit WindowTest(QSize size = {}) : size_(size) {}

  void SetUp() override;
  // Moves the fake time past the toasts' and the popups' timers, then closes the window.
  void TearDown() override;

  // Fills the page before the window shows it; the page is empty otherwise.
  virtual void fillPage(QWidget* page) { (void)page; }

  FakeTimerSource timers;
  std::unique_ptr<AppWindow> window;
  QWidget* page = nullptr;  // named "page"

 private:
  QSize size_;
};

}  // namespace korvane::testing
