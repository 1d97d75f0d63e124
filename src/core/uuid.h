// Ids for projects and other records: random (version 4) UUIDs as lower-case text.
#pragma once

#include <QString>

namespace korvane {

// "3f2b8c1e-...", without braces.
QString newUuidV4();

}  // namespace korvane
