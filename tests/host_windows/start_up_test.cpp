/*
 * Checks the two conversions that turn the UTF-16 text Windows hands to a program into UTF-8, one
 * for a single string and one for a whole command line. Both tests walk a table of inputs with
 * their expected results and print the row's name when a comparison fails.
 */
#include "start_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf8_text.h"

namespace korvane::host {
namespace {

TEST(WideToUtf8, ConvertsStrictlyUpToTheFirstZeroAndNoMoreThanTheLimit) {
  // Both long strings are named variables because the table keeps only their c_str() pointers, so
  // they have to outlive it.
  const std::wstring beyond_limit(kWideToUtf8Limit + 100, L'x');
  const std::wstring pair_at_limit = std::wstring(kWideToUtf8Limit - 1, L'x') + L"\xD83D\xDE00";
  const struct {
    const char* name;
    const wchar_t* text;
    std::string utf8;
  } cases[] = {
      {"none", nullptr, ""},
      {"empty", L"", ""},
      {"ASCII", L"korvan://x", "korvan://x"},
      {"two, three and four bytes", L"\x00FC\x20AC\xD83D\xDE00",
       "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"stops at the first zero", L"ab\0cd", "ab"},
      {"unpaired high surrogate",
       L"a\xD800"
       L"b",
       ""},
      {"unpaired low surrogate at the end", L"ab\xDC00", ""},
      {"beyond the limit", beyond_limit.c_str(), std::string(kWideToUtf8Limit, 'x')},
      // The limit cuts the pair in half, and half a pair is not UTF-16.
      {"a pair across the limit", pair_at_limit.c_str(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8(c.text), c.utf8) << c.name;
  }
}

// An argument that cannot be converted becomes an empty string instead of vanishing, so the
// arguments after it keep their index: in the surrogate row the valid one is still second of two.
TEST(CommandLineArgumentsUtf8, SplitsBySystemRulesWithoutTheProgramName) {
  const struct {
    const char* name;
    const wchar_t* command_line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"quoted with a space", L"Korvane.exe \"a b\" c", {"a b", "c"}},
      {"program only", L"Korvane.exe", {}},
      {"quoted program path",
       L"\"C:\\Program Files\\Korvane\\Korvane.exe\" korvan://x",
       {"korvan://x"}},
      {"an unpaired surrogate keeps its place", L"Korvane.exe a\xD800 \x00E9", {"", "\xC3\xA9"}},
      {"escaped quote", L"Korvane.exe \"say \\\"hi\\\"\"", {"say \"hi\""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineArgumentsUtf8(c.command_line), c.arguments) << c.name;
  }
}

}  // namespace
}  // namespace korvane::host
