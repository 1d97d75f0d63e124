/*
 * Checks the host's decisions that need no real window: scaling for a monitor's DPI, the title
 * bar's theme, the hand-off of a command line, the role of a start and the arguments passed on.
 * Most tests walk a table of inputs and expected results. For the hand-off, HandOffRecordFor is
 * the sending side and AcceptedHandOffText the receiving side; they are tested apart with
 * hand-made records and then together. Records only point at their text, so the strings have to
 * outlive them.
 */
#include "host_core.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::host {
namespace {

struct DpiCase {
  unsigned dpi;
  WindowGeometry window;
  Size minimum;
};

TEST(HostCoreDpi, ScalesTheStartWindowAndTheMinimumSize) {
  // The origin is scaled along with the size. At 168 DPI the factor is 1.75, so 10 becomes 17,
  // 1280 becomes 2240 and the minimum of 956 by 748 becomes 1673 by 1309.
  const WindowGeometry start{{10, 10}, {1280, 720}};
  const DpiCase cases[] = {
      {96, {{10, 10}, {1280, 720}}, {956, 748}},
      {120, {{12, 12}, {1600, 900}}, {1195, 935}},  // 12.5 is cut to 12
      {144, {{15, 15}, {1920, 1080}}, {1434, 1122}},
      {168, {{17, 17}, {2240, 1260}}, {1673, 1309}},
  };
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ScaleForDpi(start, c.dpi), c.window);
    EXPECT_EQ(MinimumTrackSize(c.dpi), c.minimum);
  }
}

TEST(HostCoreDpi, TruncatesTowardZeroWithoutFloatingPointLoss) {
  // The exact value is -12.5; rounding down would give -13 and move the window by a pixel.
  EXPECT_EQ(ScaleForDpi(-10, 120), -12);  // a monitor left of the primary one
  EXPECT_EQ(ScaleForDpi(1, 120), 1);
  // 100/96 has no exact binary fraction; 96 × 100 / 96 must still be 100, not 99.
  for (int value = 0; value <= 4000; ++value) {
    ASSERT_EQ(ScaleForDpi(value * 96, 100), value * 100) << value;
  }
  EXPECT_EQ(ScaleForDpi(30'000'000, 192), 60'000'000);  // the product exceeds 32 bits
}

TEST(HostCoreTheme, AppsUseLightThemeDecidesTheTitleBar) {
  // Zero means a dark title bar and the non-zero values tried here mean a light one. A missing
  // setting gives no answer instead of a default, so the caller can tell the two apart.
  EXPECT_EQ(DarkTitleBarFor(0u), std::optional<bool>(true));
  EXPECT_EQ(DarkTitleBarFor(1u), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(2u), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(0xFFFFFFFFu), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(std::nullopt), std::nullopt);
}

// The byte count is passed in separately so that a test can state a wrong one. The record keeps
// the pointer from c_str(), so a temporary string must not be used once the statement has ended.
HandOffRecord Record(const std::u16string& text, std::uint32_t byteCount,
                     std::uint64_t tag = kHandOffTag) {
  return {tag, byteCount, text.c_str()};
}

TEST(HostCoreHandOff, AcceptsOurTaggedTextEndingWithinItsByteCount) {
  const std::u16string link = u"korvan://x";
  // Ten characters and the closing zero at two bytes each make 22 bytes.
  const auto full = static_cast<std::uint32_t>((link.size() + 1) * 2);

  HandOffRecord record = Record(link, full);
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(link));

  const std::u16string empty;
  record = Record(empty, 2);  // a later start without arguments
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(u""));

  // The count now claims 29 bytes, more than the string holds, so reading must stop at the zero
  // and not run on to the count.
  record = Record(link, full + 7);  // room to spare: the first zero ends the text
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(link));
}

TEST(HostCoreHandOff, RejectsRecordsThatAreNotOursOrNotTerminatedInside) {
  const std::u16string link = u"korvan://x";
  const auto full = static_cast<std::uint32_t>((link.size() + 1) * 2);
  // With 22 bytes as the full count, 20 leaves the zero out entirely and 21 covers only its first
  // byte. Both must be refused, because a text without its zero inside the count has no proven
  // end.
  const struct {
    const char* name;
    HandOffRecord record;
  } cases[] = {
      {"wrong tag", Record(link, full, 0x4B52564F)},
      {"no text", {kHandOffTag, full, nullptr}},
      {"byte count stops before the zero", Record(link, full - 2)},
      {"odd byte count cuts the zero in half", Record(link, full - 1)},
      {"no bytes", Record(link, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AcceptedHandOffText(&c.record), std::nullopt) << c.name;
  }
  EXPECT_EQ(AcceptedHandOffText(nullptr), std::nullopt);
}

TEST(HostCoreHandOff, ALaterStartsRecordCountsItsTextAndZeroAndIsAcceptedAsSent) {
  // The first text has 46 characters, so with its zero it takes 47 × 2 = 94 bytes; the second has
  // 24 and takes 50.
  const struct {
    std::u16string text;
    std::uint32_t byteCount;
  } cases[] = {
      {u"app.korvan.simulator://login-callback?code=abc", 94},
      {u"\"korvan://open?name=a b\"", 50},
      {u"", 2},  // a start without arguments still sends its zero
  };
  for (const auto& c : cases) {
    // The length is given without the zero; the function adds it to the byte count itself.
    const HandOffRecord record = HandOffRecordFor(c.text.c_str(), c.text.size());
    EXPECT_EQ(record.tag, kHandOffTag);
    EXPECT_EQ(record.byteCount, c.byteCount);
    EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(c.text));
  }
}

TEST(HostCoreStart, TheMutexAndTheRunningWindowDecideTheRole) {
  // A window found by its title counts only when the mutex already existed. A mutex that could not
  // be created still makes a first instance, so the program starts anyway. Handing off needs both
  // a window and a command line.
  const struct {
    MutexState mutex;
    bool windowFound;
    bool hasCommandLine;
    StartRole role;
  } cases[] = {
      {MutexState::kCreated, false, true, StartRole::kFirstInstance},
      {MutexState::kCreated, true, true, StartRole::kFirstInstance},  // another program's title
      {MutexState::kFailed, true, true, StartRole::kFirstInstance},
      {MutexState::kAlreadyExisted, true, true, StartRole::kLaterWithHandOff},
      {MutexState::kAlreadyExisted, false, true, StartRole::kLaterWithoutHandOff},
      {MutexState::kAlreadyExisted, true, false, StartRole::kLaterWithoutHandOff},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartRoleFor(c.mutex, c.windowFound, c.hasCommandLine), c.role)
        << static_cast<int>(c.mutex) << " " << c.windowFound << " " << c.hasCommandLine;
  }
}

// A link a launcher split at a quote it did not escape: the toolkit sees the link alone.
TEST(HostCoreLaunch, ALinkAmongTheArgumentsIsTheOnlyOneHandedOn) {
  using Args = std::vector<std::string>;
  struct Case {
    Args given;
    Args handedOn;
  };
  // A link is recognised by its scheme in either letter case, directly followed by a colon:
  // "korvan" alone and "korvanx:" do not count. The first link wins and drops everything before
  // and after it.
  const Case cases[] = {
      {{"korvan://auth?code=1", "-platformpluginpath", "\\\\host\\share", ""},
       {"korvan://auth?code=1"}},
      {{"-platform", "offscreen", "KORVAN:x"}, {"KORVAN:x"}},
      {{"App.Korvan.Simulator://open", "-style", "x"}, {"App.Korvan.Simulator://open"}},
      {{"korvan:%zz", "-plugin", "evil"}, {"korvan:%zz"}},  // malformed, still a link
      {{"korvan://a", "korvan://b"}, {"korvan://a"}},
      {{"-platform", "offscreen"}, {"-platform", "offscreen"}},  // no link: all stay
      {{"korvan", "korvanx://y", "https://korvan:1"},
       {"korvan", "korvanx://y", "https://korvan:1"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchArguments(c.given), c.handedOn);

    // the same through a C argument vector, the program first and a null after the rest
    std::vector<std::string> texts = {"korvane"};
    texts.insert(texts.end(), c.given.begin(), c.given.end());
    std::vector<char*> argv;
    // The pointers are taken only once the list is complete, since adding strings could move the
    // earlier ones and leave their pointers dangling.
    for (std::string& text : texts) argv.push_back(text.data());
    const std::vector<char*> kept = LaunchArgv(static_cast<int>(argv.size()), argv.data());
    // The two extra entries are the program and the closing null. A wrong size stops the test, as
    // the indexing below relies on it.
    ASSERT_EQ(kept.size(), c.handedOn.size() + 2);
    // This compares the pointers themselves, so the program's entry must be the original one and
    // not a copy.
    EXPECT_EQ(kept.front(), argv.front());
    EXPECT_EQ(kept.back(), nullptr);
    for (std::size_t i = 0; i < c.handedOn.size(); ++i) EXPECT_EQ(kept[i + 1], c.handedOn[i]);
  }
}

}  // namespace
}  // namespace korvane::host
