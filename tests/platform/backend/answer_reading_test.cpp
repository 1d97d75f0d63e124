// Faults the fuzz targets found in the reading of the backend's answers, each with the input
// kept in fuzz/corpus.
#include <gtest/gtest.h>

#include <climits>

#include "engine/errors.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"

namespace korvane {
namespace {

using Expect = RestRequest::Expect;

TEST(RestAnswerTest, AOneRowAnswerWhoseRowIsNotAnObjectIsAFormatError) {
  for (const Expect expect : {Expect::AtMostOne, Expect::ExactlyOne}) {
    for (const char* body : {"[5]", "[\"a\"]", "[null]", "[[]]"}) {
      SCOPED_TRACE(body);
      EXPECT_THROW(shapeRestAnswer(body, expect), FormatError);
    }
    EXPECT_EQ(shapeRestAnswer(R"([{"id":1}])", expect), BackendJson({{"id", 1}}));
  }
  EXPECT_TRUE(shapeRestAnswer("[]", Expect::AtMostOne).is_null());
}

TEST(AuthAnswerTest, ExpiryNumbersBeyond64BitsNeitherOverflowNorFail) {
  constexpr std::int64_t now = 1'700'000'000'000;
  const AuthJson user = {{"id", "u1"}};
  struct Case {
    AuthJson expiresIn;
    AuthJson expiresAt;
    std::int64_t expected;
  };
  const Case cases[] = {
      {3600, nullptr, now + 3'600'000},
      {3601e190, 1700000000, 1'700'000'000'000},  // not a whole number of 64 bits: read as 0
      {INT64_MAX, nullptr, INT64_MAX},            // held at the end of the range
      {0, INT64_MAX, INT64_MAX},
      {0, INT64_MIN, INT64_MIN},
      {0, 18446744073709551615ULL, 0},
      {-1e300, 5, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expiresIn.dump() + " " + c.expiresAt.dump());
    const AuthJson answer = {{"access_token", "a"},
                             {"refresh_token", "r"},
                             {"expires_in", c.expiresIn},
                             {"expires_at", c.expiresAt},
                             {"user", user}};
    EXPECT_EQ(sessionFromAnswer(answer, now).expiresAtMs, c.expected);
  }
  const auto kept = sessionFromPersisted(
      QString::fromUtf8(R"({"access_token":"a","refresh_token":"r","expires_in":3601e190,)"
                        R"("expires_at_ms":1e300,"user":{"id":"u1"}})"));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->expiresInSecs, 0);
  EXPECT_EQ(kept->expiresAtMs, 0);
}

// Bodies nested far deeper than any answer would overflow the stack when written back out
// or copied; they read as answers that are not JSON.
TEST(RestAnswerTest, DeeplyNestedBodiesAreRefusedNotRecursedInto) {
  const int depth = 200'000;
  const QByteArray array = QByteArray(depth, '[') + QByteArray(depth, ']');
  const QByteArray error = R"({"message":)" + array + R"(,"code":)" + array + "}";
  const RestError rest = restErrorFrom(500, error, QStringLiteral("Internal Server Error"));
  EXPECT_EQ(rest.message(), QStringLiteral("Internal Server Error"));
  EXPECT_THROW(shapeRestAnswer(array, Expect::Rows), FormatError);
  EXPECT_THROW(parseAuthAnswer(error), FormatError);
  EXPECT_EQ(authErrorFrom(400, error, QStringLiteral("Bad Request")).message(),
            QStringLiteral("Bad Request"));
}

}  // namespace
}  // namespace korvane
