#include "data/storage/save_storage.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ComputeDuplicateName, CountsOnFromTheLargestCopyNumber) {
  struct Case {
    QString name;
    QStringList existing;
    QString expected;
  };
  const Case cases[] = {
      {"Panel", {}, "Panel (2)"},
      {"Panel", {"Panel", "Panel (2)", "Panel (5)"}, "Panel (6)"},
      {"Panel (5)", {"Panel", "Panel (5)"}, "Panel (6)"},
      // Only "<base><one white space>(<digits>)" takes part, compared exactly.
      {"Panel",
       {"Panel A", "Panel(3)", "Panel  (3)", "panel (4)", "Panel (x)", "Panel ()"},
       "Panel (2)"},
      {"Panel", {"Panel\t(4)", QStringLiteral("Panel\u00a0(3)")}, "Panel (5)"},
      {"Panel", {"Panel (3) copy", "Panel (007)"}, "Panel (8)"},
      // Only one trailing group is removed; other text stays.
      {"Panel (2) (3)", {}, "Panel (2) (2)"},
      {"Panel (2)x", {}, "Panel (2)x (2)"},
      // A name that is only a blank and a number has the empty base.
      {" (3)", {}, " (2)"},
      {" (3)", {" (9)", "x (12)"}, " (10)"},
      // A number beyond 64 bits takes no part; the largest 64-bit one still has a successor.
      {"Panel", {"Panel (99999999999999999999)", "Panel (3)"}, "Panel (4)"},
      {"Panel", {"Panel (9223372036854775807)"}, "Panel (9223372036854775808)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computeDuplicateName(c.name, c.existing), c.expected)
        << c.name.toStdString() << " / " << c.existing.join("|").toStdString();
  }
}

TEST(FindExistingNameCaseInsensitive, TrimsAndLowerCasesBothSides) {
  EXPECT_EQ(findExistingNameCaseInsensitive("  motor room ", {"Pump", "Motor Room"}), "Motor Room");
  EXPECT_EQ(findExistingNameCaseInsensitive("motor room", {}), std::nullopt);
  EXPECT_EQ(findExistingNameCaseInsensitive("Pump", {"pump ", "PUMP"}), "pump ") << "first match";
  // Unicode lower-casing, not just ASCII.
  EXPECT_EQ(findExistingNameCaseInsensitive(QStringLiteral("ÉTAGE"), {QStringLiteral("étage")}),
            QStringLiteral("étage"));
  // An empty or blank name only finds a blank name.
  EXPECT_EQ(findExistingNameCaseInsensitive("", {"Pump"}), std::nullopt);
  EXPECT_EQ(findExistingNameCaseInsensitive("  ", {"Pump", "\t"}), "\t");
}

ProjectMeta row(const QString& name, std::int64_t micros) {
  ProjectMeta m;
  m.name = name;
  m.savedAt = UtcTime::fromMicros(micros);
  return m;
}

TEST(CompareProjectsByActivity, LaterFirstThenNameWithoutCase) {
  EXPECT_LT(compareProjectsByActivity(row("b", 2), row("a", 1)), 0);
  EXPECT_GT(compareProjectsByActivity(row("a", 1), row("b", 2)), 0);
  EXPECT_LT(compareProjectsByActivity(row("alpha", 5), row("Beta", 5)), 0);
  EXPECT_GT(compareProjectsByActivity(row("Beta", 5), row("alpha", 5)), 0);
  EXPECT_EQ(compareProjectsByActivity(row("Alpha", 5), row("alpha", 5)), 0);
  // Not trimmed: a leading blank sorts before letters.
  EXPECT_LT(compareProjectsByActivity(row(" zed", 5), row("alpha", 5)), 0);
  // Instants, whatever the zone they were written in.
  ProjectMeta a = row("a", 0), b = row("b", 0);
  a.savedAt = *UtcTime::parse(u"2024-05-01T12:00:00+02:00");
  b.savedAt = *UtcTime::parse(u"2024-05-01T10:30:00Z");
  EXPECT_GT(compareProjectsByActivity(a, b), 0);
}

}  // namespace
}  // namespace korvane
