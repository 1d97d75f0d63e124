// Narrowing the modes of the program's own files and folders that an older version, or a wide
// umask, left open to other users. A link is never followed: what it points at is not ours.
#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// Narrows a regular file to 0600 when its group or others have any access. A link, a missing
// file or anything but a regular file is left alone. Whether it was narrowed.
bool narrowFileToOwnerOnly(const QString& path);

// Narrows the folder `top` to 0700 when it is wider, then walks down `below`, one name per level
// ("*" for every folder at that level), narrowing each folder it reaches the same way. Each level
// is opened relative to the one above it and never through a link, so a link anywhere (the top
// included) ends that branch with nothing below it touched. How many folders were narrowed.
int narrowFoldersToOwnerOnly(const QString& top, const QStringList& below);

}  // namespace korvane
