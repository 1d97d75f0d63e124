/*
 * Holds readDocumentSummary to fixed answers for the name, time, id and counts it takes from a
 * document's text, and then to readDocumentSummaryByFullParse as the reference. The early tests
 * settle the rules: which members count, what an absent or odd value becomes, and what refuses the
 * whole text. The later ones only ask that both readers agree, on a table of borderline JSON and
 * on thousands of damaged copies of an encoded project. There describe() turns each result into
 * one string, so a refusal and a differing member show up in the same comparison.
 */
#include "data/storage/internal/document_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
#include <string>

#include "data/project_serializer.h"
#include "engine/models/json_nesting.h"
#include "support/bench_circuits.h"

namespace korvane {
namespace {

TEST(DocumentSummary, KeepsTheRowMembersOfAWholeDocument) {
  // Decoys sit at several depths: a stats and a numeric name inside comps, a name inside wires,
  // and a second wires inside stats itself. A reader that matched keys without tracking depth
  // would report 99 components or 8 wires.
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
    // The assertion has to stop the test here, since the lines after it dereference the optional.
    const auto s = readDocumentSummary(text);
    ASSERT_TRUE(s) << text;
    EXPECT_EQ(s->savedAt, std::nullopt) << text;
    EXPECT_EQ(s->projectId, std::nullopt) << text;
    EXPECT_EQ(s->components, 0) << text;
    EXPECT_EQ(s->wires, 0) << text;
  }
}

TEST(DocumentSummary, CountsAreCutToIntegers) {
  // The cut goes toward zero, so -2.5 gives -2 where rounding down would give -3.
  const auto s = readDocumentSummary(R"({"name":"A","stats":{"components":7.9,"wires":-2.5}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->components, 7);
  EXPECT_EQ(s->wires, -2);
  // Both counts lie above the int64 range and are held at its maximum. The second is 2^64 - 1,
  // which fits an unsigned 64-bit integer, so a plain cast to signed would turn it into -1.
  const auto big = readDocumentSummary(
      R"({"name":"A","stats":{"components":1e300,"wires":18446744073709551615}})");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->components, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(big->wires, std::numeric_limits<std::int64_t>::max());
}

TEST(DocumentSummary, TheLastOfRepeatedMembersWins) {
  // The first name is a number, which alone would refuse the document, yet only the last one
  // decides. A repeated stats replaces the earlier object whole and is not merged with it, so the
  // 5 components are lost.
  const auto s =
      readDocumentSummary(R"({"name":1,"name":"B","stats":{"components":5},"stats":{"wires":2}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name, "B");
  EXPECT_EQ(s->components, 0) << "the earlier stats object is gone";
  EXPECT_EQ(s->wires, 2);
  // The 4 wires already read must be dropped when a later stats turns out to be an array.
  const auto array = readDocumentSummary(R"({"stats":{"wires":4},"name":"A","stats":[]})");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->wires, 0) << "stats that ends as no object counts nothing";
}

// Absent texts print as "-", so a document with only a name and 2 wires reads "A|-|-|0|2", and a
// refused one reads "none".
std::string describe(const std::optional<DocumentSummary>& s) {
  if (!s) return "none";
  return s->name + "|" + s->savedAt.value_or("-") + "|" + s->projectId.value_or("-") + "|" +
         std::to_string(s->components) + "|" + std::to_string(s->wires);
}

TEST(DocumentSummary, RefusesWhatARowCannotBeMadeFrom) {
  // The name is the one member a row cannot do without: absent, null or of another kind, it
  // refuses the document. The text must also be valid to its very end, even in parts the summary
  // does not use.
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
  };
  for (const char* text : cases) EXPECT_FALSE(readDocumentSummary(text)) << text;
}

// A document the loader opens is listed: a member of the wrong kind falls back as the row does
// (no time, no id, zero counts) instead of hiding the document.
TEST(DocumentSummary, MembersOfTheWrongKindFallBackInsteadOfHidingTheDocument) {
  const struct {
    const char* text;
    const char* expected;  // name|savedAt|projectId|components|wires
  } cases[] = {
      {R"({"name":"A","savedAt":12})", "A|-|-|0|0"},
      {R"({"name":"A","savedAt":{}})", "A|-|-|0|0"},
      {R"({"name":"A","projectId":5})", "A|-|-|0|0"},
      {R"({"name":"A","projectId":false})", "A|-|-|0|0"},
      {R"({"name":"A","stats":[]})", "A|-|-|0|0"},
      {R"({"name":"A","stats":"x"})", "A|-|-|0|0"},
      {R"({"name":"A","stats":{"components":"3","wires":2}})", "A|-|-|0|2"},
      {R"({"name":"A","stats":{"wires":true,"components":4}})", "A|-|-|4|0"},
      {R"({"name":"A","stats":{"wires":{}}})", "A|-|-|0|0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(readDocumentSummary(c.text)), c.expected) << c.text;
    // The reference reader is held to the same fixed answers, so the agreement tests below do not
    // rest on two readers sharing a mistake here.
    EXPECT_EQ(describe(readDocumentSummaryByFullParse(c.text)), c.expected) << c.text;
  }
}

// One nesting limit for every reader: a document the loader refuses is not listed either.
TEST(DocumentSummary, ADocumentNestedBeyondTheLoadersLimitIsNone) {
  // nested(3) gives comps the value [[]]: two arrays plus the top object. The depth must be at
  // least 1, as depth - 1 is unsigned and would wrap at 0.
  const auto nested = [](std::size_t depth) {
    // The top object counts as one level.
    return R"({"name":"A","comps":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
           "}";
  };
  // The limit is inclusive: a document exactly at it is still read, and one more level refuses it.
  EXPECT_TRUE(readDocumentSummary(nested(kMaxJsonNesting)));
  EXPECT_FALSE(readDocumentSummary(nested(kMaxJsonNesting + 1)));
  EXPECT_FALSE(readDocumentSummaryByFullParse(nested(kMaxJsonNesting + 1)));
}

// The quick check walks the whole text but parses only the row members: it must answer exactly as
// a parse of the whole text does, for texts it is likely to get wrong.
TEST(DocumentSummary, AnswersAsTheFullParseDoesForTextsOnTheEdgeOfJson) {
  const char* cases[] = {
      R"({"name":"A","comps":{"x":[1,-0,0.5,1e5,1E+5,-2.5e-3,{"a":[]},[],{},true,false,null]}})",
      R"({"name":"A","x":1e999})",  // beyond a double: refused
      R"({"name":"A","x":-1e999})",
      R"({"name":"A","x":1e-400})",  // below the smallest double
      R"({"name":"A","x":01})",
      R"({"name":"A","x":.5})",
      R"({"name":"A","x":1.})",
      R"({"name":"A","x":+1})",
      R"({"name":"A","x":[1,]})",
      R"({"name":"A","x":{"a":1,}})",
      R"({"name":"A","x":{"a"}})",
      R"({"name":"A","x":tru})",
      R"({"name":"A","x":nul})",
      R"({"name":"A","x":"\ud83d\ude00"})",
      R"({"name":"A","x":"\ud83d"})",
      R"({"name":"A","x":"\ude00"})",
      R"({"name":"A","x":"\ud83dx"})",
      R"({"name":"A","x":"\q"})",
      R"({"name":"A","x":"\u12G4"})",
      R"({"na\u006de":"Escaped","name":"A"})",
      R"({"name":"A","na\u006de":"Escaped"})",
      R"({"n\u0061me":"B","st\u0061ts":{"components":3}})",
      "{\"name\":\"A\",\"x\":\"tab\there\"}",
      "{\"name\":\"A\",\"x\":\"\xF0\x9F\x98\x80\"}",
      "{\"name\":\"A\",\"x\":\"\xED\xA0\x80\"}",  // an encoded surrogate
      "{\"name\":\"A\",\"x\":\"\xC0\xAF\"}",      // overlong
      "{\"name\":\"A\",\"x\":\"\xF4\x90\x80\x80\"}",
      "\xEF\xBB\xBF{\"name\":\"BOM\"}",
      " \t\r\n{ \"name\" : \"A\" , \"x\" : [ 1 , 2 ] } \n",
      R"({"name":"A","x":[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]})",
      R"({"name":"A","x":[[[[}]]]]})",
      R"({"name":"A"}{})",
      R"({"name":"A"},)",
      R"({"name":"A",})",
      R"({,"name":"A"})",
      R"({"name":"A""x":1})",
      R"({"name" "A"})",
      R"({})",
      R"({"stats":{"components":2},"name":"A","stats":null})",
  };
  for (const char* text : cases) {
    EXPECT_EQ(describe(readDocumentSummary(text)), describe(readDocumentSummaryByFullParse(text)))
        << text;
  }
}

// Seeded damage to a real document: bytes replaced, inserted and removed where JSON breaks most.
TEST(DocumentSummary, AnswersAsTheFullParseDoesForDamagedDocuments) {
  const testing::CircuitBuilder b = testing::mixedProject(12, 16);
  const std::string document = ProjectSerializer::encode(
      b.comps, b.wires, "Pan\u00e9l \"A\"", "p-1", std::chrono::microseconds{1772706030123456LL});
  // If the undamaged document were refused, nearly every round could end as "none" on both sides
  // and agree without testing anything.
  ASSERT_TRUE(readDocumentSummary(document));
  // The explicit length 20 must match the characters in the first literal, so change both
  // together. The six bytes after it aim at UTF-8 checks: a lone continuation byte, lead bytes of
  // two, three and four byte sequences, and 0xFF, which UTF-8 never uses.
  const std::string bytes =
      std::string("\"\\{}[],:0-+.eEun \t\x01\x7f", 20) + "\x80\xC3\xED\xF0\xF4\xFF";
  // The engine's output is fixed by the standard and is reduced with % rather than a library
  // distribution, whose results may vary between implementations. A failing round can therefore be
  // repeated, as long as the order of the draws below stays the same.
  std::mt19937 random(20260305);
  int differ = 0;
  int refused = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = document;
    const int edits = 1 + static_cast<int>(random() % 3);
    // A cut at position 0 empties the text, and the next edit would then take a remainder by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      // Drawn even when the edit turns out to be a removal or a cut, so each edit uses three
      // draws.
      const char byte = bytes[random() % bytes.size()];
      switch (random() % 4) {
        case 0:
          text[at] = byte;
          break;
        case 1:
          text.insert(at, 1, byte);
          break;
        case 2:
          text.erase(at, 1);
          break;
        default:
          text.resize(at);
          break;
      }
    }
    const auto quick = readDocumentSummary(text);
    const auto full = readDocumentSummaryByFullParse(text);
    // Counted by the reference reader, so a fault in the quick one cannot sway the final check.
    refused += full ? 0 : 1;
    // ++differ runs only on a mismatch and counts every one, while printing stops after five: 7
    // mismatches leave differ at 7 with 5 texts shown.
    if (describe(quick) != describe(full) && ++differ <= 5) {
      ADD_FAILURE() << "round " << round << ": " << describe(quick) << " vs " << describe(full)
                    << "\n"
                    << text;
    }
  }
  EXPECT_EQ(differ, 0);
  // More than a quarter of the 4000 rounds must be refused, or the edits would be too mild for the
  // agreement to mean much.
  EXPECT_GT(refused, 1000) << "the damage reaches the checks";
}

}  // namespace
}  // namespace korvane
