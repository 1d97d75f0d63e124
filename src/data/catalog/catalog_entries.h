// The rows of the catalogue as written in its table: plain constants (texts, numbers and
// kind tags, no JSON), so the table compiles quickly; catalog.cpp turns them into CompDefs.
// Texts are C strings: GCC 12 cannot build string_views inside a constexpr list.
#pragma once

#include <initializer_list>
#include <span>

namespace korvane::catalog_detail {

struct TermSpec {
  const char* id;
  double x;
  double y;
  const char* color;
  const char* label = nullptr;  // none
};

// A default property keeps the kind of its literal: integers stay apart from floats.
struct PropSpec {
  enum class Kind : unsigned char { Integer, Float, Text, Boolean };

  constexpr PropSpec(const char* k, int v) : key(k), kind(Kind::Integer), integer(v) {}
  constexpr PropSpec(const char* k, double v) : key(k), kind(Kind::Float), number(v) {}
  constexpr PropSpec(const char* k, const char* v) : key(k), kind(Kind::Text), text(v) {}
  constexpr PropSpec(const char* k, bool v) : key(k), kind(Kind::Boolean), boolean(v) {}

  const char* key;
  Kind kind;
  long long integer = 0;
  double number = 0;
  const char* text = nullptr;
  bool boolean = false;
};

// The lists live as long as the table: a static aggregate extends the lifetime of their arrays.
struct EntrySpec {
  const char* id;
  const char* name;
  double w;
  double h;
  std::initializer_list<TermSpec> terminals;
  std::initializer_list<PropSpec> props;  // empty for a type without default properties
  const char* state;
  const char* category;
  int version;
};

std::span<const EntrySpec> entrySpecs();

}  // namespace korvane::catalog_detail
