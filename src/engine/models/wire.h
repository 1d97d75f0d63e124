// A wire between two terminals, each end named by component id and terminal id.
#pragma once

#include <string>

namespace korvane {

struct WireEnd {
  std::string id;
  std::string tid;
  friend bool operator==(const WireEnd&, const WireEnd&) = default;
};

struct WireData {
  std::string id;
  WireEnd from;
  WireEnd to;
  std::string color = "default";
  std::string style = "bezier";
  friend bool operator==(const WireData&, const WireData&) = default;
};

}  // namespace korvane
