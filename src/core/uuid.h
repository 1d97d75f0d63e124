// Ids for projects and other records: random (version 4) UUIDs as lower-case text.
#pragma once

#include <QString>
#include <functional>

namespace korvane {

// "3f2b8c1e-...", without braces.
QString newUuidV4();

// Test-only: while set, newUuidV4 gives what this gives (a seeded sequence, for a test that
// replays a seed exactly). Empty by default.
std::function<QString()>& uuidSourceForTests();

}  // namespace korvane
