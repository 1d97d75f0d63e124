// A window with an overlay host around a small router for the full-page screens: "/" and
// "/contact" build the page the test gives, "/main" and "/signin" are bare pages named by their
// path. Animations and navigations land at once (WidgetTest).
#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/navigation/router.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"

namespace korvane::testing {

// findByKey for widget classes without Q_OBJECT.
template <typename T>
T* findAs(QWidget* root, const QString& key) {
  return dynamic_cast<T*>(findByKey(root, key));
}

class ScreenHarness : public WidgetTest {
 protected:
  using Build = std::function<QWidget*(Router&)>;

  void SetUp() override {
    WidgetTest::SetUp();
    prefs = runSync(AppPrefsNotifier::load(store));
  }

  void TearDown() override {
    router.reset();
    window.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    WidgetTest::TearDown();
  }

  // Starts at `initial`, with `home` building "/" and `contact` building "/contact".
  Router& start(const QString& initial, Build home, Build contact, QSize size = {1100, 800}) {
    RouterConfig config;
    auto bare = [](const QString& path) {
      return [path](Router&, const RouteState&) -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(path);
        return page;
      };
    };
    auto built = [](Build build) {
      return [build](Router& r, const RouteState&) { return build(r); };
    };
    config.routes.push_back({"/", built(std::move(home))});
    config.routes.push_back({"/contact", built(std::move(contact))});
    config.routes.push_back({"/main", bare("/main")});
    config.routes.push_back({"/signin", bare("/signin")});
    config.initialLocation = initial;
    config.timers = &timers;
    router = std::make_unique<Router>(std::move(config));
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    overlays = new OverlayHost(window.get());
    overlays->setTimerSource(timers);
    window->resize(size);
    window->show();
    flushEvents();
    return *router;
  }

  QString shownPage() const {
    QWidget* page = router->currentPage();
    return page ? page->objectName() : QString("<none>");
  }

  QString toast() const {
    QWidget* shown = overlays->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }

  FakeKeyValueStore store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  FakeAuthService auth;
  FakeTimerSource timers;
  std::unique_ptr<Router> router;
  std::unique_ptr<QWidget> window;
  OverlayHost* overlays = nullptr;
};

}  // namespace korvane::testing
