// The error kinds that callers tell apart, each carrying the text that is shown or logged.
// Header-only and free of Qt so that the pure layers can raise them too.
#pragma once

#include <stdexcept>

namespace korvane {

// A value that an operation cannot take: an unknown type, a project that does not exist.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An operation that the current state does not allow, such as saving a document without id.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something this build cannot do; a project of a newer schema is the case callers look for.
class UnsupportedOperationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Malformed input: a text that is not JSON, or JSON whose members have the wrong kind.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvane
