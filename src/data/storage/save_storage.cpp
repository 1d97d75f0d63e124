#include "data/storage/save_storage.h"

namespace korvane {

QString computeDuplicateName(const QString& name, const QStringList&) { return name + " (2)"; }

std::optional<QString> findExistingNameCaseInsensitive(const QString&, const QStringList&) {
  return std::nullopt;
}

int compareProjectsByActivity(const ProjectMeta&, const ProjectMeta&) { return 0; }

}  // namespace korvane
