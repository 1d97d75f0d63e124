#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "core/safe_path.h"
#include "core/uuid.h"

namespace korvane {
namespace {

TEST(SafePathTest, RefusesEmptyDotsAndSeparators) {
  for (const char16_t* text : {u"", u".", u"..", u"a/b", u"a\\b", u"c:", u"/", u"..\\x", u"a:b"}) {
    EXPECT_FALSE(isSafePathComponent(QStringView(text))) << QString::fromUtf16(text).toStdString();
  }
  for (const char16_t* text : {u"a", u".hidden", u"Motor control", u"Ünïcode €", u"a.b"}) {
    EXPECT_TRUE(isSafePathComponent(QStringView(text))) << QString::fromUtf16(text).toStdString();
  }
}

// Names Windows would open as a device, trim into another name, or refuse to create.
TEST(SafePathTest, RefusesNamesWindowsCannotHold) {
  const QString longest(kMaxPathComponentLength, u'x');
  for (const QString& text :
       {QStringLiteral("CON"), QStringLiteral("nul"), QStringLiteral("Aux.json"),
        QStringLiteral("prn.tar.gz"), QStringLiteral("COM1"), QStringLiteral("lpt9.txt"),
        QStringLiteral("NUL .txt"), QStringLiteral("..."), QStringLiteral("name."),
        QStringLiteral("name "), QStringLiteral("tab\there"), QStringLiteral("line\nbreak"),
        QStringLiteral("del\x7f"), QString(1, QChar(0)), longest + u'x'}) {
    EXPECT_FALSE(isSafePathComponent(text)) << text.toStdString();
  }
  for (const QString& text :
       {longest, QStringLiteral("CONSOLE"), QStringLiteral("COM0"), QStringLiteral("COM10"),
        QStringLiteral("my CON"), QStringLiteral("nul-project"), QStringLiteral(" leading blank"),
        QStringLiteral("LPT")}) {
    EXPECT_TRUE(isSafePathComponent(text)) << text.toStdString();
  }
}

TEST(UuidTest, VersionFourTextWithoutBraces) {
  static const QRegularExpression kV4(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  QSet<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const QString id = newUuidV4();
    EXPECT_TRUE(kV4.match(id).hasMatch()) << id.toStdString();
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100);
}

}  // namespace
}  // namespace korvane
