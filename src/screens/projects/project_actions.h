// What a project tile's menu starts: rename through a dialog that checks the new name against
// every stored name and asks before taking one another project bears; duplicate; and the delete
// confirmation, which warns about offline changes not yet reviewed and offers to open the project
// instead.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "data/storage/save_storage.h"
#include "ui/overlay/modal.h"
#include "workspace/dialogs/moved_project_question.h"

class QLabel;
class QLineEdit;

namespace korvane {

class MBtn;

// The rename dialog's body: "Project name", the field (the current name, focused), the error line
// and Cancel / Rename. Closes with true once the project was renamed.
class RenameModal : public QWidget {
 public:
  RenameModal(ProjectRef project, std::shared_ptr<SaveStorage> store, ModalContext<bool> ctx);

  // The whole card for showKModal, titled "Rename project".
  static QWidget* build(ProjectRef project, std::shared_ptr<SaveStorage> store,
                        ModalContext<bool> ctx);

  QLineEdit* field() const { return field_; }
  QString errorText() const;
  bool busy() const { return busy_; }

  // The Rename button and Enter; ignored while busy.
  void submit();

 private:
  static QCoro::Task<void> runRename(QPointer<RenameModal> self, QString newName);
  void setError(const QString& text);
  void setBusy(bool busy);

  ProjectRef project_;
  std::shared_ptr<SaveStorage> store_;
  ModalContext<bool> ctx_;
  QLineEdit* field_;
  QLabel* error_;
  MBtn* confirm_;
  bool busy_ = false;
};

enum class DeleteChoice { remove, review, cancel };

// The delete question; with pending changes it warns that they go too and offers to review them.
struct DeleteConfirmDialog {
  QString name;
  bool pendingChanges = false;
  // Without an account server the project lives only on this computer.
  bool accountServer = true;

  QString title() const;
  QString message() const;
  QWidget* build(ModalContext<DeleteChoice> ctx) const;
};

// The question when a synced project's file is gone from this computer, so that its delete
// found nothing here: whether to remove it from the account as well, where it still lives and
// from where the next listing would bring it back. True to remove it; closed (false) once the
// store moves the project `about` names.
QCoro::Task<bool> askRemoveFromAccount(QWidget* context, QString name, ProjectQuestion about = {});

// Shows the rename dialog over `context`'s window; true when the project was renamed. Closed
// (false) once the store moves the project to another id.
QCoro::Task<bool> showRenameDialog(QWidget* context, std::shared_ptr<SaveStorage> store,
                                   ProjectRef project);

// Duplicates the project, then raises projectListRevision (not when the duplicate fails).
QCoro::Task<void> duplicateProject(std::shared_ptr<SaveStorage> store, ProjectRef project);

// Whether the row's project has conflict backups in the store's local store.
QCoro::Task<bool> hasPendingChanges(std::shared_ptr<SaveStorage> store, ProjectMeta row);

// Asks; a dismissed dialog answers cancel, and so does one closed because the store moved the
// project `about` names.
QCoro::Task<DeleteChoice> askDelete(QWidget* context, QString name, bool pendingChanges,
                                    bool accountServer = true, ProjectQuestion about = {});

}  // namespace korvane
