#!/usr/bin/env bash
# The layer check on small planted trees: a clean tree passes, each upward include fails and is
# named with its file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
source "$(dirname "$0")/planted_tree.sh"

# Downward and sideways includes, Qt and same-folder headers all pass.
plant src/engine/solver.cpp '#include "engine/solver.h"' '#include <vector>'
plant src/app/routes.cpp '#include "screens/calculators/index.h"' '#include "ui/kit/scale.h"' \
  '#include "data/storage/store.h"' '#include <QWidget>'
plant src/data/storage/store.cpp '#include "services/x.h"' '#include "data/doc.h"'
plant host/windows/main.cpp '#include "host_core.h"' '#include "app/startup.h"'
plant src/data/storage/store.cpp '#include "data/doc.h"' '#include "platform/http.h"'
expect pass "every include points down"

# An upward include is named with file, line, include and both layers.
plant src/ui/kit/scale.cpp '#include "ui/kit/scale.h"' '#include "app/startup.h"'
expect fail 'src/ui/kit/scale.cpp:2: includes "app/startup.h" (layer app) from layer ui'
rm "$tmp/src/ui/kit/scale.cpp"

# The pure layers below core, and data below its own storage folder.
plant src/data/doc.cpp '#include "data/storage/store.h"'
plant src/engine/solver.cpp '#  include "core/log.h"'
expect fail 'src/data/doc.cpp:1: includes "data/storage/store.h" (layer storage) from layer data' \
  'src/engine/solver.cpp:1: includes "core/log.h" (layer core)' "2 upward include(s)"

# The store's inner units: no layer above and no public header of the store includes one, and
# two units that include each other are named with both includes.
rm -rf "$tmp/src" "$tmp/host"
plant src/data/storage/store.h '#include "data/storage/internal/files.h"'
plant src/data/storage/store.cpp '#include "data/storage/store.h"' '#include "data/storage/sync.h"'
plant src/data/storage/sync.h '#include "data/storage/store.h"'
plant src/data/storage/internal/files.h '#include "data/storage/save_storage.h"'
plant src/state/session.cpp '#include "data/storage/internal/files.h"'
expect fail 'src/data/storage/store.h:1: a public header includes the store'"'"'s inner unit' \
  'src/state/session.cpp:1: includes the store'"'"'s inner unit "data/storage/internal/files.h"' \
  'data/storage/store -> data/storage/sync -> data/storage/store (src/data/storage/store.cpp:2, src/data/storage/sync.h:1)'

# A copy of the real store passes. Its record files already include the file writer; two more
# includes close a cycle of three (writer -> summary -> records -> writer), which fails, named
# with each include.
rm -rf "$tmp/src"
mkdir -p "$tmp/src/data"
cp -R "$(dirname "$check")/../src/data/storage" "$tmp/src/data/"
expect pass "include each other in no cycle"
inner=src/data/storage/internal
includeAt() {  # includeAt FILE HEADER: FILE:LINE of its include of the inner HEADER
  local line
  line=$(grep -n "#include \"data/storage/internal/$2\"" "$tmp/$inner/$1" | cut -d: -f1)
  echo "$inner/$1:${line:?$1 includes no $2}"
}
existing=$(includeAt sync_record_files.cpp file_write.h)
echo '#include "data/storage/internal/document_summary.h"' >>"$tmp/$inner/file_write.cpp"
echo '#include "data/storage/internal/sync_record_files.h"' >>"$tmp/$inner/document_summary.cpp"
expect fail "in a cycle: data/storage/internal/" "$existing" \
  "$(includeAt file_write.cpp document_summary.h)" \
  "$(includeAt document_summary.cpp sync_record_files.h)"

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "check_layers_test: all cases passed"
