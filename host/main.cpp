// Starts the application: the bundled fonts, one main window titled "Korvane", one running
// instance per user, the preferences and the router's pages from "/".
#include <QApplication>
#include <memory>

#include "core/task_helpers.h"
#include "platform/deep_link_source.h"
#include "platform/ini_key_value_store.h"
#include "services/auth_service.h"
#include "services/instance_hand_over.h"
#include "services/windows_single_instance.h"
#include "ui/shell/app_window.h"
#include "ui/shell/prefs.h"
#include "ui/shell/router_config.h"
#include "ui/theme/fonts.h"
#ifdef Q_OS_WIN
#include "services/windows_scheme_registrar.h"
#else
#include "services/desktop_scheme_registrar.h"
#endif

namespace {

void registerUrlSchemes() {
#ifdef Q_OS_WIN
  korvane::WindowsSchemeRegistrar::instance().registerSchemes();
#else
  korvane::DesktopSchemeRegistrar().registerSchemes();
#endif
}

// The objects that live as long as the window: the preferences and the router over them.
struct Shell {
  korvane::IniKeyValueStore store;
  std::unique_ptr<korvane::AppPrefsNotifier> prefs;
  std::unique_ptr<korvane::Router> router;
};

QCoro::Task<void> showPages(korvane::AppWindow* window, Shell* shell) {
  using namespace korvane;
  shell->prefs = co_await AppPrefsNotifier::load(shell->store);
  shell->router = buildRouter(*shell->prefs, AuthService::instance());
  window->setPage(shell->router->view());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");

  // Before any window: a running instance takes this launch's link, and this one ends.
  auto claim = claimSingleInstance(privateRuntimeFolder(),
                                   joinCommandLine(QApplication::arguments().mid(1)));
  if (claim.outcome == InstanceClaim::Outcome::HandedOver) return 0;

  registerUrlSchemes();
  ArgumentDeepLinkSource links;
  if (claim.channel)
    forwardHandedOverLinks(WindowsSingleInstance::instance(), *claim.channel, links);

  fonts::loadBundledFonts();
  AppWindow window;
  window.setPage(makePlaceholderPage());
  Shell shell;  // after the window: the router goes first and takes its pages along
  fireAndForget(showPages(&window, &shell));
  window.resize(1280, 720);
  window.setMinimumSize(956, 748);
  window.show();
  return QApplication::exec();
}
