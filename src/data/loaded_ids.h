// What a loaded project asks of the id counters and of its own wires, so that no id is ever
// held twice: the counters rise above the document's ids and a repeated wire id is given anew.
#pragma once

#include <cstddef>

#include "data/project_serializer.h"

namespace korvane {

// Raises the id counters to the larger of the document's "idc" and its highest integer id (a
// wire's read without its leading "w"); ids above kIdCounterCeiling raise nothing. Then each wire
// whose id an earlier wire holds (wires without one all read "null") takes a fresh id from the
// wire counter. Returns how many wires it gave a new id; nothing else of the project changes.
std::size_t settleLoadedIds(ProjectData& project);

}  // namespace korvane
