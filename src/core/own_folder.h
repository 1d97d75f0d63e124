// What the program does to folders of its own: it makes them readable by the user only, and it
// deletes them without ever following a link, so a link planted inside (or a folder replaced by
// one) can never take the deletion into the user's other files.
#pragma once

#include <QString>
#include <string>

namespace korvane {

// True for a symbolic link (dangling or not) and, on Windows, a junction or shortcut.
bool isLink(const QString& path);

// Creates the folder and every missing parent, each new one readable by the user only (0700);
// folders that exist keep their permissions. True when the folder exists afterwards.
bool makeOwnerOnlyPath(const QString& path);

// Deletes the path: a link as a link (never its target), a file, or a folder with everything in
// it, each level checked again so that no link inside is ever walked through. Nothing there is
// success. False when anything could not be deleted (the rest is still deleted).
bool removeWithoutFollowingLinks(const QString& path);

#ifndef Q_OS_WIN
// The same for the entry name of the folder open as parentFd, which is not looked up by path
// again: a folder walked from its own descriptor stays that folder.
bool removeEntryWithoutFollowingLinks(int parentFd, const std::string& name);
#endif

// Test-only: called with each folder's path after it was found to be a folder and before it is
// opened and walked, so a test can swap it for a link in between. None by default.
void setBeforeFolderWalkHookForTests(void (*hook)(const QString& folder));

}  // namespace korvane
