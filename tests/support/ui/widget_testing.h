// Helpers for Widgets tests: screenshots, finding widgets by their key, pointer and key input
// delivered where a real one would land, and a fixture with animations set to finish at once.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QWidget>

namespace korvane::testing {

// Renders `widget` offscreen into <dir>/<name>.png, where dir is $KORVANE_SHOT_DIR or the build
// tree's screenshots folder. Returns the file's path (empty when it could not be written).
QString grabToPng(QWidget* widget, const QString& name);
QString screenshotDir();

// The widget of type T whose objectName is `key`: `root` itself or its first such descendant.
template <typename T = QWidget>
T* findByKey(QWidget* root, const QString& key) {
  if (!root) return nullptr;
  if (auto* self = qobject_cast<T*>(root); self && root->objectName() == key) return self;
  return root->findChild<T*>(key);
}

// A press and release at `pos` of `window` (its centre when omitted), delivered to the widget
// under the point, as the window system would.
void tapAt(QWidget* window, QPoint pos);
// A tap at the centre of `widget`, delivered to whatever lies on top there.
void tap(QWidget* widget);
void pressAt(QWidget* window, QPoint pos);
void releaseAt(QWidget* window, QPoint pos);
// A wheel turn at `local` of `target`, passed on to its parents while they ignore it, as the
// window system does. Returns whether one took it.
bool wheelOn(QWidget* target, QPointF local, QPoint angleDelta,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pixelDelta = {},
             Qt::MouseButtons buttons = Qt::NoButton);
// The same at `pos` of `window`, delivered to the widget under the point.
bool wheelAt(QWidget* window, QPoint pos, QPoint angleDelta,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pixelDelta = {},
             Qt::MouseButtons buttons = Qt::NoButton);
// A key press and release sent to the application's focus widget (or `fallback` without one).
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              QWidget* fallback = nullptr);
// Runs pending events, including deferred deletions.
void flushEvents();

// Widgets tests: animations land at once; restores the duration factor afterwards. The core's
// fake timer source joins here when it lands.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace korvane::testing
