/*
 * Submits support requests through a real backend client to a loopback server and checks both the
 * HTTP request and the rows that arrive. The JSON of a request is tested alone first, since the
 * insert sends exactly that text as its body. The remaining tests cover the limits of the table,
 * which accepts inserts but no reads, and the errors a caller sees when the backend refuses a row
 * or cannot be reached.
 */
#include "services/support_request.h"

#include <gtest/gtest.h>

#include "platform/backend/backend_client.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeJson;
using testing::LoopbackBackend;
using testing::runSync;

SupportRequest aRequest(std::optional<QString> userId = std::nullopt) {
  return {"bug",     "Ada",   "ada@example.org", "The lamp stays dark",
          "windows", "1.4.0", std::move(userId)};
}

class SupportRequestTest : public ::testing::Test {
 protected:
  // Needs at least one recorded request, as constLast must not be called on an empty list.
  const testing::RecordedRequest& lastRequest() { return backend.fake.requests().constLast(); }
  FakeJson storedRows() { return backend.fake.rows("support_requests"); }

  LoopbackBackend backend;
};

TEST(SupportRequestJsonTest, HasTheSevenKeysInOrderWithANullUser) {
  // Comparing the dumped text checks the key order too, and that a missing user is sent as null
  // instead of being left out.
  EXPECT_EQ(aRequest().toJson().dump(),
            R"({"topic":"bug","name":"Ada","email":"ada@example.org",)"
            R"("message":"The lamp stays dark","platform":"windows","app_version":"1.4.0",)"
            R"("user_id":null})");
  EXPECT_EQ(aRequest("user-1").toJson()["user_id"], "user-1");
}

TEST_F(SupportRequestTest, SubmittingInsertsOneRowWithoutReadingItBack) {
  runSync(submitSupportRequest(*backend.client, aRequest()));

  EXPECT_EQ(lastRequest().method, "POST");
  EXPECT_EQ(lastRequest().path, "/rest/v1/support_requests");
  // This header tells the server not to send the new row back, which the table's rights would not
  // allow.
  EXPECT_EQ(lastRequest().header("prefer"), "return=minimal");
  EXPECT_EQ(lastRequest().body, QByteArray::fromStdString(aRequest().toJson().dump()));
  ASSERT_EQ(storedRows().size(), 1u);
  EXPECT_TRUE(storedRows()[0]["user_id"].is_null());
}

TEST_F(SupportRequestTest, ASignedInUserIsSentAndTwoSubmissionsAreTwoRows) {
  const BackendSession session = backend.signIn("user-1");
  runSync(submitSupportRequest(*backend.client, aRequest(session.userId)));
  runSync(submitSupportRequest(*backend.client, aRequest(session.userId)));

  // Equal content is not merged: two identical submissions remain two rows.
  ASSERT_EQ(storedRows().size(), 2u);
  EXPECT_EQ(storedRows()[0]["user_id"], "user-1");
  EXPECT_EQ(storedRows()[1]["message"], storedRows()[0]["message"]);
}

// The table gives no read right, so asking for the row back would fail the submission.
TEST_F(SupportRequestTest, TheTableIsInsertOnly) {
  EXPECT_THROW(runSync(backend.client->from("support_requests").select()), RestError);
  EXPECT_THROW(
      runSync(
          backend.client->from("support_requests").upsertSingle(aRequest().toJson(), "id", "*")),
      RestError);
  // The upsert asks for all columns in return, and its refusal must leave no row behind.
  EXPECT_TRUE(storedRows().empty());
}

TEST_F(SupportRequestTest, ARefusedRowIsTheBackendsRestError) {
  backend.fake.failNext(400, R"({"code":"23514","message":"new row violates check constraint"})");
  try {
    runSync(submitSupportRequest(*backend.client, aRequest()));
    // Reached only when nothing was thrown. The try block replaces EXPECT_THROW because the code
    // and message of the error are checked as well.
    ADD_FAILURE() << "a refused row was taken for sent";
  } catch (const RestError& e) {
    EXPECT_EQ(e.code(), "23514");
    EXPECT_EQ(e.message(), "new row violates check constraint");
  }
}

TEST_F(SupportRequestTest, AFailedSubmissionKeepsNothingForLater) {
  backend.fake.dropNext();
  EXPECT_THROW(runSync(submitSupportRequest(*backend.client, aRequest())), NetworkError);

  SupportRequest later = aRequest();
  later.message = "Second try";
  runSync(submitSupportRequest(*backend.client, later));
  // One row, not two: the dropped request was neither stored nor sent again along with the second.
  ASSERT_EQ(storedRows().size(), 1u);
  EXPECT_EQ(storedRows()[0]["message"], "Second try");

  // A stopped server gives the same error type as the single dropped request above.
  backend.fake.stop();
  EXPECT_THROW(runSync(submitSupportRequest(*backend.client, aRequest())), NetworkError);
}

}  // namespace
}  // namespace korvane
