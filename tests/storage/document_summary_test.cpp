#include "data/storage/document_summary.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvane {
namespace {

TEST(DocumentSummary, KeepsTheRowMembersOfAWholeDocument) {
  const auto s = readDocumentSummary(
      R"({"name":"Shop","projectId":"p-1","schemaVersion":1,"savedAt":"2024-03-05T09:07:02.045Z",)"
      R"("comps":{"1":{"stats":{"components":99},"name":7}},"wires":[{"name":1}],"idc":3,)"
      R"("stats":{"components":12,"wires":4,"more":{"wires":8}}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name, "Shop");
  EXPECT_EQ(s->projectId, "p-1");
  EXPECT_EQ(s->savedAt, "2024-03-05T09:07:02.045Z");
  EXPECT_EQ(s->components, 12) << "nested members of the same name do not count";
  EXPECT_EQ(s->wires, 4);
}

TEST(DocumentSummary, AbsentAndNullMembersFallBack) {
  for (const char* text :
       {R"({"name":"A"})", R"({"name":"A","savedAt":null,"projectId":null,"stats":null})",
        R"({"name":"A","stats":{}})", R"({"name":"A","stats":{"components":null,"wires":null}})"}) {
    const auto s = readDocumentSummary(text);
    ASSERT_TRUE(s) << text;
    EXPECT_EQ(s->savedAt, std::nullopt) << text;
    EXPECT_EQ(s->projectId, std::nullopt) << text;
    EXPECT_EQ(s->components, 0) << text;
    EXPECT_EQ(s->wires, 0) << text;
  }
}

TEST(DocumentSummary, CountsAreCutToIntegers) {
  const auto s = readDocumentSummary(R"({"name":"A","stats":{"components":7.9,"wires":-2.5}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->components, 7);
  EXPECT_EQ(s->wires, -2);
  const auto big = readDocumentSummary(
      R"({"name":"A","stats":{"components":1e300,"wires":18446744073709551615}})");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->components, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(big->wires, std::numeric_limits<std::int64_t>::max());
}

TEST(DocumentSummary, TheLastOfRepeatedMembersWins) {
  const auto s =
      readDocumentSummary(R"({"name":1,"name":"B","stats":{"components":5},"stats":{"wires":2}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name, "B");
  EXPECT_EQ(s->components, 0) << "the earlier stats object is gone";
  EXPECT_EQ(s->wires, 2);
  EXPECT_FALSE(readDocumentSummary(R"({"stats":{},"name":"A","stats":[]})"));
}

TEST(DocumentSummary, RefusesWhatARowCannotBeMadeFrom) {
  const char* cases[] = {
      "",
      "not json",
      R"([{"name":"A"}])",
      R"("A")",
      "null",
      R"({"name":"A")",                // cut short
      R"({"name":"A"} x)",             // trailing text
      R"({"name":"A","comps":[1,]})",  // invalid deeper down
      "{\"name\":\"\xC3\x28\"}",       // not UTF-8
      R"({})",                         // no name
      R"({"name":null})",
      R"({"name":["A"]})",
      R"({"name":"A","savedAt":12})",
      R"({"name":"A","savedAt":{}})",
      R"({"name":"A","projectId":5})",
      R"({"name":"A","projectId":false})",
      R"({"name":"A","stats":[]})",
      R"({"name":"A","stats":"x"})",
      R"({"name":"A","stats":{"components":"3"}})",
      R"({"name":"A","stats":{"wires":true}})",
      R"({"name":"A","stats":{"wires":{}}})",
  };
  for (const char* text : cases) EXPECT_FALSE(readDocumentSummary(text)) << text;
}

}  // namespace
}  // namespace korvane
