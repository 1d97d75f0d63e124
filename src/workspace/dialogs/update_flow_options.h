// What the user-started update check uses: the running version, the question to the update
// service and the browser for the download link. Kept apart from the dialogs so that the pages'
// option records can carry it without the widgets.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "services/update_checker.h"

namespace korvane {

class AppVersionReader;
class UrlLauncher;

// The update service's verdict for the running version; never fails.
using UpdateCheckFn = std::function<QCoro::Task<UpdateResult>(QString currentVersion)>;

// Each member none: the real one.
struct UpdateFlowOptions {
  AppVersionReader* reader = nullptr;  // none: the version this program was built as
  UrlLauncher* launcher = nullptr;     // none: the desktop browser
  UpdateCheckFn checker;               // none: UpdateChecker::checkWindows with `check`
  UpdateCheckOptions check;
};

}  // namespace korvane
