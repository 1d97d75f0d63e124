/*
 * Saves the open circuit under a name, either through a dialog or at once when it already has one.
 * The entry points at the end fill a SaveModal and present it, and the dialog's field and button
 * both lead through submit() to the onSave() coroutine, which does the work. The saving flag,
 * shared by these steps, lets one save run at a time. Coroutines here hold widgets and the
 * controller through QPointer and test them again after a wait, because either may be destroyed
 * while a task is suspended.
 */
#include "workspace/dialogs/save_dialog.h"

#include <QVBoxLayout>
#include <exception>

#include "core/error_hooks.h"
#include "core/task_helpers.h"
#include "data/storage/save_storage.h"
#include "services/auth_service.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/dialogs/moved_project_question.h"

namespace korvane {
namespace {

constexpr double kFieldGap = 6;
constexpr double kMessagePx = 11;
const QString kSaveFailed = QStringLiteral("Could not save project: ");

QLabel* makeMessageLine(QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName("save_modal_message");
  // The message can contain the name the user typed, so markup in it must show as literal
  // characters.
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  // The mask keeps the low 24 bits and the padding keeps six digits: 0xFF0A1B2C becomes "0a1b2c",
  // where unpadded output would be "a1b2c", not a valid six-digit colour.
  line->setStyleSheet(
      QStringLiteral("color: #%1").arg(tokens::kDangerRed & 0xFFFFFF, 6, 16, QChar('0')));
  UiScale::bind(line, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, kMessagePx, 500}});
  line->hide();
  return line;
}

// Drops the dialog's result for callers that only wait for it to close. The modal is taken by
// value so that it lives in the coroutine's own frame.
QCoro::Task<void> showAndForget(QWidget* context, SaveModal modal) {
  auto shown = presentSaveModal(context, std::move(modal));
  co_await std::move(shown);
}

AuthService* authOr(AuthService* auth) { return auth ? auth : &AuthService::instance(); }

QCoro::Task<void> saveNamed(QPointer<QWidget> widget, QPointer<SimController> controller) {
  std::exception_ptr failure;
  try {
    auto saving = controller->saveProjectSilent();
    co_await std::move(saving);
  } catch (...) {
    // co_await is not allowed inside a catch handler, so the exception is kept here and the alert
    // is shown after the block.
    failure = std::current_exception();
  }
  if (!failure || !widget) co_return;
  auto shown = alert(widget, kSaveFailed + describeException(failure));
  co_await std::move(shown);
}

}  // namespace

SaveModalState::SaveModalState(SaveModal modal, ModalContext<bool> ctx)
    : modal_(std::move(modal)), ctx_(ctx) {
  setObjectName("save_modal_body");
  nameCtrl_ = new MInp(
      QStringLiteral("My circuit"), [this](const QString&) { submit(); }, this);
  nameCtrl_->setText(modal_.initialName);
  messageLine_ = makeMessageLine(this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new MLbl(QStringLiteral("Project name"), this));
  column->addWidget(nameCtrl_);
  column->addWidget(messageLine_);
  column->addWidget(new MHint(QStringLiteral("Name will be used to identify this project."), this));
  UiScale::bind(this, {.layoutMargins = QMarginsF(), .layoutSpacing = kFieldGap});

  auto* cancel = cancelButton([ctx] { ctx.dismiss(); });
  saveButton_ = new MBtn(QStringLiteral("Save"), MBtnVariant::pri);
  saveButton_->setObjectName("m_btn_save");
  footer_ = buttonRow({cancel, saveButton_});
  // Installs the button's tap handler, so it has to run after saveButton_ is created.
  setSaving(false);

  // Any change of the field, a mere move of the caret included, takes a shown message away.
  connect(nameCtrl_, &QLineEdit::textChanged, this, [this] { clearError(); });
  connect(nameCtrl_, &QLineEdit::cursorPositionChanged, this, [this] { clearError(); });
  connect(nameCtrl_, &QLineEdit::selectionChanged, this, [this] { clearError(); });
}

QWidget* SaveModalState::build(SaveModal modal, ModalContext<bool> ctx) {
  auto* state = new SaveModalState(std::move(modal), ctx);
  auto* card =
      new KModal(QStringLiteral("Save Project"), state, state->footer_, [ctx] { ctx.dismiss(); });
  card->setObjectName("save_modal");
  return card;
}

// The widget may still exist after its dialog has closed, so both conditions are tested. onSave()
// calls this after each wait before it touches a member.
bool SaveModalState::alive(const QPointer<SaveModalState>& self) {
  return self && self->ctx_.isOpen();
}

void SaveModalState::submit() {
  // The field's callback stays connected during a save, unlike the button's, so the flag is what
  // stops a second run from there.
  if (!saving_) fireAndForget(onSave(QPointer(this)));
}

void SaveModalState::setMessage(std::optional<QString> message) {
  message_ = std::move(message);
  messageLine_->setText(message_.value_or(QString()));
  messageLine_->setVisible(message_.has_value());
}

void SaveModalState::clearError() {
  if (message_) setMessage(std::nullopt);
}

void SaveModalState::setSaving(bool saving) {
  saving_ = saving;
  // An empty function takes the tap handler off the button while a save runs.
  saveButton_->setOnTap(saving ? std::function<void()>() : [this] { submit(); });
}

QCoro::Task<void> SaveModalState::onSave(QPointer<SaveModalState> self) {
  if (!alive(self) || self->saving_) co_return;
  const QString name = self->nameCtrl_->text().trimmed();
  if (name.isEmpty()) {
    self->setMessage(QString::fromUtf8(kNameRequired));
    co_return;
  }
  AuthService* auth = authOr(self->modal_.auth);
  if (!auth->currentUser()) {
    // The session is started without waiting for it. This attempt ends with a message, the saving
    // flag was never set, and the user can press Save again.
    fireAndForget(auth->ensureAnonymousSession());
    self->setMessage(QString::fromUtf8(kConnecting));
    co_return;
  }
  const QPointer<SimController> controller = self->modal_.controller;
  if (!controller) co_return;
  const bool saveAs = self->modal_.saveAs;
  self->setSaving(true);

  std::exception_ptr failure;
  try {
    // Every project, not only the newest the store lists: a clash with an older one must ask too.
    auto listing = controller->listAllProjects();
    const QList<ProjectMeta> projects = co_await std::move(listing);
    if (!alive(self) || !controller) co_return;

    // No match saves directly, one match asks, several refuse. With only "Blinky" stored, typing "
    // blinky " is trimmed and leads to the question. The open circuit's own row is not left out,
    // so saving under its present name here asks too.
    const QList<ProjectMeta> named = rowsNamedCaseInsensitive(name, projects);
    if (named.isEmpty()) {
      // saveAs matters only in this branch; replacing a listed project takes the same path for
      // both dialogs.
      auto saving = saveAs ? controller->saveProjectAsNew(name) : controller->saveProject(name);
      co_await std::move(saving);
    } else if (named.size() > 1) {
      // Overwriting one of several would pick one the user cannot tell apart.
      self->setMessage(severalNamedMessage(name));
      self->setSaving(false);
      co_return;
    } else {
      // The listed row, as read: once the store moves its project to another id, the question
      // closes with a message, and an answer given through it saves nothing.
      const ProjectRef existing = ProjectRef::of(named.first());
      auto asking = confirmAbout(self->ctx_.widget(),
                                 {.title = QStringLiteral("Overwrite existing project?"),
                                  .confirmLabel = QStringLiteral("Overwrite"),
                                  .message = QStringLiteral("A project named \"") + existing.name +
                                             QStringLiteral("\" already exists."),
                                  .cancelLabel = QStringLiteral("Cancel"),
                                  .primary = false},
                                 {controller->storage(), existing, MovedAct::save});
      const std::optional<bool> answer = co_await std::move(asking);
      if (!alive(self)) co_return;
      // No answer counts the same as Cancel: the dialog stays open with the typed name and Save
      // works again.
      if (answer != true || !controller) {
        self->setSaving(false);
        co_return;
      }
      // The circuit takes over the listed project's id and its name as the store spells it.
      auto saving = controller->saveProjectAsNew(existing.name, existing);
      co_await std::move(saving);
    }
    if (alive(self)) self->ctx_.close(true);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }

  if (!alive(self)) co_return;
  // Tested before the general alert: a refusal because the project moved is shown under the field,
  // while other failures from listing, asking or writing open an alert.
  if (const auto moved = movedRefusal(failure)) {
    // Nothing was saved; the typed name stays for another try.
    self->setMessage(*moved);
    self->setSaving(false);
    co_return;
  }
  auto shown = alert(self->ctx_.widget(), kSaveFailed + describeException(failure));
  co_await std::move(shown);
  // Released only once the alert has closed, so no second save can start behind it.
  if (alive(self)) self->setSaving(false);
}

QCoro::Task<std::optional<bool>> presentSaveModal(QWidget* context, SaveModal modal) {
  auto shown = showKModal<bool>(context, [modal = std::move(modal)](ModalContext<bool> ctx) {
    return SaveModalState::build(modal, ctx);
  });
  co_return co_await std::move(shown);
}

QCoro::Task<void> showSaveDialog(QWidget* context, SimController& controller, AuthService* auth) {
  return showAndForget(context, {.initialName = controller.projectName().value_or(QString()),
                                 .controller = &controller,
                                 .saveAs = false,
                                 .auth = auth});
}

QCoro::Task<void> showSaveAsDialog(QWidget* context, SimController& controller, AuthService* auth) {
  return showAndForget(
      context, {.initialName = QString(), .controller = &controller, .saveAs = true, .auth = auth});
}

// Not a coroutine itself: it picks a task and passes the controller on as a pointer that
// saveNamed() and the modal hold as a QPointer, so no reference is kept across a wait.
QCoro::Task<void> handleSave(QWidget* widget, SimController& controller, AuthService* auth) {
  if (!controller.projectName()) return showSaveDialog(widget, controller, auth);
  return saveNamed(widget, &controller);
}

}  // namespace korvane
