#!/usr/bin/env bash
# The Q_OBJECT check on small planted trees: searches by name, casts to Qt's classes and to
# template parameters pass, and a search by type for one of our classes without Q_OBJECT fails,
# named with its file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_qobject_casts.sh"
source "$(dirname "$0")/planted_tree.sh"

plant src/ui/row.h 'class Row : public QWidget {' '  Q_OBJECT' '' ' public:' '};'
plant src/ui/plain.h '// A row without a meta-object of its own.' 'class Plain' \
  '    : public QWidget {' ' public:' '  Plain();' '};'
plant src/ui/later.h 'class Row;' 'struct Later {' '  int n;' '};'
plant src/ui/menu.cpp 'void f(QWidget* w) {' \
  '  for (auto* r : w->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly)) r->hide();' \
  '  auto* p = w->findChild<Plain*>("plain_row");' \
  '  auto* q = qobject_cast<QLabel*>(w);' \
  '}' \
  'template <typename T> T* first(QWidget* w) { return w->findChild<T*>(); }'
expect pass "every class searched for by type has Q_OBJECT"

# By type: no name, an empty name, only the options, or a cast.
plant tests/ui/menu_test.cpp 'TEST(Menu, Rows) {' \
  '  EXPECT_EQ(w.findChildren<Plain*>().size(), 2);' \
  '  auto* p = qobject_cast<const korvane::Plain *>(w.child());' \
  '  auto* q = w.findChild<Plain*>(QString(), Qt::FindDirectChildrenOnly);' \
  '  auto* r = w.findChild<Later*>();' \
  '}'
expect fail 'tests/ui/menu_test.cpp:2: findChildren searches for Plain by type' \
  'tests/ui/menu_test.cpp:3: qobject_cast searches for Plain by type' \
  'tests/ui/menu_test.cpp:4: findChild searches for Plain by type' \
  'tests/ui/menu_test.cpp:5: findChild searches for Later by type' \
  "4 search(es) by type for a class without Q_OBJECT"

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "check_qobject_casts_test: all cases passed"
