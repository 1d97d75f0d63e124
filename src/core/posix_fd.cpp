#include "core/posix_fd.h"

#ifndef Q_OS_WIN
#include <dirent.h>

#include <cstring>

namespace korvane {

std::vector<std::string> entryNamesOf(int folderFd) {
  std::vector<std::string> names;
  // fdopendir takes the descriptor over, so it gets a copy and the caller keeps its own.
  const int copy = ::dup(folderFd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace korvane
#endif
