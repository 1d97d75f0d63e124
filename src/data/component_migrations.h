// Steps that bring a component saved by an older definition of its type up to the
// catalogue's version. Each step returns the component that replaces the one it got.
#pragma once

#include <cstddef>
#include <map>
#include <string_view>

#include "engine/models/component.h"

namespace korvane {

using MigrationStep = CompInstance (*)(CompInstance);
// Definition version k -> the step that turns a version-k component into version k + 1.
using MigrationSteps = std::map<int, MigrationStep>;

// Read-only view of the constant table, type id -> steps; built on first use.
class ComponentMigrations {
 public:
  const MigrationSteps* find(std::string_view typeId) const;
  std::size_t size() const;
};

inline constexpr ComponentMigrations kComponentMigrations{};

// Runs the steps registered for versions comp.defVersion .. targetVersion - 1 in order, each
// on the previous result, then sets defVersion to targetVersion (also when no step ran).
// A step's exception propagates.
CompInstance applyMigrationSteps(CompInstance comp, int targetVersion, const MigrationSteps* steps);

// applyMigrationSteps with the type's entry of kComponentMigrations.
CompInstance migrateComponent(CompInstance comp, int targetVersion);

}  // namespace korvane
