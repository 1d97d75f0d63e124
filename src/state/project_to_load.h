// A project the routes carry to the simulator page that opens it, with its document when the
// check before opening read and decoded it already: opening reads and decodes a file once.
#pragma once

#include <QMetaType>
#include <memory>

#include "data/project_serializer.h"
#include "data/storage/save_storage.h"

namespace korvane {

struct ProjectToLoad {
  ProjectRef project;
  std::shared_ptr<const ProjectData> document;  // none: the open reads and decodes the file
};

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::ProjectToLoad)
