// Saving the open circuit: the Save and Save As dialogs (one view with a flag), the toolbar's
// Save that saves a named circuit at once, and the entry points the toolbar and the page's save
// hook call.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

#include "workspace/dialogs/modal_kit.h"

namespace korvane {

class AuthService;
class SimController;

// What the dialog is made from.
struct SaveModal {
  QString initialName;
  QPointer<SimController> controller;  // the page's; it writes the project
  bool saveAs = false;                 // true: a free name gets a new project id
  AuthService* auth = nullptr;         // the account service; none: AuthService::instance()
};

// The dialog's state and the body it shows: the name field (its text controller), the message
// under it and the saving flag. build() puts it into its frame.
class SaveModalState : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kNameRequired[] = "Project name is required.";
  static constexpr char kConnecting[] = "Connecting… you'll be able to save in a moment.";

  // The whole dialog, titled "Save Project", for showKModal.
  static QWidget* build(SaveModal modal, ModalContext<bool> ctx);

  QLineEdit& nameCtrl() const { return *nameCtrl_; }
  const std::optional<QString>& message() const { return message_; }
  bool saving() const { return saving_; }

  // The save steps: check the name and the session, ask before replacing a project of that
  // name, write, close with true. Stops touching the dialog once it has gone.
  static QCoro::Task<void> onSave(QPointer<SaveModalState> self);

 private:
  SaveModalState(SaveModal modal, ModalContext<bool> ctx);
  // The dialog is still on screen.
  static bool alive(const QPointer<SaveModalState>& self);
  void submit();
  void setMessage(std::optional<QString> message);
  void clearError();
  void setSaving(bool saving);

  SaveModal modal_;
  ModalContext<bool> ctx_;
  MInp* nameCtrl_ = nullptr;
  QLabel* messageLine_ = nullptr;
  MBtn* saveButton_ = nullptr;
  QWidget* footer_ = nullptr;  // handed to the frame
  std::optional<QString> message_;
  bool saving_ = false;
};

// Shows the dialog over the window of `context`: true after a save, none when left.
QCoro::Task<std::optional<bool>> presentSaveModal(QWidget* context, SaveModal modal);

// The Save dialog with the circuit's present name (empty without one); completes once closed.
QCoro::Task<void> showSaveDialog(QWidget* context, SimController& controller,
                                 AuthService* auth = nullptr);
// The Save As dialog, starting empty; completes once closed.
QCoro::Task<void> showSaveAsDialog(QWidget* context, SimController& controller,
                                   AuthService* auth = nullptr);

// The toolbar's Save: the Save dialog for an unnamed circuit, else a save under its name, whose
// failure `widget` reports in an alert while it is on screen.
QCoro::Task<void> handleSave(QWidget* widget, SimController& controller,
                             AuthService* auth = nullptr);

}  // namespace korvane
