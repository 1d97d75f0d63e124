// A sign-in link as the authentication client takes it: its "code", or an AuthError with
// status 0 when the link carries an error or no code, in the query or the fragment.
#include <QUrl>
#include <cstdint>

#include "core/log.h"
#include "fuzz_support.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  korvane::LogCapture quiet;
  const QUrl link(QString::fromUtf8(fuzz::bytes(data, size)));
  try {
    const QString code = signInLinkCode(link);
    FUZZ_CHECK(!code.isEmpty());
  } catch (const AuthError& error) {
    FUZZ_CHECK(error.status() == 0);
    FUZZ_CHECK(!error.message().isEmpty());
  }
  return 0;
}
