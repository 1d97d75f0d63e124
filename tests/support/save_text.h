// A save of a document text as the project whose id the text carries, the way a page saves the
// project it has open. For tests whose subject is the text saved, not the reference.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "data/storage/composite_save_storage.h"
#include "data/storage/save_storage.h"

namespace korvane::testing {

// The text's project: its "projectId" with its "name"; a reference to nothing (no id) for a text
// without a text "projectId", which every store refuses for the text itself first.
inline ProjectRef refOfText(const QString& text) {
  return ProjectRef{nameFromJson(text).value_or(QString()), idFrom(text)};
}

inline QCoro::Task<void> saveText(SaveStorage& store, QString text) {
  const ProjectRef project = refOfText(text);
  return store.save(project, std::move(text));
}

}  // namespace korvane::testing
