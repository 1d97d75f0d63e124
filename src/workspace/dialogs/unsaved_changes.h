// The question asked before a circuit with unsaved changes is left: save, discard or stay. Callers
// ask through askUnsavedChanges(), whose presenter can be replaced (the full dialog, or a test's
// answer); the presenter in place from the start is a plain modal card with the same texts.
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

// The modal card: title "Unsaved changes", its message and the buttons Cancel, Discard and Save
// (keys "unsaved_cancel", "unsaved_discard", "unsaved_save").
QCoro::Task<std::optional<UnsavedChangesResult>> showUnsavedChangesCard(QWidget* context);

}  // namespace korvane
