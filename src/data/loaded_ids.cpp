#include "data/loaded_ids.h"

#include <string>
#include <unordered_set>

#include "data/catalog/catalog.h"

namespace korvane {

std::size_t settleLoadedIds(ProjectData& project) {
  // First, so that no fresh id below can equal an id further down the list.
  raiseIdCounters(project.idc);
  raiseIdCounters(highestIntegerId(project.comps, project.wires, kIdCounterCeiling));

  std::unordered_set<std::string> taken;  // every wire id of the document, then the fresh ones
  taken.reserve(project.wires.size());
  for (const WireData& w : project.wires) taken.insert(w.id);
  std::unordered_set<std::string> seen;
  seen.reserve(project.wires.size());
  std::size_t renumbered = 0;
  for (WireData& w : project.wires) {
    if (seen.insert(w.id).second) continue;
    // A wire id above the ceiling raised no counter, so counting may meet it.
    std::string fresh = nextWireId();
    while (taken.contains(fresh)) fresh = nextWireId();
    taken.insert(fresh);
    w.id = std::move(fresh);
    ++renumbered;
  }
  return renumbered;
}

}  // namespace korvane
