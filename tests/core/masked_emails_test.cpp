// Addresses in log lines: every form a log line has been seen to carry keeps only its first
// character and its domain, and a fuzzed line never keeps one readable.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <random>

#include "core/log.h"
#include "support/env_int.h"

namespace korvane {
namespace {

TEST(MaskedEmailsTest, EveryFormOfAddressIsMasked) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"User ada@example.com refused", "User a…@example.com refused"},
      // URL-encoded, as in a redirect's query
      {"email=ada%40example.com&x=1", "e…%40example.com&x=1"},
      {"<ada.lovelace+sim%40mail.example.org>", "<a…%40mail.example.org>"},
      // a domain without a dot
      {"ada@localhost refused", "a…@localhost refused"},
      {"x@y", "x…@y"},
      // quoted local parts, with blanks, an at sign or an escaped quote inside
      {R"(Email "ada lovelace"@example.com is taken)", R"(Email "…@example.com is taken)"},
      {R"(to "ada\"x"@example.com)", R"(to "…@example.com)"},
      {R"(said "hi" to "ada@home"@example.com)", R"(said "hi" to "a…@h…@example.com)"},
      // an accent as a letter and a combining mark, a letter beyond the basic plane
      {"jo\u0308rg@example.com", "j…@example.com"},
      {"re\u0301ne\u0301@b\u00fccher.example", "r…@b\u00fccher.example"},
      {"\U0001D49Cda@example.com", "\U0001D49C…@example.com"},
      {"\u674e\u96f7@example.cn", "\u674e…@example.cn"},
      // an address joined to the text before it
      {"ada@example.com.bob@example.org", "a…@example.com.b…@example.org"},
      {"ada@example.com_bob@example.org", "a…@example.com_…@example.org"},
      {"ada@example.com-bob@example.org", "a…@example.com-b…@example.org"},
      {"ada@bob@example.org", "a…@b…@example.org"},
      {"ada%40example.com.bob%40example.org", "a…%40example.com.b…%40example.org"},
      // the shapes callers already rely on
      {R"(HTTP 422: Email address "alice.smith@example.org" is invalid)",
       R"(HTTP 422: Email address "a…@example.org" is invalid)"},
      {"mailto:ada@example.com.", "mailto:a…@example.com."},
      // no address, or one already masked
      {"no address @ here, 100% sure", "no address @ here, 100% sure"},
      {"email=a…@example.com", "email=a…@example.com"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withMaskedEmails(text), QString::fromUtf8(c.masked));
  }
}

// Pieces of log lines: addresses in each form above and the text around them.
class AddressLineMaker {
 public:
  explicit AddressLineMaker(unsigned seed) : random_(seed) {}

  // A line of a few pieces; each address put in is also listed in addresses.
  QString line(QStringList* addresses) {
    QString text;
    const int pieces = pick(1, 6);
    for (int i = 0; i < pieces; ++i) {
      if (pick(0, 2) == 0) {
        text += noise();
        continue;
      }
      if (!text.isEmpty()) text += oneOf({"", "", ".", "_", "-", " ", "\"", "=", "/"});
      const QString address = this->address();
      addresses->append(address);
      text += address;
    }
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  QString oneOf(std::initializer_list<const char*> choices) {
    return QString::fromUtf8(*(choices.begin() + pick(0, int(choices.size()) - 1)));
  }
  QString word() {
    QString w;
    const int length = pick(2, 7);
    for (int i = 0; i < length; ++i) {
      w += oneOf({"a", "d", "x", "7", "\u00f6", "o\u0308", "\u674e", "\U0001D49C", "Z", "e\u0301"});
    }
    return w;
  }
  QString localPart() {
    switch (pick(0, 3)) {
      case 0:
        return word();
      case 1:
        return word() + oneOf({".", "+", "_", "-", "%2B"}) + word();
      case 2:
        return "\"" + word() + oneOf({" ", "@", "\\\"", ","}) + word() + "\"";
      default:
        return word() + "." + word() + "." + word();
    }
  }
  QString domain() {
    switch (pick(0, 2)) {
      case 0:
        return word();  // no dot
      case 1:
        return word() + ".org";
      default:
        return word() + "-" + word() + "." + word() + ".example";
    }
  }
  QString address() { return localPart() + oneOf({"@", "@", "%40"}) + domain(); }
  QString noise() {
    return oneOf({" ",  ", ",    "(", ")",   "<", ">", ": ", "\"", "'",    "=",
                  "\n", "text ", "@", "%40", ".", "_", "-",  "…",  "100%", "\\"});
  }

  std::mt19937 random_;
};

unsigned fuzzSeed() { return unsigned(testing::envInt("KORVANE_MASK_SEED", 20261215)); }

int fuzzLines() { return int(testing::envInt("KORVANE_MASK_LINES", 20000)); }

TEST(MaskedEmailsTest, AFuzzedLineNeverKeepsAnAddressReadable) {
  // Whatever is left before an at sign is the mask's "…", the at sign before it, or a
  // character that no local part holds.
  static const QRegularExpression readable(
      QStringLiteral("[\\p{L}\\p{M}\\p{N}._!#$%&'*+/=?^`{|}~\"-](?:@|%40)"));
  static const QRegularExpression atSign(QStringLiteral("@|%40"));
  const unsigned seed = fuzzSeed();
  AddressLineMaker maker(seed);
  for (int i = 0; i < fuzzLines(); ++i) {
    QStringList addresses;
    const QString line = maker.line(&addresses);
    const QString masked = withMaskedEmails(line);
    SCOPED_TRACE(QStringLiteral("seed %1, line %2: %3 -> %4")
                     .arg(seed)
                     .arg(i)
                     .arg(line, masked)
                     .toStdString());
    for (auto it = readable.globalMatch(masked); it.hasNext();) {
      const auto match = it.next();
      // "%40%40": the first at sign's last digit stands before the second.
      const bool afterAtSign = match.captured().startsWith(u'0') && match.capturedStart() >= 2 &&
                               masked.mid(match.capturedStart() - 2, 3) == QStringLiteral("%40");
      ASSERT_TRUE(afterAtSign) << "readable at " << match.capturedStart();
    }
    for (const QString& address : addresses) {
      ASSERT_FALSE(masked.contains(address)) << address.toStdString();
    }
    ASSERT_EQ(masked.count(atSign), line.count(atSign)) << "no at sign is lost";
    ASSERT_EQ(withMaskedEmails(masked), masked) << "masking twice changes nothing";
  }
}

}  // namespace
}  // namespace korvane
