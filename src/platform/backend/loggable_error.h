// What a log line may tell of a failure. A server's message can quote what the user typed (an
// address), so a failure of the backend is told by its kind, HTTP status and error code alone,
// "AuthError: status 422, code email_address_invalid"; any other failure by its own text.
#pragma once

#include <QString>
#include <exception>

namespace korvane {

QString loggableError(const std::exception& error);
QString loggableError(const std::exception_ptr& error);

}  // namespace korvane
