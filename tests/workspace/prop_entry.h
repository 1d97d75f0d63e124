// Typing into a properties-panel field as a user does: tap it, replace its text key by key and
// let the focus go, then let the frame after the commit pass.
#pragma once

#include <QLineEdit>
#include <QTest>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "workspace/props_panel/prop_text_field.h"

namespace korvane::testing {

inline void typeAndLeave(PropTextField* f, const QString& text, FakeTimerSource& timers) {
  flushEvents();  // the page has settled under the pointer (a new scroll bar narrows the panel)
  tap(f->input());
  f->input()->selectAll();
  QTest::keyClick(f->input(), Qt::Key_Delete);
  QTest::keyClicks(f->input(), text);
  f->input()->clearFocus();
  flushEvents();
  timers.advance(0);
  flushEvents();
}

}  // namespace korvane::testing
