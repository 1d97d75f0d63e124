// The application's start: the services come up in a fixed order, the two error hooks are
// installed, and then the root view runs. Everything the first frame takes for granted is in
// place by then, except the guest session, which is waited for at most 4 seconds.
#pragma once

#include <QCoro/QCoroTask>
#include <memory>

namespace korvane {

class DeepLinkSource;
class MethodChannel;
class TimerSource;

// One method per step of the start, so that tests see their order.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;

  // The mobile crash reporter (nothing on this system), then the Windows one; neither fails.
  virtual QCoro::Task<void> initMobileCrashReporter() = 0;
  virtual QCoro::Task<void> initWindowsCrashReporter() = 0;
  virtual void installPlatformErrorHook() = 0;
  // Keeps the toolkit hook installed before it as its previous one.
  virtual void installToolkitErrorHook() = 0;
  // The backend client from the build's settings; none (fully local) when they are empty.
  virtual QCoro::Task<void> initBackend() = 0;
  virtual void initAuth() = 0;
  // Never fails; may never end while there is no network.
  virtual QCoro::Task<void> ensureAnonymousSession() = 0;
  // The edge-to-edge system UI mode and the ads: nothing on this system.
  virtual void useEdgeToEdge() = 0;
  virtual QCoro::Task<void> initAds() = 0;
  virtual QCoro::Task<void> hydrateAnnouncements() = 0;
  virtual void runRootView() = 0;

  // The time limit of the guest session runs on these.
  virtual TimerSource& timers() = 0;
};

inline constexpr int kGuestSessionWaitMs = 4000;

// Runs the steps in order; completes once the root view runs. The steps must outlive the task
// and the work it leaves running (the guest session, the ads, the reports).
QCoro::Task<void> runApplication(StartupSteps& steps);

// What this launch brings along for the root view: its link source and, when it serves one, the
// single-instance channel. Both must outlive the start.
struct ApplicationLaunch {
  DeepLinkSource* links = nullptr;
  MethodChannel* singleInstanceChannel = nullptr;
};

// The application's own steps over the process-wide services. Owns what the start creates (the
// preferences, the backend and auth clients, the project stores, the main window); create it
// after the QApplication and destroy it before.
class ApplicationStartup final : public StartupSteps {
 public:
  explicit ApplicationStartup(ApplicationLaunch launch = {});
  ~ApplicationStartup() override;
  ApplicationStartup(const ApplicationStartup&) = delete;
  ApplicationStartup& operator=(const ApplicationStartup&) = delete;

  QCoro::Task<void> initMobileCrashReporter() override;
  QCoro::Task<void> initWindowsCrashReporter() override;
  void installPlatformErrorHook() override;
  void installToolkitErrorHook() override;
  QCoro::Task<void> initBackend() override;
  void initAuth() override;
  QCoro::Task<void> ensureAnonymousSession() override;
  void useEdgeToEdge() override {}
  QCoro::Task<void> initAds() override;
  QCoro::Task<void> hydrateAnnouncements() override;
  void runRootView() override;
  TimerSource& timers() override;

 private:
  struct Services;
  ApplicationLaunch launch_;
  std::unique_ptr<Services> services_;
};

}  // namespace korvane
