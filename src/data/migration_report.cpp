/*
 * Scans the entries until one is not silent; an empty report answers false.
 */
#include "data/migration_report.h"

#include <algorithm>

namespace korvane {

bool MigrationReport::hasVisibleEntries() const {
  return std::any_of(entries.begin(), entries.end(), [](const ComponentMigrationEntry& e) {
    return e.kind != MigrationKind::silent;
  });
}

}  // namespace korvane
