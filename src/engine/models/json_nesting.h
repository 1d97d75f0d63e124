// JSON from outside the program (network answers, files, other processes) is parsed only
// when its arrays and objects nest at most kMaxJsonNesting deep: copying, comparing and
// writing a JSON value recurse once per level, so a few hundred kilobytes of brackets
// would otherwise exhaust the stack long after the parse succeeded.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace korvane {

// Far beyond any document or answer of ours, and a small part of a 1 MB thread stack.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Whether the text's brackets outside strings nest at most `limit` deep. Malformed text
// passes when shallow enough: the parser refuses it afterwards.
bool jsonNestingWithin(std::string_view text, std::size_t limit = kMaxJsonNesting);

// J::parse(text) for text from outside: a discarded value when the text is not JSON or
// nests too deep; with `allowExceptions`, J's parse_error in both cases.
template <class J>
J parseOutsideJson(std::string_view text, bool allowExceptions = false) {
  if (!jsonNestingWithin(text)) {
    if (!allowExceptions) return J(J::value_t::discarded);
    throw J::parse_error::create(101, 0, "JSON nests deeper than the program accepts", nullptr);
  }
  return J::parse(text, nullptr, allowExceptions);
}

}  // namespace korvane
