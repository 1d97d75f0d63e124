// The authentication client's reading of the service's answers. The first byte picks the
// answer: a token answer, a user, an error body or the session kept in the keyring; the rest is
// the body. Each reads or fails with FormatError; what reads survives its own encoding.
#include <cstdint>

#include "engine/errors.h"
#include "fuzz_support.h"
#include "platform/backend/auth_client.h"

namespace korvane {
namespace {

constexpr std::int64_t kNowMs = 1'700'000'000'000;

bool sameUser(const AuthUser& a, const AuthUser& b) {
  return a.id == b.id && a.email == b.email && a.newEmail == b.newEmail &&
         a.emailConfirmedAt == b.emailConfirmedAt && a.isAnonymous == b.isAnonymous;
}

// What the keyring keeps reads back as the same session, when it fits at all.
void checkPersisted(const AuthSession& session) {
  const QString form = persistedForm(session);
  if (form.isEmpty()) return;
  const auto again = sessionFromPersisted(form);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->accessToken == session.accessToken);
  FUZZ_CHECK(again->refreshToken == session.refreshToken);
  FUZZ_CHECK(again->expiresAtMs == session.expiresAtMs);
  FUZZ_CHECK(sameUser(again->user, session.user));
}

void tokenAnswer(const QByteArray& body) {
  AuthSession session;
  try {
    session = sessionFromAnswer(parseAuthAnswer(body), kNowMs);
  } catch (const FormatError&) {
    return;
  }
  FUZZ_CHECK(!session.accessToken.isEmpty() && !session.refreshToken.isEmpty());
  FUZZ_CHECK(!session.user.id.isEmpty());
  checkPersisted(session);
}

void userAnswer(const QByteArray& body) {
  AuthJson json;
  try {
    json = parseAuthAnswer(body);
  } catch (const FormatError&) {
    return;
  }
  const auto user = AuthUser::fromJson(json);
  if (!user) return;
  const auto again = AuthUser::fromJson(user->toJson());
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(sameUser(*again, *user));
  FUZZ_CHECK(again->identities.size() == user->identities.size());
  FUZZ_CHECK(again->userMetadata == user->userMetadata);
}

void errorAnswer(const QByteArray& body, int status) {
  const AuthError error = authErrorFrom(status, body, QString());
  FUZZ_CHECK(error.status() == status);
  FUZZ_CHECK(!error.message().isEmpty());
}

void keptSession(const QByteArray& body) {
  const auto session = sessionFromPersisted(QString::fromUtf8(body));
  if (session) checkPersisted(*session);
}

}  // namespace
}  // namespace korvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  if (size == 0) return 0;
  const QByteArray body = fuzz::bytes(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      tokenAnswer(body);
      break;
    case 1:
      userAnswer(body);
      break;
    case 2:
      errorAnswer(body, 400 + data[0] / 4);
      break;
    default:
      keptSession(body);
      break;
  }
  return 0;
}
