// Which device the user pressed last, for the whole application: a key notes the widget that held
// the focus, a pointer press forgets it. The shell installs it at start; until then every
// question answers "no".
#pragma once

class QWidget;

namespace korvane {

namespace LastPress {

// Starts following the application's presses; more calls change nothing. Needs the
// QApplication.
void install();

// Whether the last press was a key while `widget` held the focus: what that key asked counts as
// asked from the keyboard. False for a null widget.
bool wasKeyAt(const QWidget* widget);
// Whether the last press was a key, wherever the focus was.
bool wasKey();

// The target that the last press went to, when it was a pointer press on a keyboard tap
// target; else null. The target's own filter notes it, after the press was followed.
QWidget* tappedTarget();
void noteTapped(QWidget* target);

}  // namespace LastPress

}  // namespace korvane
