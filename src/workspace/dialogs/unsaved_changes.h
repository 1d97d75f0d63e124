// The question asked before a circuit with unsaved changes is left: save, discard or stay. Callers
// ask through askUnsavedChanges() or confirmLeavingUnsaved(), whose presenter can be replaced
// (tests give their own answer); the presenter in place from the start is the dialog of
// unsaved_changes_dialog.h.
#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

enum class UnsavedChangesResult { save, discard, cancel };

// None: the barrier outside the question was tapped; callers treat it like cancel.
using UnsavedChangesPresenter =
    std::function<QCoro::Task<std::optional<UnsavedChangesResult>>(QWidget* context)>;

// The presenter in force (process-wide, UI thread); assign to replace it.
UnsavedChangesPresenter& unsavedChangesPresenter();

// Asks over the window of `context` through the presenter in force.
QCoro::Task<std::optional<UnsavedChangesResult>> askUnsavedChanges(QWidget* context);

// Asks, and on Save runs the open page's save routine (simSaveHook) when there is one. True when
// the caller may leave: Discard, or Save and the save went through. False when the user stays:
// Cancel, a tap outside the question, a save dialog left without saving, a failed save (shown
// as an error toast "Could not save project: ..."), or `context` went away meanwhile.
QCoro::Task<bool> confirmLeavingUnsaved(QWidget* context);

}  // namespace korvane
