/*
 * Turns a failure into the text of a log line, choosing by its dynamic type. A BackendError gives
 * its kind plus, for the REST and auth kinds, status and code; its message is never read. Any
 * other standard exception gives its what(), and an exception_ptr is rethrown to reach the same
 * path.
 */
#include "platform/backend/loggable_error.h"

#include <QStringList>

#include "platform/backend/backend_errors.h"

namespace korvane {

namespace {

// Most derived first: the first kind that matches names the failure.
QString backendErrorKind(const BackendError& error) {
  if (dynamic_cast<const RestError*>(&error)) return QStringLiteral("RestError");
  if (dynamic_cast<const AuthSessionMissing*>(&error)) return QStringLiteral("AuthSessionMissing");
  if (dynamic_cast<const AuthRetryableFetchError*>(&error)) {
    return QStringLiteral("AuthRetryableFetchError");
  }
  if (dynamic_cast<const AuthError*>(&error)) return QStringLiteral("AuthError");
  if (dynamic_cast<const NetworkError*>(&error)) return QStringLiteral("NetworkError");
  if (dynamic_cast<const TimeoutError*>(&error)) return QStringLiteral("TimeoutError");
  return QStringLiteral("BackendError");
}

// Status 422 with code "x" gives "status 422, code x"; status 0 with an empty code, the defaults
// of AuthError, gives "no answer".
QString statusAndCode(int status, const QString& code) {
  QStringList parts;
  if (status > 0) parts.append(QStringLiteral("status %1").arg(status));
  if (!code.isEmpty()) parts.append(QStringLiteral("code ") + code);
  return parts.isEmpty() ? QStringLiteral("no answer") : parts.join(QStringLiteral(", "));
}

}  // namespace

QString loggableError(const std::exception& error) {
  const auto* backend = dynamic_cast<const BackendError*>(&error);
  if (!backend) return QString::fromUtf8(error.what());
  QString told = backendErrorKind(*backend) + QStringLiteral(": ");
  if (const auto* rest = dynamic_cast<const RestError*>(backend)) {
    return told + statusAndCode(rest->status(), rest->code());
  }
  if (const auto* auth = dynamic_cast<const AuthError*>(backend)) {
    return told + statusAndCode(auth->status(), auth->code());
  }
  return told + QStringLiteral("no answer");  // network failures and time-outs
}

QString loggableError(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("unknown error");
  try {
    // An exception_ptr shows its type only when rethrown; catching by reference keeps the dynamic
    // type that the casts in the other overload need.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return loggableError(e);
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace korvane
