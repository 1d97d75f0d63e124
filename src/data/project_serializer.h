// The project document: one JSON object holding a circuit's components and wires.
// Encoding writes the full records; decoding restores structure and settings only
// (catalogue state, size and terminals) and reports what it had to leave out.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/migration_report.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"

namespace korvane {

struct ProjectData {
  std::string name;
  std::vector<CompInstance> comps;
  std::vector<WireData> wires;
  // The document's "idc" as written (0 when absent): the highest integer id it claims to use.
  long long idc = 0;
  MigrationReport report;
  // None for a document older than project ids: the caller assigns one.
  std::optional<std::string> projectId;
};

// The highest integer id among the components and the wires (a wire's read without its leading
// "w") that is not above `ceiling`; 0 when there is none. With no ceiling it is the "idc" that
// encoding writes.
long long highestIntegerId(const std::vector<CompInstance>& comps,
                           const std::vector<WireData>& wires,
                           long long ceiling = std::numeric_limits<long long>::max());

class ProjectSerializer {
 public:
  // The document text, compact. `savedAt` (microseconds since the epoch, UTC: a clock's nowUs())
  // becomes "savedAt", with microsecond digits when they are not zero. Never throws for any
  // component or wire list.
  static std::string encode(const std::vector<CompInstance>& components,
                            const std::vector<WireData>& wires, std::string_view name,
                            std::string_view projectId, std::chrono::microseconds savedAt);

  // Throws UnsupportedOperationError for a document of a newer schema and FormatError for a
  // malformed one (not JSON, not an object, members of the wrong kind); every problem of a
  // single component or wire goes into the report instead.
  static ProjectData decode(std::string_view text);
};

}  // namespace korvane
