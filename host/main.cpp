// Starts the application: one running instance per user, the bundled fonts, then the services
// and the main window in their fixed order.
#include <QApplication>

#include "core/task_helpers.h"
#include "platform/deep_link_source.h"
#include "services/instance_hand_over.h"
#include "services/windows_single_instance.h"
#include "ui/shell/error_hooks.h"
#include "ui/shell/startup.h"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  KorvaneApplication app(argc, argv);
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
  ApplicationStartup startup;
  fireAndForget(runApplication(startup));
  return QApplication::exec();
}
