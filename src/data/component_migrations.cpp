/*
 * Brings a component up to its type's current definition version by running the steps registered
 * for that type. The rows below are gathered on first use into a table from type id to steps
 * ordered by version. migrateComponent looks the steps up there, and applyMigrationSteps passes
 * the component through them one after another.
 */
#include "data/component_migrations.h"

#include <array>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/models/ordered_map.h"

namespace korvane {

namespace {

// The version-2 definitions kept every field; what changed (the terminal lists) comes
// from the catalogue entry when the component is decoded.
CompInstance unchanged(CompInstance c) { return c; }

struct StepRow {
  const char* typeId;
  int version;
  MigrationStep step;
};

constexpr std::array kStepRows = {
    StepRow{"trm_r", 1, unchanged},      StepRow{"trm_y", 1, unchanged},
    StepRow{"trm_b", 1, unchanged},      StepRow{"trm_g", 1, unchanged},
    StepRow{"trm_bk", 1, unchanged},     StepRow{"trm_gr", 1, unchanged},
    StepRow{"thermostat", 1, unchanged}, StepRow{"timer_on", 1, unchanged},
    StepRow{"timer_off", 1, unchanged},
};

using Table = std::unordered_map<std::string, MigrationSteps, TextHash, std::equal_to<>>;

const Table& table() {
  static const Table kTable = [] {
    Table t;
    // The inner operator[] creates a type's map on its first row; a repeated type and version
    // would take the later step.
    for (const StepRow& row : kStepRows) t[row.typeId][row.version] = row.step;
    return t;
  }();
  return kTable;
}

}  // namespace

const MigrationSteps* ComponentMigrations::find(std::string_view typeId) const {
  const Table& t = table();
  auto it = t.find(typeId);
  return it == t.end() ? nullptr : &it->second;
}

std::size_t ComponentMigrations::size() const { return table().size(); }

CompInstance applyMigrationSteps(CompInstance comp, int targetVersion,
                                 const MigrationSteps* steps) {
  // The version test also protects the loop: for a component newer than the target, the start
  // could lie past last and the iterator would never meet it.
  if (steps && comp.defVersion < targetVersion) {
    // Only the registered versions are visited, so a wildly old stored version costs nothing.
    const auto last = steps->lower_bound(targetVersion);
    // With stored version 1 and target 2, the step under 1 runs and one under 2 would not.
    for (auto it = steps->lower_bound(comp.defVersion); it != last; ++it) {
      comp = it->second(std::move(comp));
    }
  }
  comp.defVersion = targetVersion;
  return comp;
}

CompInstance migrateComponent(CompInstance comp, int targetVersion) {
  // Looked up before comp is moved from; the steps belong to the static table, so the pointer
  // outlives the move.
  const MigrationSteps* steps = kComponentMigrations.find(comp.defId);
  return applyMigrationSteps(std::move(comp), targetVersion, steps);
}

}  // namespace korvane
