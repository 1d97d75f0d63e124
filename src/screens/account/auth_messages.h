// The account pages' words for what went wrong: the form message for a refusal of the
// authentication service, the text shown when this build has no account server, and how a
// failed reset request is told apart from a refusal.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

#include "ui/overlay/k_toast.h"

class QLabel;
class QWidget;

namespace korvane {

class AuthService;

inline constexpr char kNoAccountServerMessage[] =
    "This copy of Korvane has no account server: your projects are saved on this computer.";
// The note that stands above a form that cannot reach any server, in the account pages' form
// message style (red, 13, centred).
QLabel* noAccountServerNote(QWidget* parent);

inline constexpr char kFormNetworkMessage[] = "Network error. Check your connection.";
inline constexpr char kResetNetworkMessage[] =
    "Network error — check your connection and try again.";
inline constexpr char kResetRateLimitMessage[] =
    "Too many requests — please wait a minute and try again.";

// The form message for an authentication error's message (matched in any letter case).
QString authErrorMessage(const QString& message);
// Whether the refusal says the address has not been confirmed yet.
bool saysEmailNotConfirmed(const QString& message);

// Why a reset request may not have reached anybody: the request never got an answer, or the
// server's rate limit stopped it. Any other refusal counts as sent, so the answer never tells
// whether an address is registered.
enum class ResetFailure { none, transport, rateLimited };
ResetFailure classifyResetFailure(std::exception_ptr error);

// The toast that ends a resend of the verification e-mail (`failure` null when it was sent).
struct ResendToast {
  QString message;
  KToastType kind;
};
ResendToast resendToast(std::exception_ptr failure);
// Asks for the verification e-mail again and answers the toast that tells how it went.
QCoro::Task<ResendToast> resendVerificationAndSay(AuthService* auth, QString email);
// The error toast for a reset request that may not have reached anybody; none when it counts
// as sent.
std::optional<QString> resetFailureToast(std::exception_ptr failure);
// The resend button's label outside its busy time, and during the cooldown.
QString resendLabel(int cooldownSecs);

}  // namespace korvane
