/*
 * Ties the table of migration steps to the catalog and checks how the steps are run. A step is
 * filed under the version it starts from; it runs if that version is not below the stored one and
 * is below the target, and the component then gets the target version. The last test covers the
 * report, where some kinds of entry count as visible and silent ones do not.
 */
#include "data/component_migrations.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "data/catalog/catalog.h"
#include "data/migration_report.h"

namespace korvane {
namespace {

TEST(ComponentMigrationsTest, EveryVersionTwoTypeHasAStepAtVersionOne) {
  std::size_t withSteps = 0;
  for (const CompDef& def : kCatalog) {
    const MigrationSteps* steps = kComponentMigrations.find(def.id);
    if (def.version == 1) {
      EXPECT_EQ(steps, nullptr) << def.id;
      continue;
    }
    ++withSteps;
    ASSERT_NE(steps, nullptr) << def.id;
    ASSERT_EQ(steps->size(), 1u) << def.id;
    EXPECT_EQ(steps->begin()->first, 1) << def.id;
  }
  EXPECT_EQ(withSteps, 9u);
  // Nine catalog types were matched above, so a table of nine holds no step for an id the catalog
  // lacks.
  EXPECT_EQ(kComponentMigrations.size(), 9u);
  EXPECT_EQ(kComponentMigrations.find("nope"), nullptr);
}

TEST(ComponentMigrationsTest, TheRegisteredStepsKeepTheComponent) {
  CompInstance c = createComponent("thermostat", 5, 6);
  // A new component already has the current version; it is set back to look like one stored
  // earlier.
  c.defVersion = 1;
  c.props["setpoint"] = 30;
  const CompInstance out = migrateComponent(c, 2);
  EXPECT_EQ(out.defVersion, 2);
  EXPECT_EQ(out.props, c.props);
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.terminals, c.terminals);

  CompInstance plain = createComponent("bulb", 0, 0);
  plain.defVersion = 0;
  EXPECT_EQ(migrateComponent(plain, 1).defVersion, 1) << "no entry: only the version moves";
}

// This and the two functions below leave a letter in the name, which then spells which steps ran
// and in what order.
CompInstance appendA(CompInstance c) {
  c.name += "a";
  return c;
}
CompInstance appendB(CompInstance c) {
  c.name += "b";
  return c;
}
CompInstance appendC(CompInstance c) {
  c.name += "c";
  return c;
}
CompInstance throwing(CompInstance) { throw std::runtime_error("bad step"); }

TEST(ComponentMigrationsTest, StepsRunInOrderFromTheStoredVersion) {
  // Versions 2 and 5 have no step, and the run passes over such gaps: from 2 to 5 it skips step 1
  // and runs 3 and 4, giving "bc".
  const MigrationSteps steps = {{1, appendA}, {3, appendB}, {4, appendC}, {6, appendC}};
  struct Case {
    int from;
    int to;
    const char* name;
  };
  const Case cases[] = {
      {1, 6, "abc"},  // steps 1, 3 and 4; 6 is not below the target
      {2, 5, "bc"},  {4, 5, "c"},
      {5, 6, ""},    {INT_MIN, 2, "a"},  // a wildly old version only visits the registered steps
      {3, 3, ""},
  };
  for (const Case& c : cases) {
    CompInstance comp;
    comp.defVersion = c.from;
    const CompInstance out = applyMigrationSteps(comp, c.to, &steps);
    EXPECT_EQ(out.name, c.name) << c.from << " -> " << c.to;
    EXPECT_EQ(out.defVersion, c.to);
  }
  EXPECT_EQ(applyMigrationSteps(CompInstance{}, 4, nullptr).defVersion, 4);

  const MigrationSteps failing = {{1, appendA}, {2, throwing}};
  CompInstance comp;
  // The step's error reaches the caller as it was thrown.
  EXPECT_THROW(applyMigrationSteps(comp, 3, &failing), std::runtime_error);
}

TEST(MigrationReportTest, VisibleAndNotEmpty) {
  const auto entry = [](MigrationKind kind) { return ComponentMigrationEntry{"1", "", kind, 0}; };
  MigrationReport empty;
  EXPECT_FALSE(empty.hasVisibleEntries());
  EXPECT_FALSE(empty.isNotEmpty());

  MigrationReport silentOnly{{entry(MigrationKind::silent), entry(MigrationKind::silent)}};
  EXPECT_FALSE(silentOnly.hasVisibleEntries());
  EXPECT_TRUE(silentOnly.isNotEmpty());

  for (MigrationKind kind :
       {MigrationKind::wiresDropped, MigrationKind::failed, MigrationKind::newerVersion}) {
    // One visible entry is enough, even after a silent one.
    MigrationReport r{{entry(MigrationKind::silent), entry(kind)}};
    EXPECT_TRUE(r.hasVisibleEntries()) << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace korvane
