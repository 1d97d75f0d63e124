// What loading a project document has to tell: the version gate for a project saved by a newer
// version of the application, and the report of the components and wires the loader changed or
// left out. Both can start the update check on behalf of the screen that showed them.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/migration_report.h"
#include "ui/overlay/modal.h"
#include "workspace/dialogs/update_flow.h"

namespace korvane {

// "Update Required": the project cannot be opened here.
class VersionGateModal : public UpdateFlowModal {
 public:
  static constexpr char kTitle[] = "Update Required";
  static constexpr char kMessage[] =
      "This project was created with a newer version of Korvane and can't be opened on this "
      "device. Update the app to access it.";

  // "Check for updates" closes and then starts the update check while `caller` is there.
  VersionGateModal(QWidget* caller, ModalContext<bool> ctx, UpdateFlowOptions flow);
};

// The report's dialog body and its texts.
class MigrationReportModal {
 public:
  static constexpr char kBlockedTitle[] = "Project made in a newer app version";
  static constexpr char kTitle[] = "Project updated";
  static constexpr char kBlockedIntro[] =
      "Some components were saved in a newer version of Korvane and couldn't be loaded. Update "
      "the app to open them.";
  static constexpr char kIntro[] =
      "Some components or wires were updated when loading this project.";
  static constexpr char kWarning[] =
      "Don't save this project on this device — saving will permanently remove the skipped "
      "components, including on your other devices.";
  static constexpr char kAdvice[] =
      "To keep working now, add the older version of the component from the library and "
      "reconnect its wires manually.";
  static constexpr double kBodyMaxHeight = 380;

  // Blocked: some component needs a newer application.
  static bool blocked(const MigrationReport& report);
  // The entry's line; empty for a silent one.
  static QString label(const ComponentMigrationEntry& entry);
  // The dialog: "Proceed" closes with true, "Check for updates" with none and then starts the
  // update check while `caller` is there.
  static QWidget* build(const MigrationReport& report, QWidget* caller, ModalContext<bool> ctx,
                        UpdateFlowOptions flow);
};

// Completes once the gate has closed.
QCoro::Task<void> showVersionGateDialog(QWidget* context, UpdateFlowOptions flow = {});
// True when the user pressed "Proceed"; none otherwise.
QCoro::Task<std::optional<bool>> showMigrationReportDialog(QWidget* context, MigrationReport report,
                                                           UpdateFlowOptions flow = {});

}  // namespace korvane
