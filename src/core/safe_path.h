// Names and ids from documents, users or the backend reach a file path only through this check.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace korvane {

// The longest component accepted, in UTF-8 bytes (what Linux and macOS count). The longest name
// made from one, a conflict backup's temporary file "<id>.local-backup-<ms>.json.XXXXXX.tmp",
// adds 43 bytes and stays within the 255 bytes every file system holds.
inline constexpr qsizetype kMaxPathComponentBytes = 200;

// True for a text usable as one path component on every system the application runs on: not
// empty, not "." or "..", at most kMaxPathComponentBytes long, free of "/", "\" and ":"
// (another folder, drive or stream), of the characters Windows refuses in names (< > " | ? *)
// and of control characters, not ending in a dot or a blank (Windows drops them, so two names
// would meet), and not a device name Windows reserves ("CON", "nul.txt", "COM1", "CONIN$",
// "LPT²", "CLOCK$"...).
bool isSafePathComponent(QStringView text);

// True for a project or user id that may name files: lower-case ASCII letters, digits and "-"
// only (the program's own ids are lower-case UUIDs), and a safe path component. Two accepted ids
// never name one file on a system that ignores case, and no blank, invisible or look-alike
// character can make two ids that read the same. An id of any other form (a hand-written or
// upper-case one) names no file: its document is one without a usable id.
bool isRecordId(QStringView text);

// The id a project whose id breaks the rule (isRecordId) takes once the sync proved it its own,
// the same on every device: an upper-case UUID's lower-case form, else a name-based (version 5)
// UUID of it. None for an empty id or one that follows the rule.
std::optional<QString> derivedProjectId(const QString& projectId);

}  // namespace korvane
