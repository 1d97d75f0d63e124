/*
 * Translates Qt's application state changes into AppLifecycleState and publishes them through
 * fire, the same entry that manual callers use.
 */
#include "ui/kit/app_lifecycle.h"

#include <QGuiApplication>

namespace korvane {

namespace {

AppLifecycleState fromQt(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return AppLifecycleState::inactive;
}

}  // namespace

// The connection's lambda holds this while its context is the application, so it must be cut
// before the object goes.
AppLifecycle::~AppLifecycle() { QObject::disconnect(connection_); }

AppLifecycle& AppLifecycle::instance() {
  static AppLifecycle* lifecycle = [] {
    auto* made = new AppLifecycle;  // lives as long as the process
    made->followApplication();
    return made;
  }();
  return *lifecycle;
}

void AppLifecycle::followApplication() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Without a QGuiApplication nothing is connected, and instance() does not try again.
  if (!app) return;
  connection_ = QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                                 [this](Qt::ApplicationState s) { fire(fromQt(s)); });
}

}  // namespace korvane
