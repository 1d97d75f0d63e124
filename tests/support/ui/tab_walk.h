// Walking the keyboard focus with Tab, as a person checking a page's focus ring would.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korvane::testing {

// Where one press of Tab left the focus, and whether its ring showed right then.
struct TabStop {
  QPointer<QWidget> widget;  // null when the focus was lost
  bool hasTap = false;       // the widget carries a KeyboardTap
  bool ringShown = false;
};

// Presses Tab up to `presses` times at the application's focus widget (`fallback` while there
// is none). The walk ends early once the focus is lost (that stop is kept, null) or comes back
// to the first widget it reached (that stop is left out): one lap of the ring at most.
// `atEach(i, focus)` runs after each kept stop, while the focus is still there.
std::vector<TabStop> walkTabs(std::size_t presses, QWidget* fallback = nullptr,
                              const std::function<void(std::size_t, QWidget*)>& atEach = {});

// The object names of the stops, in order.
std::vector<QString> stopNames(const std::vector<TabStop>& stops);

// Why a person would not see where the focus is now, at `focus`, or "" when they would: the
// focus was lost, the control is hidden or scrolled wholly out of view, it is a scroll area or
// shows no ring (a text field shows its caret and border instead). Asked while it holds the
// focus, as from walkTabs' `atEach`.
std::string unseenFocus(QWidget* focus);

}  // namespace korvane::testing
