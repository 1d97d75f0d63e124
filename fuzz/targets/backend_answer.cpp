// The REST client's reading of the backend's answers. The first byte picks what the request
// expects (rows, at most one row, exactly one row, a procedure's value, nothing) and whether the
// answer is an error body; the rest is the body. An answer decodes to the expected shape or
// fails with FormatError or RestError; an error body always gives a RestError with a message.
#include <cstdint>

#include "engine/errors.h"
#include "fuzz_support.h"
#include "platform/backend/backend_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using Expect = RestRequest::Expect;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const QByteArray body = fuzz::bytes(data + 1, size - 1);

  if (mode & 0x80) {
    const int status = 400 + (mode & 0x7f);
    const RestError error = restErrorFrom(status, body, (mode & 1) ? QString() : "Bad Request");
    FUZZ_CHECK(error.status() == status);
    FUZZ_CHECK(!error.message().isEmpty());
    return 0;
  }
  const Expect expect = static_cast<Expect>(mode % 5);
  BackendJson value;
  try {
    value = shapeRestAnswer(body, expect);
  } catch (const FormatError&) {
    return 0;
  } catch (const RestError& error) {
    FUZZ_CHECK(expect == Expect::AtMostOne && error.code() == "PGRST116");
    return 0;
  }
  switch (expect) {
    case Expect::Rows:
      FUZZ_CHECK(value.is_array());
      break;
    case Expect::AtMostOne:
      FUZZ_CHECK(value.is_null() || value.is_object());
      break;
    case Expect::ExactlyOne:
      FUZZ_CHECK(value.is_object());
      break;
    case Expect::Nothing:
      FUZZ_CHECK(value.is_null());
      break;
    case Expect::Value:
      break;
  }
  return 0;
}
