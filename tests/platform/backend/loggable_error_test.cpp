#include "platform/backend/loggable_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"

namespace korvane {
namespace {

// A server's error text quotes what the user typed; a log line tells the failure without it.
TEST(LoggableErrorTest, ABackendFailureIsToldByKindStatusAndCodeOnly) {
  const QByteArray quoting =
      R"({"code":"23505","error_code":"email_exists","msg":"ada.l@example.org is taken",)"
      R"("message":"ada.l@example.org is taken","details":"ada.l@example.org"})";
  const struct {
    const char* label;
    std::exception_ptr error;
    QString told;
  } cases[] = {
      {"rest answer", std::make_exception_ptr(restErrorFrom(409, quoting, "Conflict")),
       "RestError: status 409, code 23505"},
      {"auth answer", std::make_exception_ptr(authErrorFrom(422, quoting, "Unprocessable")),
       "AuthError: status 422, code email_exists"},
      {"auth answer without a code",
       std::make_exception_ptr(authErrorFrom(400, R"({"msg":"ada@example.org?"})", "")),
       "AuthError: status 400"},
      {"no answer", std::make_exception_ptr(AuthRetryableFetchError("ada@example.org")),
       "AuthRetryableFetchError: no answer"},
      {"own code, no status",
       std::make_exception_ptr(AuthError("link of ada@example.org", 0, "code_verifier_missing")),
       "AuthError: code code_verifier_missing"},
      {"no session", std::make_exception_ptr(AuthSessionMissing()),
       "AuthSessionMissing: status 400"},
      {"network", std::make_exception_ptr(NetworkError("ada@example.org")),
       "NetworkError: no answer"},
      {"time-out", std::make_exception_ptr(TimeoutError("ada@example.org")),
       "TimeoutError: no answer"},
      // this program's own failures keep their text (the log masks addresses in it)
      {"own failure", std::make_exception_ptr(std::runtime_error("Cannot delete the folder")),
       "Cannot delete the folder"},
      {"nothing", std::exception_ptr(), "unknown error"},
      {"not an exception", std::make_exception_ptr(42), "unknown error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(loggableError(c.error), c.told);
  }
}

}  // namespace
}  // namespace korvane
