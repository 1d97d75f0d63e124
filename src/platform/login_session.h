// Which login session of the machine this process belongs to, where the system has such a number
// that names shared between processes must carry (Windows: named pipes are one namespace for
// every user of the machine).
#pragma once

#include <QString>

namespace korvane {

// The Windows session id of this process as decimal digits; empty on other systems, or when the
// system does not say.
QString loginSessionId();

}  // namespace korvane
