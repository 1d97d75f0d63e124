// Names and ids from documents, users or the backend reach a file path only through this check.
#pragma once

#include <QStringView>

namespace korvane {

// The longest component accepted, well inside every file system's limit once a suffix such as
// ".json.tmp" or a backup's time stamp is added.
inline constexpr qsizetype kMaxPathComponentLength = 200;

// True for a text usable as one path component on every system the application runs on: not
// empty, not "." or "..", at most kMaxPathComponentLength characters, free of "/", "\" and ":"
// (another folder, drive or stream) and of control characters, not ending in a dot or a blank
// (Windows drops them, so two names would meet), and not a device name Windows reserves ("CON",
// "nul.txt", "COM1"...).
bool isSafePathComponent(QStringView text);

}  // namespace korvane
