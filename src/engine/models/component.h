// A placed component and the terminals of its type.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Property maps keep their member order and keep integers apart from floats.
using Json = nlohmann::ordered_json;

struct TermDef {
  std::string id;
  double x = 0;
  double y = 0;
  std::string color;
  std::optional<std::string> label;
};

// Terminal lists are catalogue constants shared by every instance of a type;
// only a rosette whose output count changes gets a list of its own.
using TermList = std::shared_ptr<const std::vector<TermDef>>;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct CompInstance {
  std::string id;
  std::string defId;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  std::string state;
  Json props = Json::object();
  bool energized = false;
  TermList terminals;
  std::string name;
  int rot = 0;
  int defVersion = 1;

  // An undo copy: its own property map, the same (shared) terminal list.
  CompInstance copy() const { return *this; }

  const std::vector<TermDef>& terms() const;
  const TermDef* terminal(std::string_view tid) const;

  // World position of a terminal, turned clockwise about the box centre by `rot`.
  Point terminalPosition(const TermDef& t) const;
};

// "id:tid": the key of every per-terminal map.
std::string terminalKey(std::string_view compId, std::string_view tid);

// Whether two components are alike in every member, down to the kind and bits of each number in
// their properties (1 and 1.0, or 0 and -0, differ), with the same terminal list object.
bool identicalComponents(const CompInstance& a, const CompInstance& b);

}  // namespace korvane
