/*
 * Holds the dialogs and storage operations behind renaming, duplicating and deleting a project.
 * The rename modal does its own storage work and closes with true only once the rename has gone
 * through, while the delete and account questions merely report the user's choice and leave the
 * act to the caller. The operations are coroutines, so arguments needed after a wait are held by
 * value. A question that is dismissed without an answer counts as a no or a cancel.
 */
#include "screens/projects/project_actions.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/task_helpers.h"
#include "state/sim_session.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {

namespace {

constexpr QRgb kErrorRed = 0xFFEA2126;

// The mask drops the alpha byte and the padding keeps six digits, so 0xFFEA2126 becomes "color:
// #ea2126;" and 0xFF00000A becomes "color: #00000a;".
QString colorCss(QRgb rgb) { return QString("color: #%1;").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

QLabel* messageLabel(const QString& key, const QString& text, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(key);
  // Set before the text, so that markup in a message is shown as typed instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setStyleSheet(colorCss(color));
  UiScale::bind(label, {.textStyle = tokens::kBodyMedium});
  return label;
}

}  // namespace

// ---- RenameModal ----

RenameModal::RenameModal(ProjectRef project, std::shared_ptr<SaveStorage> store,
                         ModalContext<bool> ctx)
    : project_(std::move(project)), store_(std::move(store)), ctx_(ctx) {
  setObjectName("rename_modal_body");
  auto* column = new QVBoxLayout(this);
  column->addWidget(new MLbl("Project name", this));
  field_ = new MInp(
      "Project name", [this](const QString&) { submit(); }, this);
  field_->setObjectName("rename_field");
  field_->setText(project_.name);
  column->addWidget(field_);
  error_ = new QLabel(this);
  error_->setObjectName("rename_error");
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setStyleSheet(colorCss(kErrorRed));
  UiScale::bind(error_, {.textStyle = tokens::kBodySmall});
  error_->hide();
  column->addWidget(error_);
  // Connected only after the field has its initial name and error_ exists, because setError()
  // writes to that label. From here on, editing the name clears the previous error.
  connect(field_, &QLineEdit::textChanged, this, [this] { setError({}); });

  auto* cancel = cancelButton([ctx] { ctx.dismiss(); });
  confirm_ = new MBtn("Rename", MBtnVariant::pri, [this] { submit(); });
  confirm_->setObjectName("m_btn_rename");
  column->addWidget(buttonRow({cancel, confirm_}));
  UiScale::bind(this, {.layoutMargins = QMarginsF(), .layoutSpacing = 8});
  field_->setFocus();
}

// The cross and the Cancel button both dismiss without a value; only a finished rename closes with
// true.
QWidget* RenameModal::build(ProjectRef project, std::shared_ptr<SaveStorage> store,
                            ModalContext<bool> ctx) {
  auto* body = new RenameModal(std::move(project), std::move(store), ctx);
  auto* card = new KModal("Rename project", body, nullptr, [ctx] { ctx.dismiss(); });
  card->setObjectName("rename_modal");
  return card;
}

// Asks isHidden() rather than isVisible(), which would also be false while the modal itself is not
// on screen.
QString RenameModal::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void RenameModal::setError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

// Disabling the button is not enough, because the field's callback also leads to submit(); the
// flag stops that path.
void RenameModal::setBusy(bool busy) {
  busy_ = busy;
  confirm_->setEnabled(!busy);
}

// The name is trimmed first, so "  Pump " counts as "Pump". An unchanged name just dismisses the
// modal without touching storage. That comparison is case-sensitive, so going from "pump" to
// "Pump" is carried out as a rename.
void RenameModal::submit() {
  if (busy_) return;
  const QString newName = field_->text().trimmed();
  if (newName.isEmpty()) {
    setError("Project name is required.");
    return;
  }
  if (newName == project_.name) {
    ctx_.dismiss();
    return;
  }
  setBusy(true);
  fireAndForget(runRename(QPointer<RenameModal>(this), newName));
}

// The clash check reads every stored name, not only the newest the list shows.
QCoro::Task<void> RenameModal::runRename(QPointer<RenameModal> self, QString newName) {
  // Copied before the first wait: the modal may be destroyed while storage works, and the steps
  // below must not read these through it.
  const ProjectRef project = self->project_;
  const QString current = project.name;
  const std::shared_ptr<SaveStorage> store = self->store_;
  const ModalContext<bool> ctx = self->ctx_;
  try {
    auto listing = store->listAll();
    const QList<ProjectMeta> rows = co_await std::move(listing);
    // Nothing has been changed yet, so if the modal was closed during the listing the rename is
    // simply dropped.
    if (!self || !ctx.isOpen()) co_return;
    // The other projects bearing the name (this one may bear it in another case).
    QList<ProjectMeta> others = rowsNamedCaseInsensitive(newName, rows);
    // A project with an id is recognised by it; one without is recognised by its exact current
    // name. Renaming "pump" to "Pump" matches the project itself, which is taken out here, so no
    // overwrite question follows.
    others.removeIf([&](const ProjectMeta& row) {
      return project.projectId ? row.projectId == project.projectId : row.name == current;
    });
    if (others.isEmpty()) {
      auto renaming = store->rename(project, newName);
      co_await std::move(renaming);
      ctx.close(true);
      co_return;
    }
    // Overwriting one of several would pick one the user cannot tell apart.
    if (others.size() > 1) {
      self->setError(severalNamedMessage(newName));
      self->setBusy(false);
      co_return;
    }
    const ProjectMeta other = others.first();
    auto asking = confirmAbout(self,
                               {.title = "Overwrite existing project?",
                                .confirmLabel = "Overwrite",
                                .message = "A project named \"" + other.name + "\" already exists.",
                                .closeCross = false},
                               {store, project, MovedAct::rename});
    const std::optional<bool> overwrite = co_await std::move(asking);
    // An empty answer and a plain no both differ from true. If the modal is still there, it
    // becomes usable again for another name.
    if (!self || !ctx.isOpen() || overwrite != true) {
      if (self) self->setBusy(false);
      co_return;
    }
    // The other project is removed first so that its name is free. The rename then takes the
    // stored spelling, not the typed one: with "PUMP" stored and "pump" typed, the project ends up
    // as "PUMP".
    auto removing = store->remove(ProjectRef::of(other));
    co_await std::move(removing);
    auto renaming = store->rename(project, other.name);
    co_await std::move(renaming);
    ctx.close(true);
    co_return;
  } catch (...) {
    if (self && ctx.isOpen()) {
      const std::exception_ptr error = std::current_exception();
      // A refusal that movedRefusal() recognises brings its own wording; other failures get the
      // general text with the exception's description.
      self->setError(movedRefusal(error).value_or("Could not rename: " + describeException(error)));
    }
  }
  // Reached only after a failure, since the other paths return earlier; it lets the user try
  // again.
  if (self) self->setBusy(false);
}

// ---- DeleteConfirmDialog ----

QString DeleteConfirmDialog::title() const { return "Delete '" + name + "'?"; }

// Pending offline changes take precedence: the text about where the project is deleted from, which
// depends on accountServer, appears only when there are none.
QString DeleteConfirmDialog::message() const {
  return pendingChanges
             ? "You have unsaved offline changes to this project that haven't been reviewed yet. "
               "Deleting will lose those changes too. This cannot be undone."
             : QString("This project will be permanently deleted from ") +
                   (accountServer ? "all your devices" : "this computer") +
                   ". This cannot be undone.";
}

// The buttons run Cancel, then Review if there are pending changes, then Delete. Each only closes
// the dialog with its choice; nothing is deleted here.
QWidget* DeleteConfirmDialog::build(ModalContext<DeleteChoice> ctx) const {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->addWidget(messageLabel("delete_message", message(), tokens::kInkSecondary, body));
  std::vector<QWidget*> buttons;
  auto* cancel = cancelButton([ctx] { ctx.close(DeleteChoice::cancel); });
  buttons.push_back(cancel);
  if (pendingChanges) {
    auto* review = new MBtn("Review offline changes", MBtnVariant::pri,
                            [ctx] { ctx.close(DeleteChoice::review); });
    review->setObjectName("m_btn_review");
    buttons.push_back(review);
  }
  auto* remove = new MBtn(pendingChanges ? "Delete anyway" : "Delete", MBtnVariant::dng,
                          [ctx] { ctx.close(DeleteChoice::remove); });
  remove->setObjectName("m_btn_delete");
  buttons.push_back(remove);
  column->addWidget(buttonRow(buttons));
  UiScale::bind(body, {.layoutMargins = QMarginsF(), .layoutSpacing = 16});
  // An alert: answered by its buttons or dismissed by a tap outside it, so no close cross.
  auto* card = new KModal(title(), body, nullptr, {});
  card->setObjectName("delete_confirm_dialog");
  return card;
}

// ---- operations ----

QCoro::Task<bool> showRenameDialog(QWidget* context, std::shared_ptr<SaveStorage> store,
                                   ProjectRef project) {
  auto showing = showProjectQuestion<bool>(
      context, {store, project, MovedAct::rename},
      [store, project](ModalContext<bool> ctx) { return RenameModal::build(project, store, ctx); });
  const std::optional<bool> answer = co_await std::move(showing);
  // The answer is optional, and an empty one does not equal true, so a dismissed dialog reports
  // that nothing was renamed.
  co_return answer == true;
}

QCoro::Task<void> duplicateProject(std::shared_ptr<SaveStorage> store, ProjectRef project) {
  auto duplicating = store->duplicate(project);
  co_await std::move(duplicating);
  // Raised only after the copy has succeeded. If storage throws, the exception goes to the
  // awaiting caller and the revision stays as it was.
  auto& revision = projectListRevision();
  revision.setValue(revision.value() + 1);
}

QCoro::Task<bool> hasPendingChanges(std::shared_ptr<SaveStorage> store, ProjectMeta row) {
  // Backups are looked up by project id, so a row without one, or a missing store, answers no
  // without asking storage.
  if (!row.projectId || !store) co_return false;
  auto asking = store->hasBackupFor(*row.projectId);
  co_return co_await std::move(asking);
}

QCoro::Task<DeleteChoice> askDelete(QWidget* context, QString name, bool pendingChanges,
                                    bool accountServer, ProjectQuestion about) {
  const DeleteConfirmDialog dialog{name, pendingChanges, accountServer};
  auto showing = showProjectQuestion<DeleteChoice>(
      context, std::move(about),
      [dialog](ModalContext<DeleteChoice> ctx) { return dialog.build(ctx); });
  const std::optional<DeleteChoice> choice = co_await std::move(showing);
  co_return choice.value_or(DeleteChoice::cancel);
}

// Asks about a project that the account still holds although its file is gone from this computer.
// True means an explicit confirmation; the removal itself is left to the caller.
QCoro::Task<bool> askRemoveFromAccount(QWidget* context, QString name, ProjectQuestion about) {
  auto asking = confirmAbout(
      context,
      {.title = "Remove '" + name + "' from your account?",
       .confirmLabel = "Remove from account",
       .message = "This project's file is no longer on this computer, but your account still "
                  "holds the project and would bring it back. Remove it from your account and "
                  "all your devices too? This cannot be undone.",
       .closeCross = false},
      std::move(about));
  const std::optional<bool> answer = co_await std::move(asking);
  co_return answer == true;
}

}  // namespace korvane
