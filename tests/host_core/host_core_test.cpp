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
  EXPECT_EQ(ScaleForDpi(-10, 120), -12);  // a monitor left of the primary one
  EXPECT_EQ(ScaleForDpi(1, 120), 1);
  // 100/96 has no exact binary fraction; 96 × 100 / 96 must still be 100, not 99.
  for (int value = 0; value <= 4000; ++value) {
    ASSERT_EQ(ScaleForDpi(value * 96, 100), value * 100) << value;
  }
  EXPECT_EQ(ScaleForDpi(30'000'000, 192), 60'000'000);  // the product exceeds 32 bits
}

TEST(HostCoreTheme, AppsUseLightThemeDecidesTheTitleBar) {
  EXPECT_EQ(DarkTitleBarFor(0u), std::optional<bool>(true));
  EXPECT_EQ(DarkTitleBarFor(1u), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(2u), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(0xFFFFFFFFu), std::optional<bool>(false));
  EXPECT_EQ(DarkTitleBarFor(std::nullopt), std::nullopt);
}

HandOffRecord Record(const std::u16string& text, std::uint32_t byteCount,
                     std::uint64_t tag = kHandOffTag) {
  return {tag, byteCount, text.c_str()};
}

TEST(HostCoreHandOff, AcceptsOurTaggedTextEndingWithinItsByteCount) {
  const std::u16string link = u"korvan://x";
  const auto full = static_cast<std::uint32_t>((link.size() + 1) * 2);

  HandOffRecord record = Record(link, full);
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(link));

  const std::u16string empty;
  record = Record(empty, 2);  // a later start without arguments
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(u""));

  record = Record(link, full + 7);  // room to spare: the first zero ends the text
  EXPECT_EQ(AcceptedHandOffText(&record), std::optional<std::u16string_view>(link));
}

TEST(HostCoreHandOff, RejectsRecordsThatAreNotOursOrNotTerminatedInside) {
  const std::u16string link = u"korvan://x";
  const auto full = static_cast<std::uint32_t>((link.size() + 1) * 2);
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

}  // namespace
}  // namespace korvane::host
