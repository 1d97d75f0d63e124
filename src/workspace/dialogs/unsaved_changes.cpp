#include "workspace/dialogs/unsaved_changes.h"

#include <QPointer>
#include <QWidget>

#include "core/error_hooks.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "ui/overlay/k_toast.h"
#include "workspace/dialogs/unsaved_changes_dialog.h"

namespace korvane {

UnsavedChangesPresenter& unsavedChangesPresenter() {
  static UnsavedChangesPresenter presenter = showUnsavedChangesDialog;
  return presenter;
}

QCoro::Task<std::optional<UnsavedChangesResult>> askUnsavedChanges(QWidget* context) {
  return unsavedChangesPresenter()(context);
}

QCoro::Task<bool> confirmLeavingUnsaved(QWidget* context) {
  QPointer<QWidget> guard(context);
  auto asking = askUnsavedChanges(context);
  const auto answer = co_await std::move(asking);
  if (!guard || !answer || *answer == UnsavedChangesResult::cancel) co_return false;
  if (*answer == UnsavedChangesResult::discard) co_return true;

  // Without a save routine no page is open to save, and nothing is lost by leaving.
  const SimSaveHook hook = simSaveHook();
  if (!hook) co_return true;
  std::exception_ptr failure;
  try {
    auto saving = hook();
    co_await std::move(saving);
  } catch (const SaveCancelledException&) {
    co_return false;  // the user left the save dialog, which said what it had to
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) co_return false;
  if (failure) {
    // A named circuit is saved without a dialog: nothing else tells the user it failed.
    KToast::show(guard, "Could not save project: " + describeException(failure), KToastType::error);
    co_return false;
  }
  co_return true;
}

}  // namespace korvane
