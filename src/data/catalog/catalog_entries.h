// The rows of the catalogue as written in its table; catalog.cpp turns them into CompDefs.
#pragma once

#include <vector>

#include "engine/models/component.h"

namespace korvane::catalog_detail {

struct EntrySpec {
  const char* id;
  const char* name;
  double w;
  double h;
  std::vector<TermDef> terminals;
  Json props;  // null for a type without default properties
  const char* state;
  const char* category;
  int version;
};

const std::vector<EntrySpec>& entrySpecs();

}  // namespace korvane::catalog_detail
