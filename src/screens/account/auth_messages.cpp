/*
 * Translates failures into the words the account pages show. Refusals of the service are matched
 * by parts of their message, while reset and resend failures arrive as exception pointers and are
 * rethrown locally to sort them by type. A null pointer stands for success throughout.
 */
#include "screens/account/auth_messages.h"

#include <QStringList>
#include <array>

#include "platform/backend/backend_errors.h"
#include "screens/account/account_text.h"
#include "services/auth_service.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr char kInvalidCredentials[] = "Invalid email or password.";
constexpr char kAlreadyRegistered[] =
    "This email is already registered. Sign in below or reset your password.";
constexpr char kPasswordTooShort[] = "Password must be at least 8 characters.";

// A row matches when the message contains at least one part of anyOf and also alsoNeeded, unless
// that is empty.
struct ErrorRow {
  QStringList anyOf;   // one of these
  QString alsoNeeded;  // and this too, when given
  const char* message;
};

// The first matching row wins, and the parts must be in lower case because they are compared with
// a lowered message. "Password should be at least 6 characters" meets the fifth row and so yields
// the text that names 8.
const std::array<ErrorRow, 7>& errorTable() {
  static const std::array<ErrorRow, 7> table = {{
      {{"invalid login"}, {}, kInvalidCredentials},
      {{"invalid credentials"}, {}, kInvalidCredentials},
      {{"email not confirmed"}, {}, "Please verify your email first. Check your inbox."},
      {{"already registered", "already been registered", "email_exists", "email address is already",
        "email address already"},
       {},
       kAlreadyRegistered},
      {{"password should", "password must"}, {}, kPasswordTooShort},
      {{"password"}, "less than", kPasswordTooShort},
      {{"unable to validate", "invalid email"}, {}, "Enter a valid email address."},
  }};
  return table;
}

}  // namespace

// The service's own wording is never shown: a message that no row matches gets the general text.
QString authErrorMessage(const QString& message) {
  const QString lower = message.toLower();
  for (const ErrorRow& row : errorTable()) {
    const bool any = std::any_of(row.anyOf.begin(), row.anyOf.end(),
                                 [&lower](const QString& part) { return lower.contains(part); });
    if (any && (row.alsoNeeded.isEmpty() || lower.contains(row.alsoNeeded))) return row.message;
  }
  return QStringLiteral("Something went wrong. Please try again.");
}

bool saysEmailNotConfirmed(const QString& message) {
  return message.toLower().contains("email not confirmed");
}

ResetFailure classifyResetFailure(std::exception_ptr error) {
  if (!error) return ResetFailure::none;
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& e) {
    // The rate limit is tested before the type, so a retryable error with status 429 counts as
    // rateLimited and not as transport.
    if (e.status() == 429 || e.code() == "over_email_send_rate_limit" ||
        e.message().toLower().contains("rate limit")) {
      return ResetFailure::rateLimited;
    }
    if (dynamic_cast<const AuthRetryableFetchError*>(&e)) return ResetFailure::transport;
    return ResetFailure::none;
  } catch (...) {
    // Anything that is not an AuthError is taken as a request without an answer.
    return ResetFailure::transport;
  }
}

ResendToast resendToast(std::exception_ptr failure) {
  if (!failure) return {"Verification email sent.", KToastType::success};
  try {
    std::rethrow_exception(failure);
  } catch (const ResendCooldownException& e) {
    // With 42 seconds left and no limit from the server this reads "Please wait 42s before
    // resending."
    return {e.serverRateLimited()
                ? QString("Email already sent — check your inbox (including spam).")
                : QString("Please wait %1s before resending.").arg(e.secondsRemaining()),
            KToastType::info};
  } catch (...) {
    return {"Failed to resend. Try again.", KToastType::error};
  }
}

// A failed resend does not throw out of this task but becomes its toast. The address is held by
// value for the time of the wait; the service is a plain pointer and must outlive the task.
QCoro::Task<ResendToast> resendVerificationAndSay(AuthService* auth, QString email) {
  std::exception_ptr failure;
  try {
    auto resending = auth->resendVerificationEmail(email);
    co_await std::move(resending);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return resendToast(failure);
}

// No toast means either success or a refusal that counts as sent; the caller cannot tell which.
std::optional<QString> resetFailureToast(std::exception_ptr failure) {
  switch (classifyResetFailure(failure)) {
    case ResetFailure::transport:
      return QString(kResetNetworkMessage);
    case ResetFailure::rateLimited:
      return QString(kResetRateLimitMessage);
    case ResetFailure::none:
      break;
  }
  return std::nullopt;
}

// Zero and negative values give the plain label, 30 gives "Resend in 30s".
QString resendLabel(int cooldownSecs) {
  return cooldownSecs > 0 ? QString("Resend in %1s").arg(cooldownSecs)
                          : QString("Resend verification email");
}

QLabel* noAccountServerNote(QWidget* parent) {
  QLabel* note =
      accountText("no_account_server", tokens::kFamilyShell, 13, 400, tokens::kErrorRed, parent);
  note->setAlignment(Qt::AlignCenter);
  note->setText(kNoAccountServerMessage);
  return note;
}

}  // namespace korvane
