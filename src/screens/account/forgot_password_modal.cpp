/*
 * Builds the reset dialog and runs its one request. The constructor lays out the card; send()
 * checks the typed address, marks the dialog as sending and starts request(), which awaits the
 * service and then either leaves the dialog open under an error toast or closes it with true.
 * sending_ and the button's busy look change together in setSending(). showForgotPasswordModal()
 * wraps all this for callers and completes when the modal does.
 */
#include "screens/account/forgot_password_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "screens/account/auth_messages.h"
#include "screens/account/form_field.h"
#include "screens/account/text_link.h"
#include "services/auth_service.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

namespace {

constexpr double kRadius = 22;
constexpr double kPadding = 24;
constexpr double kSendHeight = 36;
constexpr char kInvalidEmail[] = "Enter a valid email address.";
constexpr char kSentMessage[] = "If an account exists with that email, a reset link has been sent.";

// The mask drops the alpha byte and the padding keeps six digits, so 0xFF00AB12 becomes "#00ab12".
QString hex(QRgb rgb) { return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

}  // namespace

ForgotPasswordModal::ForgotPasswordModal(QString initialEmail, AuthService& auth,
                                         ModalContext<bool> context, QWidget* parent)
    : ShadowCard(kRadius, kPadding, parent), auth_(&auth), context_(std::move(context)) {
  setObjectName("forgot_password_modal");

  auto* title = new QLabel("Reset password", this);
  title->setObjectName("reset_title");
  title->setTextFormat(Qt::PlainText);
  title->setFont(fonts::make(tokens::kFamilyHeading, 18, 600));
  title->setStyleSheet("color: " + hex(tokens::kInk));
  UiScale::bind(title, {.fontPx = 18});

  auto* body = new QLabel("Enter your email and we'll send a reset link.", this);
  body->setObjectName("reset_body");
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setFont(fonts::make(tokens::kFamilyShell, 14));
  body->setStyleSheet("color: " + hex(tokens::kInkSecondary));
  UiScale::bind(body, {.fontPx = 14});

  email_ = new FormField({.label = "Email", .hint = "you@example.com", .email = true}, this);
  email_->setObjectName("reset_email_field");
  email_->setText(initialEmail);

  auto* cancel = new TextLink(
      "Cancel", 14, 600, [this] { context_.dismiss(); }, this);
  cancel->setObjectName("reset_cancel");
  // Its ring is the rounded frame of the button beside it.
  cancel->setButtonFrame(kSendHeight, GradientPrimaryCtaOptions{}.radius);
  ModalRoute::markSafeChoice(cancel);
  auto* cta = new GradientPrimaryCta(
      {.label = "Send reset link", .onPressed = [this] { send(); }, .height = kSendHeight});
  sendButton_ = new BusyCta(cta, "Sending…", this);
  sendButton_->setObjectName("reset_send");

  // Without an account server nothing can be sent: the dialog says so before anything is typed.
  const bool server = auth_->hasBackend();
  sendButton_->setEnabled(server);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addSpacing(4);  // the Cancel's own room makes it 16 from its text
  buttons->addWidget(sendButton_);

  auto* column = new QVBoxLayout(this);
  column->addWidget(title);
  column->addSpacing(8);
  column->addWidget(body);
  column->addSpacing(16);
  if (!server) {
    column->addWidget(noAccountServerNote(this));
    column->addSpacing(16);
  }
  column->addWidget(email_);
  column->addSpacing(20);
  column->addLayout(buttons);
  setCardWidth(kWidth);
}

void ForgotPasswordModal::send() {
  // send() is public and can be reached without the button, so it repeats the button's conditions
  // itself.
  if (sending_ || !auth_->hasBackend()) return;
  const QString email = email_->text().trimmed();
  // An entry of nothing but spaces trims to empty and ends here without a message.
  if (email.isEmpty()) return;
  if (!isValidEmail(email)) {
    email_->setMessage(QString(kInvalidEmail));
    return;
  }
  // Looked up while the dialog surely exists; the QPointer turns null if the host is destroyed
  // during the wait.
  QPointer<OverlayHost> toasts = OverlayHost::of(this);
  // The flag has to be set before the coroutine starts: a QCoro task runs at once up to its first
  // suspension, so a request that finished without suspending would clear the flag first and leave
  // the button busy.
  setSending(true);
  email_->setMessage(std::nullopt);
  fireAndForget(request(this, auth_, email, toasts));
}

// Static and given a QPointer because the dialog can go away while the request runs. The other
// parameters are held in the coroutine frame, so they do not depend on the dialog.
QCoro::Task<void> ForgotPasswordModal::request(QPointer<ForgotPasswordModal> self,
                                               AuthService* auth, QString email,
                                               QPointer<OverlayHost> toasts) {
  std::exception_ptr failure;
  try {
    auto sending = auth->sendPasswordReset(email);
    co_await std::move(sending);
  } catch (...) {
    // Keeping the exception lets both outcomes share the code below; failure stays null when the
    // request went through.
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->setSending(false);
  // A failure for which resetFailureToast() has no message falls through to the same text as a
  // success, and the dialog closes.
  if (const auto error = resetFailureToast(failure)) {
    KToast::showOnMessenger(toasts, *error, KToastType::error);
    co_return;
  }
  KToast::showOnMessenger(toasts, kSentMessage, KToastType::info, kSentToastDuration);
  self->context_.close(true);
}

void ForgotPasswordModal::setSending(bool sending) {
  sending_ = sending;
  sendButton_->setBusy(sending);
}

QCoro::Task<void> showForgotPasswordModal(QWidget* context, AuthService& auth,
                                          QString initialEmail) {
  AuthService* service = &auth;
  // The view is built before the first suspension, so the builder may refer to the parameters.
  auto shown = showKModal<bool>(context, [service, &initialEmail](ModalContext<bool> ctx) {
    return static_cast<QWidget*>(new ForgotPasswordModal(initialEmail, *service, ctx));
  });
  // The modal's result is dropped, so a caller cannot tell Cancel from a request that was sent.
  co_await std::move(shown);
}

}  // namespace korvane
