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

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "check_layers_test: all cases passed"
