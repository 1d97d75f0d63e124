// What a project load had to change or leave out, one entry per affected component.
#pragma once

#include <string>
#include <vector>

namespace korvane {

enum class MigrationKind {
  silent,        // kept for the record, never shown
  wiresDropped,  // brought up to its catalogue version; wires to it were removed
  failed,        // could not be decoded and was left out
  newerVersion,  // saved by a newer definition of its type and left out
};

struct ComponentMigrationEntry {
  std::string id;
  std::string name;
  MigrationKind kind = MigrationKind::silent;
  int count = 0;  // wire ends removed, for wiresDropped; 0 otherwise
  friend bool operator==(const ComponentMigrationEntry&, const ComponentMigrationEntry&) = default;
};

struct MigrationReport {
  std::vector<ComponentMigrationEntry> entries;

  // Whether the workspace should show the report: any entry that is not silent.
  bool hasVisibleEntries() const;
  bool isNotEmpty() const { return !entries.empty(); }
};

}  // namespace korvane
