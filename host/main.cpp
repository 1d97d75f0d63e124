// Starts the application: one running instance per user, the first screen's fonts, then the
// services and the main window in their fixed order.
#include <QApplication>
#include <vector>

#include "app/error_hooks.h"
#include "app/startup.h"
#include "core/task_helpers.h"
#include "host_core.h"
#include "platform/deep_link_source.h"
#include "platform/ini_key_value_store.h"
#include "services/instance_hand_over.h"
#include "ui/theme/fonts.h"

int main(int argc, char** argv) {
  using namespace korvane;
  // Before the application object reads its options: a launch link comes alone.
  std::vector<char*> launchArgv = host::LaunchArgv(argc, argv);
  int launchArgc = static_cast<int>(launchArgv.size()) - 1;
  KorvaneApplication app(launchArgc, launchArgv.data());
  QApplication::setApplicationName(QString::fromLatin1(kApplicationName));

  // Before any window: a running instance takes this launch's link, and this one ends.
  auto claim = claimSingleInstance(privateRuntimeFolder(),
                                   joinCommandLine(QApplication::arguments().mid(1)));
  if (claim.outcome == InstanceClaim::Outcome::HandedOver) return 0;

  // The root view registers the URL schemes and answers the channel once it has loaded.
  ArgumentDeepLinkSource links;
  fonts::loadStartupFonts();  // the rest once the first page is painted
  ApplicationStartup startup({.links = &links, .singleInstanceChannel = claim.channel.get()});
  fireAndForget(runApplication(startup));
  return QApplication::exec();
}
