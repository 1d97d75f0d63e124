// The simulator's process-wide values: the project store in force, the open page's unsaved-changes
// flag and save routine, and the revision that tells project lists to reload. Each is created on
// first use and lives for the whole process (UI thread only).
#pragma once

#include <QCoro/QCoroFwd>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/notifier.h"

namespace korvane {

class SaveStorage;

// The store in force. First value: the guest partition's local store, its backup clean-up
// started. The shell replaces it whenever the signed-in identity changes.
ValueNotifier<std::shared_ptr<SaveStorage>>& activeStorageNotifier();

// Mirrors the open controller's dirty flag; the shell's navigation guard reads it.
ValueNotifier<bool>& simIsDirty();

// The open simulator page's save routine, or empty. The navigation guard runs it when the user
// chooses Save; it raises SaveCancelledException when the user left the save dialog.
using SimSaveHook = std::function<QCoro::Task<void>()>;
SimSaveHook& simSaveHook();

// Raised by one after each save, save-as and delete; project lists reload when it changes.
ValueNotifier<long long>& projectListRevision();

// Test-only: forgets all four values, so the next use creates them afresh. The guest store made
// then keeps its documents under documentsRoot (a temporary folder); empty means the real one.
void resetSimSessionForTests(const QString& documentsRoot = {});

}  // namespace korvane
