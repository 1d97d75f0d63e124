// A conflict backup as the local store finds and offers it. The input is the file's name on
// its first line and its bytes after it. The name gives a time only for the project's own
// backups; the bytes give a JSON object or nothing; an object is then restored as a project
// document, which loads or fails with the decoder's documented errors.
#include <QString>
#include <cstdint>

#include "data/project_serializer.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/local_save_storage.h"
#include "engine/errors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  const auto [nameBytes, body] = fuzz::firstLine(fuzz::bytes(data, size));
  const QString name = QString::fromUtf8(nameBytes);
  const QString projectId = name.section(u'.', 0, 0);
  if (const auto time = project_files::backupTimeOf(name, projectId)) {
    FUZZ_CHECK(*time >= 0);
    FUZZ_CHECK(name.startsWith(projectId + QStringLiteral(".local-backup-")));
    FUZZ_CHECK(name.endsWith(QStringLiteral(".json")));
  }
  FUZZ_CHECK(!project_files::backupTimeOf(name, projectId + QStringLiteral("x")) ||
             name.startsWith(projectId + QStringLiteral("x")));

  const auto object = project_files::parseJsonObject(body);
  if (!object) return 0;
  FUZZ_CHECK(object->is_object());
  try {
    ProjectSerializer::decode(object->dump());
  } catch (const FormatError&) {
  } catch (const UnsupportedOperationError&) {
  }
  return 0;
}
