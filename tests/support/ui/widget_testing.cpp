/*
 * Sends synthetic mouse, wheel and key input to widgets, saves their renderings and drains the
 * event queue between steps. The pointer helpers share one lookup, which turns a window point into
 * the child under it and that child's own coordinates. The fixture zeroes the animation factor
 * before a test and sets it to 1 afterwards.
 */
#include "support/ui/widget_testing.h"

#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include "ui/kit/animation.h"

namespace korvane::testing {

QString screenshotDir() {
  const QString fromEnv = qEnvironmentVariable("KORVANE_SHOT_DIR");
  return fromEnv.isEmpty() ? QStringLiteral(KORVANE_DEFAULT_SHOT_DIR) : fromEnv;
}

QString grabToPng(QWidget* widget, const QString& name) {
  const QString dir = screenshotDir();
  if (!QDir().mkpath(dir)) return {};
  const QString path = QDir(dir).filePath(name + ".png");
  widget->ensurePolished();
  return widget->grab().save(path, "PNG") ? path : QString();
}

namespace {

QWidget* targetAt(QWidget* window, QPoint pos, QPoint* local) {
  QWidget* target = window->childAt(pos);
  // childAt() gives null over bare window area, so the window itself takes the event there.
  if (!target) target = window;
  *local = target->mapFrom(window, pos);
  return target;
}

}  // namespace

void pressAt(QWidget* window, QPoint pos) {
  QPoint local;
  QWidget* target = targetAt(window, pos, &local);
  QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
}

void releaseAt(QWidget* window, QPoint pos) {
  QPoint local;
  // Looked up afresh: if the press put another widget under the point, the release goes to that
  // one.
  QWidget* target = targetAt(window, pos, &local);
  QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
}

bool wheelOn(QWidget* target, QPointF local, QPoint angleDelta, Qt::KeyboardModifiers modifiers,
             QPoint pixelDelta, Qt::MouseButtons buttons) {
  QWheelEvent wheel(local, target->mapToGlobal(local), pixelDelta, angleDelta, buttons, modifiers,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  // notify() is called directly because sendEvent() would clear the spontaneous mark set above.
  QApplication::instance()->notify(target, &wheel);
  return wheel.isAccepted();
}

bool wheelAt(QWidget* window, QPoint pos, QPoint angleDelta, Qt::KeyboardModifiers modifiers,
             QPoint pixelDelta, Qt::MouseButtons buttons) {
  QPoint local;
  QWidget* target = targetAt(window, pos, &local);
  return wheelOn(target, QPointF(local), angleDelta, modifiers, pixelDelta, buttons);
}

void tapAt(QWidget* window, QPoint pos) {
  pressAt(window, pos);
  releaseAt(window, pos);
}

void tap(QWidget* widget) {
  QWidget* window = widget->window();
  tapAt(window, widget->mapTo(window, widget->rect().center()));
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* fallback) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = fallback;
  if (!target) return;
  QTest::keyClick(target, key, modifiers);
}

void flushEvents() {
  // Handling one round can post more events or deletions, hence several rounds. Deferred deletions
  // are sent explicitly because processEvents() alone may leave them queued.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

void WidgetTest::SetUp() { anim::setDurationFactor(0); }

void WidgetTest::TearDown() {
  // Runs while the factor is still 0, so an animation started by a pending event also ends at
  // once.
  flushEvents();
  anim::setDurationFactor(1);
}

}  // namespace korvane::testing
