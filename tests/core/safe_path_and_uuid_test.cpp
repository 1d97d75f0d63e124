/*
 * Checks which texts may become file names and which may serve as record ids, and the form of new
 * ids. isSafePathComponent is the wider rule, for names a person might choose; isRecordId is
 * narrower, so that different ids cannot end up as one file. newUuidV4 is tied to the narrower
 * rule, since its output must be accepted as an id.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "core/safe_path.h"
#include "core/uuid.h"

namespace korvane {
namespace {

TEST(SafePathTest, RefusesEmptyDotsAndSeparators) {
  // A backslash and a colon are refused along with the slash: on Windows they separate folders and
  // mark a drive or a stream.
  for (const char16_t* text : {u"", u".", u"..", u"a/b", u"a\\b", u"c:", u"/", u"..\\x", u"a:b"}) {
    EXPECT_FALSE(isSafePathComponent(QStringView(text))) << QString::fromUtf16(text).toStdString();
  }
  // A dot is fine at the start or in the middle of a name; only names such as "." and ".." above
  // are refused for it.
  for (const char16_t* text : {u"a", u".hidden", u"Motor control", u"Ünïcode €", u"a.b"}) {
    EXPECT_TRUE(isSafePathComponent(QStringView(text))) << QString::fromUtf16(text).toStdString();
  }
}

// Names Windows would open as a device, trim into another name, or refuse to create.
TEST(SafePathTest, RefusesNamesWindowsCannotHold) {
  // One byte per character, so this name meets the cap exactly. It is accepted below, while the
  // same name with one more x is refused.
  const QString longest(kMaxPathComponentBytes, u'x');
  // Device names count in either case and with an extension, even with a blank before the dot, as
  // in "NUL .txt". The superscript digits one to three count as port digits too.
  for (const QString& text : {QStringLiteral("CON"),
                              QStringLiteral("nul"),
                              QStringLiteral("Aux.json"),
                              QStringLiteral("prn.tar.gz"),
                              QStringLiteral("COM1"),
                              QStringLiteral("lpt9.txt"),
                              QStringLiteral("NUL .txt"),
                              QStringLiteral("..."),
                              QStringLiteral("name."),
                              QStringLiteral("name "),
                              QStringLiteral("tab\there"),
                              QStringLiteral("line\nbreak"),
                              QStringLiteral("del\x7f"),
                              QString(1, QChar(0)),
                              longest + u'x',
                              QStringLiteral("CONIN$"),
                              QStringLiteral("conout$.log"),
                              QStringLiteral("COM\u00b9"),
                              QStringLiteral("lpt\u00b2.txt"),
                              QStringLiteral("LPT\u00b3"),
                              QStringLiteral("COM0"),
                              QStringLiteral("lpt0.json"),
                              QStringLiteral("CLOCK$"),
                              QStringLiteral("a<b"),
                              QStringLiteral("a>b"),
                              QStringLiteral("say \"hi\""),
                              QStringLiteral("a|b"),
                              QStringLiteral("why?"),
                              QStringLiteral("*.korvan")}) {
    EXPECT_FALSE(isSafePathComponent(text)) << text.toStdString();
  }
  // Near misses that must stay usable: COM10 has one digit too many, "my CON" only contains a
  // device name, and U+00B4 is an accent, not a superscript digit.
  for (const QString& text :
       {longest, QStringLiteral("CONSOLE"), QStringLiteral("CLOCK"), QStringLiteral("COM10"),
        QStringLiteral("my CON"), QStringLiteral("nul-project"), QStringLiteral(" leading blank"),
        QStringLiteral("LPT"), QStringLiteral("CONIN"), QStringLiteral("COM\u00b4"),
        QStringLiteral("100% & more")}) {
    EXPECT_TRUE(isSafePathComponent(text)) << text.toStdString();
  }
}

// Linux and macOS count bytes: 200 bytes of UTF-8 leave room for every name made from an id.
TEST(SafePathTest, LimitsTheUtf8Length) {
  const QString cjk100(100, QChar(0x6587));  // 100 characters, 300 bytes
  EXPECT_FALSE(isSafePathComponent(cjk100));
  EXPECT_TRUE(isSafePathComponent(QString(66, QChar(0x6587))));   // 198 bytes
  EXPECT_FALSE(isSafePathComponent(QString(67, QChar(0x6587))));  // 201 bytes
  // U+00E9 takes two bytes, so 100 of them meet the cap exactly, while 67 of the three-byte
  // characters above are already over it. The limit follows bytes, not characters.
  EXPECT_TRUE(isSafePathComponent(QString(100, QChar(0xe9))));    // 200 bytes
  EXPECT_FALSE(isSafePathComponent(QString(101, QChar(0xe9))));
  // The longest name made from an accepted id still fits 255 bytes.
  const QString id(kMaxPathComponentBytes, u'x');
  ASSERT_TRUE(isSafePathComponent(id));
  // The suffix adds 43 bytes, so an id at the cap of 200 gives a name of 243. A longer suffix or a
  // higher cap has to keep the sum within 255.
  const QString backupTemp = id + ".local-backup-1772706030123.json.AbCdEf.tmp";
  EXPECT_LE(backupTemp.toUtf8().size(), 255);
}

// Ids name files: only the form the program makes, so no two ids can meet in one file name.
TEST(SafePathTest, AnIdIsLowerCaseLettersDigitsAndDashesOnly) {
  const QString made = newUuidV4();
  // An id need not be a UUID: short ones such as "p1" pass as well.
  for (const QString& text : {made, QStringLiteral("p1"), QStringLiteral("user-1"),
                              QStringLiteral("3f2b8c1e-0a4d-4c2e-9b1a-7d6e5f4a3b2c")}) {
    EXPECT_TRUE(isRecordId(text)) << text.toStdString();
  }
  const QString upper = made.toUpper();
  // Stricter than a path component: " leading blank" and "a.b" pass there, but a blank or a dot is
  // refused here. "com0" and "nul" hold only allowed characters and are still refused, as device
  // names. The last entry is one character over the cap.
  for (const QString& text :
       {upper,                              // the same file as `made` where case is ignored
        QStringLiteral("{") + made + u'}',  // QUuid's braced form
        QStringLiteral("com0"), QStringLiteral("lpt0"), QStringLiteral("nul"),
        QStringLiteral("COM0"), QStringLiteral("CLOCK$"), QStringLiteral("clock$"),
        QStringLiteral(" ") + made,  // leading blank
        made + QChar(0x00a0),        // trailing no-break space
        QChar(0x202e) + made,        // right-to-left override
        made + QChar(0x2028),        // line separator
        made + QChar(0x0085),        // next line (C1 control)
        QStringLiteral("p_1"), QStringLiteral("p.1"), QStringLiteral(".."), QString(),
        QString(kMaxPathComponentBytes + 1, u'a')}) {
    EXPECT_FALSE(isRecordId(text)) << text.toStdString();
  }
}

TEST(UuidTest, VersionFourTextWithoutBraces) {
  // The 4 that opens the third group is the version, and 8, 9, a or b opening the fourth is the
  // variant. The anchors rule out braces, and the character sets rule out upper case.
  static const QRegularExpression kV4(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  QSet<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const QString id = newUuidV4();
    EXPECT_TRUE(kV4.match(id).hasMatch()) << id.toStdString();
    seen.insert(id);
  }
  // A set keeps one copy of equal ids, so a single repeat would leave fewer than 100.
  EXPECT_EQ(seen.size(), 100);
}

}  // namespace
}  // namespace korvane
