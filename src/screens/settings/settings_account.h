// The settings page's parts that act on the account: the profile with the display name, the
// change-password dialog that sends a reset link, the sign-out button and the delete-account card
// with its typed confirmation.
#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <functional>

#include "core/notifier.h"
#include "screens/account/shadow_card.h"
#include "screens/settings/settings_screen.h"
#include "ui/overlay/modal.h"

class QLabel;
class QLineEdit;

namespace korvane {

class AppPrefsNotifier;
class AuthService;
class GradientPrimaryCta;
class MBtn;
class OverlayHost;

using Go = std::function<void(const QString&)>;

inline constexpr char kSignInToReset[] = "Sign in to reset your password.";
inline constexpr char kNoPasswordToChange[] =
    "There is no password to change: this copy of Korvane has no account server.";
inline constexpr char kSignOutFailedPrefix[] = "Could not sign out: ";

class ProfileSection : public Section {
 public:
  static constexpr std::chrono::milliseconds kSavedToastDuration{2000};

  ProfileSection(AuthService& auth, AppPrefsNotifier& prefs, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* emailField() const { return email_; }
  // "Save changes": the display name on the account (when there is one and a server), then the
  // stored name.
  QCoro::Task<void> save();

 private:
  void onAuthUpdated();

  AuthService* auth_;
  AppPrefsNotifier* prefs_;
  QLineEdit* name_;
  QLineEdit* email_;
  Subscription authSub_;
};

// Asks for a password-reset link to the current user's address; the toasts show on the page
// after the dialog has closed.
class ChangePasswordModal : public ShadowCard {
 public:
  static constexpr double kWidth = 420;
  static constexpr std::chrono::milliseconds kInfoDuration{3000};
  static constexpr std::chrono::milliseconds kSentDuration{4000};

  ChangePasswordModal(AuthService& auth, ModalContext<bool> context, QWidget* parent = nullptr);
  // "Send reset link".
  void send();

 private:
  static QCoro::Task<void> request(AuthService* auth, QString email,
                                   QPointer<OverlayHost> messenger);

  AuthService* auth_;
  ModalContext<bool> context_;
};

// The toast text for a failed reset request.
QString resetFailureText(std::exception_ptr failure);

// Shows the change-password dialog over the window of `context`.
QCoro::Task<void> showChangePasswordModal(QWidget* context, AuthService& auth);

class SignOutButton : public QWidget {
 public:
  static constexpr int kHoverMs = 150;

  SignOutButton(AuthService& auth, AppPrefsNotifier& prefs, Go go, QWidget* parent = nullptr);
  double hoverTint() const { return tint_; }
  QCoro::Task<void> signOut();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AuthService* auth_;
  AppPrefsNotifier* prefs_;
  Go go_;
  double tint_ = 0;
  QPointer<QVariantAnimation> animation_;
};

// The red filled button of the deletion dialog; while running a small turning white ring and
// "Deleting…".
class DangerButton : public QAbstractButton {
 public:
  static constexpr int kTurnMs = 900;

  explicit DangerButton(const QString& label, QWidget* parent = nullptr);
  void setRunning(bool running);
  bool running() const { return running_; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString idleLabel_;
  bool running_ = false;
  double angle_ = 0;  // of the ring's gap, degrees
  QPointer<QVariantAnimation> spin_;
};

class DeleteAccountModal : public ShadowCard {
 public:
  static constexpr double kWidth = 400;
  static constexpr char kConfirmWord[] = "DELETE";
  using ConfirmAction = std::function<QCoro::Task<void>()>;

  DeleteAccountModal(ConfirmAction confirm, ModalContext<bool> context, QWidget* parent = nullptr);

  QLineEdit* confirmField() const { return field_; }
  // The trimmed text is exactly the confirmation word.
  bool armed() const;
  bool running() const { return running_; }
  QCoro::Task<void> run();

 private:
  void setRunning(bool running);
  void refreshButtons();

  ConfirmAction confirm_;
  ModalContext<bool> context_;
  QLineEdit* field_;
  MBtn* cancel_;
  DangerButton* delete_;
  bool running_ = false;
};

// The red card under the sign-out button; nothing unless the user is signed in and not a guest.
class DeleteAccountButton : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kDeletedToastDuration{3000};

  DeleteAccountButton(AuthService& auth, AppPrefsNotifier& prefs, Go go, QWidget* parent = nullptr);
  void refresh();
  // Shows the deletion dialog; completes when it has closed.
  QCoro::Task<void> openModal();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AuthService* auth_;
  AppPrefsNotifier* prefs_;
  Go go_;
};

}  // namespace korvane
