// The dashboard at "/main": the greeting with the announcements bell, the guest's sign-up strip,
// the way into the simulator, the quick actions and the ad slot. While it lives it keeps the
// announcements fresh: on its first frame, on every return to the foreground and on every
// preference change.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/notifier.h"
#include "platform/event_stream.h"
#include "services/announcements.h"

class QLabel;

namespace korvane {

class AnnouncementsBell;
class AppLifecycle;
class AppPrefsNotifier;
class AppVersionReader;
class Clock;
class GradientText;
class TimerSource;

struct MainScreenOptions {
  std::function<void(const QString&)> push;     // opens a page on top
  std::function<void(const QString&)> replace;  // replaces the present location
  // Asks the service to refresh, not awaited; none: AnnouncementsService::maybeRefresh.
  std::function<void(AnnouncementsService::Transform, bool force)> refresh;
  AppVersionReader* versionReader = nullptr;  // none: the build's version
  AppLifecycle* lifecycle = nullptr;          // none: AppLifecycle::instance()
  TimerSource* timers = nullptr;              // none: the system's
  const Clock* clock = nullptr;               // dates the bell's rows; none: the system's
  bool accountServer = true;                  // false: the strip promises no sync
};

// The greeting row: the label, "Hello, " and the name, the bell on the right.
class WelcomeBlock : public QWidget {
  Q_OBJECT

 public:
  WelcomeBlock(AppPrefsNotifier& prefs, const Clock* clock, QWidget* parent = nullptr);

  void update(const AppPrefsNotifier& prefs);
  AnnouncementsBell* bell() const { return bell_; }
  QString label() const;
  QString name() const;

 private:
  QLabel* label_;
  GradientText* name_;
  AnnouncementsBell* bell_;
};

class MainScreen : public QWidget {
  Q_OBJECT

 public:
  MainScreen(AppPrefsNotifier& prefs, MainScreenOptions options = {}, QWidget* parent = nullptr);
  ~MainScreen() override;

  QString appVersion() const { return appVersion_; }

  // What _refreshAnnouncements does: nothing with notifications off, else one refresh call.
  void refreshAnnouncements();

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  QCoro::Task<void> readVersion(AppVersionReader* reader);

  AppPrefsNotifier* prefs_;
  MainScreenOptions options_;
  std::unique_ptr<AppVersionReader> ownReader_;
  QString appVersion_;
  QWidget* column_;
  WelcomeBlock* welcome_;
  QWidget* strip_;
  Subscription prefsSub_;
  Subscription lifecycleSub_;
};

}  // namespace korvane
