// Seeded random mutations of valid project documents. Documents come from disk and from the
// backend, so decode must either load or fail with one of its two documented error kinds:
// never crash, hang or throw anything else. What it loads must be a sound circuit that
// saves and loads again alike.
//
// A few thousand cases run with the suite. KORVANE_FUZZ_SECONDS=<n> runs for n seconds
// instead, KORVANE_FUZZ_SEED=<n> picks another seed; the number of cases is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "engine/errors.h"
#include "project_document_contract.h"
#include "support/circuit_builder.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

constexpr int kSuiteCases = 4000;

// The replace handler writes a replacement character for text that is not valid UTF-8, where the
// library's default would throw and end the test inside the mutator.
std::string dumpLenient(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Valid documents that between them reach every branch of the decoder.
std::vector<std::string> seedDocuments() {
  // The counters are shared by the process. Setting them back keeps ids drawn from them
  // independent of tests that ran earlier, so a seed number gives the same documents again.
  resetIdCountersForTest();
  CircuitBuilder b;
  const char* types[] = {"pwr3ph",      "mcb3p",    "cont_std",   "olr",     "mot3ph",
                         "pb_grn",      "timer_on", "thermostat", "trm_bk",  "rosette",
                         "panel_empty", "bulb",     "em1ph",      "ammeter", "tb2x4"};
  int n = 0;
  for (const char* type : types) {
    ++n;
    // A type's place in the list is its id: mot3ph is "5", rosette is "10". The settings and wires
    // below rely on this, so a new type belongs at the end. The first x is 40.5 and the second 81,
    // giving fractional and whole positions.
    b.add(type, std::to_string(n), n * 40.5, n * 7);
  }
  b.comp("5").props["loadPct"] = 120;
  b.comp("5").props["_measI"] = 3.5;
  // The wire to 10:O8 below needs these eight outlets; the catalogue's rosette has five, and with
  // those the wire would be lost on loading.
  b.comp("10").props["outs"] = "8";
  b.comp("11").props["size"] = "large";
  b.comp("12").props["list"] = Json::array({1, "a", {{"k", 2.5}}});
  b.comp("9").name = "Earth bar";
  b.wire("1:L1", "2:L1");
  b.wire("2:T1", "3:L1").color = "r";
  b.wire("3:T1", "4:L1").style = "straight";
  b.wire("4:T1", "5:U");
  b.wire("7:COM", "8:COM", "link-7");
  b.wire("9:T", "10:IN", "17");
  b.wire("10:O8", "12:L");
  b.wire("13:L", "14:L");
  std::vector<std::string> seeds = {
      ProjectSerializer::encode(b.comps, b.wires, "Seed", "p", std::chrono::microseconds{0})};

  // Older definitions with wires to terminals they have lost, components as a list,
  // one that fails and one of a newer definition.
  Json doc = Json::parse(seeds[0]);
  Json list = Json::array();
  for (auto& [key, value] : doc["comps"].items()) {
    if (value["defId"] == "thermostat" || value["defId"] == "trm_bk") value["defVersion"] = 1;
    list.push_back(value);
  }
  list.push_back({{"id", "x1"}, {"defId", "nope"}, {"x", 0}, {"y", 0}, {"n", "Gone"}});
  list.push_back({{"id", 99}, {"defId", "timer_off"}, {"x", 0}, {"y", 0}, {"defVersion", 3}});
  doc["comps"] = list;
  doc["wires"].push_back(
      {{"id", 40}, {"from", {{"id", 8}, {"tid", "C"}}}, {"to", {{"id", 9}, {"tid", "T2"}}}});
  doc.erase("projectId");
  seeds.push_back(dumpLenient(doc));
  // So short that a single byte change often lands on a name, bracket or number that matters. It
  // also gives outs as an integer, where the first seed gives text, and has no defVersion.
  seeds.push_back(R"({"name":"tiny","comps":{"1":{"id":1,"defId":"rosette","x":0,"y":0,)"
                  R"("P":{"outs":3}}},"wires":[{"id":1,"from":{"id":1,"tid":"IN"},)"
                  R"("to":{"id":1,"tid":"O3"}}],"idc":1})");
  return seeds;
}

// Makes damaged variants of a document from one random generator. Each result depends on the seed
// and on the draws before it, so adding, removing or reordering a call to pick changes the later
// cases that a given seed produces.
class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  std::string mutate(const std::string& seed) {
    std::string text = seed;
    // One to three rounds, each working on the result of the round before. Of eight equal chances
    // three go to structural and one to each of the other five changes, which work on raw text and
    // break the syntax more easily.
    const int rounds = 1 + pick(3);
    for (int i = 0; i < rounds; ++i) {
      switch (pick(8)) {
        case 0:
        case 1:
        case 2:
          text = structural(text);
          break;
        case 3:
          flipBytes(text);
          break;
        case 4:
          text.resize(pick(text.size() + 1));
          break;
        case 5:
          insertToken(text);
          break;
        case 6:
          spliceSlice(text);
          break;
        default:
          text = deepNesting(text);
          break;
      }
    }
    return text;
  }

 private:
  std::size_t pick(std::size_t n) {
    // The bounds are inclusive, so n - 1 is the largest result. For n = 0 it would wrap round to
    // the largest size_t; that case gives 0 without a draw.
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  template <class T, std::size_t N>
  const T& oneOf(const T (&items)[N]) {
    return items[pick(N)];
  }

  Json randomScalar() {
    static const char* kTexts[] = {
        "",       "w",          "w7",      "007",         "-3",  "+5",  "99999999999999999999",
        "trm_bk", "thermostat", "rosette", "panel_empty", "T",   "COM", "IN",
        "O3",     "small",      "xlarge",  "10",          "ten", "1e5", "nope",
        "w-1",    "\xC3\xA9",   "_"};
    static const double kFloats[] = {0.5, -0.0, 1.5, 2.7, 1e308, -1e308, 5e-324, 150.0, 1e19};
    static const std::int64_t kInts[] = {0,         1,         -1,        2,           3,
                                         5,         100,       500,       INT_MAX,     INT_MIN,
                                         LLONG_MAX, LLONG_MIN, 1LL << 53, -(1LL << 40)};
    switch (pick(7)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return oneOf(kInts);
      case 3:
        return std::numeric_limits<std::uint64_t>::max();
      case 4:
        return oneOf(kFloats);
      case 5:
        return (kCatalog.begin() + static_cast<std::ptrdiff_t>(pick(kCatalog.size())))->id;
      default:
        return oneOf(kTexts);
    }
  }

  Json randomValue() {
    switch (pick(6)) {
      case 0:
        return Json::array();
      case 1:
        return Json::object();
      case 2: {
        Json nested = randomScalar();
        // Nests the scalar 1 to 300 levels deep. Moving instead of copying keeps this linear;
        // copies would walk the whole inner value again at each level.
        for (std::size_t i = 0, depth = 1 + pick(300); i < depth; ++i) {
          Json outer = pick(2) ? Json::array() : Json::object();
          if (outer.is_array()) {
            outer.push_back(std::move(nested));
          } else {
            outer["id"] = std::move(nested);
          }
          nested = std::move(outer);
        }
        return nested;
      }
      case 3: {
        Json many = Json::array();
        for (std::size_t i = 0, size = pick(2000); i < size; ++i) many.push_back(randomScalar());
        return many;
      }
      default:
        return randomScalar();
    }
  }

  const char* randomKey() {
    static const char* kKeys[] = {
        "id",         "defId",         "x",   "y",    "P",         "n",     "rot",
        "defVersion", "from",          "to",  "tid",  "c",         "style", "comps",
        "wires",      "schemaVersion", "idc", "name", "projectId", "outs",  "size",
        "loadPct",    "cosφ",          "eff", "_x"};
    return oneOf(kKeys);
  }

  // Swaps, removes or adds members and elements anywhere in the parsed document.
  std::string structural(const std::string& text) {
    // The codec copies and writes nested values recursively: leave deep text to the others.
    Json doc;
    try {
      // The exception leaves the parser as soon as the depth passes 400 and lands in the handler
      // below, as a syntax error does; the text then comes back unchanged. Returning true keeps
      // the value.
      doc = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
        if (depth > 400) throw std::length_error("deep");
        return true;
      });
    } catch (const std::exception&) {
      return text;
    }
    std::vector<Json*> nodes;
    // Walks with its own stack and gathers pointers to the root and the values under it. A change
    // to the document can invalidate them, so just one change is made after the walk.
    std::vector<Json*> stack = {&doc};
    while (!stack.empty()) {
      Json* node = stack.back();
      stack.pop_back();
      nodes.push_back(node);
      if (node->is_structured()) {
        for (Json& child : *node) stack.push_back(&child);
      }
    }
    // The document's own members now and then, so that its few members get their share.
    if (doc.is_object() && pick(8) == 0) {
      static const char* kTopKeys[] = {"schemaVersion", "idc",   "name",
                                       "projectId",     "comps", "wires"};
      doc[oneOf(kTopKeys)] = randomValue();
      return dumpLenient(doc);
    }
    Json& target = *nodes[pick(nodes.size())];
    // Containers are cut on 0, extended on 1 and replaced on 2 or 3. A scalar is replaced whatever
    // the number, and so is an empty container on 0, having nothing to remove.
    const std::size_t action = pick(4);
    if (target.is_object() && !target.empty() && action == 0) {
      auto it = target.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(pick(target.size())));
      target.erase(it.key());
    } else if (target.is_object() && action == 1) {
      target[randomKey()] = randomValue();
    } else if (target.is_array() && !target.empty() && action == 0) {
      target.erase(pick(target.size()));
    } else if (target.is_array() && action == 1) {
      // The conditional yields a Json by value, so the repeated element is copied before the array
      // grows and may move its storage. Repeated components and wires give duplicate ids.
      target.push_back(target.empty() ? randomValue() : target[pick(target.size())]);
    } else {
      target = randomValue();
    }
    return dumpLenient(doc);
  }

  void flipBytes(std::string& text) {
    if (text.empty()) return;
    for (std::size_t i = 0, n = 1 + pick(8); i < n; ++i) {
      char& c = text[pick(text.size())];
      c = pick(2) ? static_cast<char>(c ^ (1 << pick(8))) : static_cast<char>(pick(256));
    }
  }

  void insertToken(std::string& text) {
    static const char* kTokens[] = {"{",
                                    "}",
                                    "[",
                                    "]",
                                    ",",
                                    ":",
                                    "\"",
                                    "null",
                                    "1e400",
                                    "-0",
                                    "99999999999999999999999",
                                    "1e308",
                                    "\xFF",
                                    "\xC3\x28",
                                    "\\ud800",
                                    "\\u0000",
                                    "true",
                                    "\xED\xA0\x80",
                                    "\xF4\x90\x80\x80",
                                    "-",
                                    "0.",
                                    "\\"};
    text.insert(pick(text.size() + 1), oneOf(kTokens));
  }

  void spliceSlice(std::string& text) {
    if (text.empty()) return;
    const std::size_t from = pick(text.size());
    const std::size_t length = pick(std::min<std::size_t>(text.size() - from, 200) + 1);
    text.insert(pick(text.size() + 1), text.substr(from, length));
  }

  // Replaces one value with brackets nested far beyond any real document.
  std::string deepNesting(const std::string& text) {
    // Half the draws stay within 400 levels and half reach up to 200000, enough to exhaust the
    // stack of a reader that recurses without a limit.
    const std::size_t depth = 1 + pick(pick(2) ? 400 : 200000);
    const std::string open(depth, pick(2) ? '[' : '{');
    std::string close(depth, open[0] == '[' ? ']' : '}');
    std::string deep = open[0] == '[' ? open + close : "";
    if (deep.empty()) {
      for (std::size_t i = 0; i < depth; ++i) deep += "{\"a\":";
      deep += "1" + close;
    }
    // Cuts from the first colon after a random point to the next comma or closing brace. In
    // "x":40.5,"y" that replaces 40.5; of an object or list with several members it takes just the
    // beginning, so the rest is left unbalanced.
    const std::size_t at = text.find(':', pick(text.size() + 1));
    if (at == std::string::npos) return deep;
    const std::size_t end = text.find_first_of(",}", at);
    return text.substr(0, at + 1) + deep + (end == std::string::npos ? "" : text.substr(end));
  }

  std::mt19937_64 rng_;
};

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  // An unset or empty variable gives the fallback, while text without leading digits gives 0,
  // which for the seconds means the normal suite run.
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

TEST(ProjectSerializerFuzzTest, MutatedDocumentsLoadOrFailWithADocumentedError) {
  const std::uint64_t seed = envNumber("KORVANE_FUZZ_SEED", 20240305);
  const std::uint64_t seconds = envNumber("KORVANE_FUZZ_SECONDS", 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const std::vector<std::string> seeds = seedDocuments();
  Mutator mutator(seed);

  std::uint64_t cases = 0, loaded = 0, formatErrors = 0, newerSchema = 0;
  while (seconds ? std::chrono::steady_clock::now() < deadline : cases < kSuiteCases) {
    // Takes the seeds in turn: case 1 uses the first, case 2 the second, case 4 the first again.
    // The counter goes up right after, so messages number from 1.
    const std::string text = mutator.mutate(seeds[cases % seeds.size()]);
    ++cases;
    try {
      const ProjectData d = ProjectSerializer::decode(text);
      ++loaded;
      EXPECT_EQ(fuzz::soundCircuitFault(d), "");
      EXPECT_EQ(fuzz::roundTripFault(d), "");
    } catch (const FormatError&) {
      ++formatErrors;
    } catch (const UnsupportedOperationError&) {
      ++newerSchema;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "case " << cases << " (seed " << seed << ") threw " << e.what() << "\n"
                    << text.substr(0, 2000);
    }
    // Stops at the first failure. The generator runs on from case to case, so repeating one means
    // running the same seed up to its number.
    if (::testing::Test::HasFailure()) {
      std::cerr << "failing case " << cases << ": " << text.substr(0, 2000) << "\n";
      break;
    }
  }
  std::cout << "fuzz: " << cases << " cases, " << loaded << " loaded, " << formatErrors
            << " format errors, " << newerSchema << " newer schema\n";
  // Guards the test itself: of 4000 cases more than 400 must load, or the checks on loaded
  // circuits would hardly run.
  EXPECT_GT(loaded, cases / 10) << "mutations should not only produce broken text";
  EXPECT_GT(formatErrors, 0u);
}

}  // namespace
}  // namespace korvane
