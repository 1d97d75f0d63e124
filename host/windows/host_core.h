// The host program's rules that need no Windows: DPI scaling of window geometry, the minimum
// window size, the title-bar decision and the check of a later start's hand-off record. Built
// natively too, so the Linux suite tests them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane::host {

inline constexpr unsigned kDefaultDpi = 96;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct WindowGeometry {
  Point origin;
  Size size;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The smallest outer size the main window may be dragged to, in logical pixels.
inline constexpr Size kMinimumWindowSize{956, 748};

// A logical length at `dpi`: value × dpi ÷ 96, truncated toward zero (12.5 becomes 12).
int ScaleForDpi(int value, unsigned dpi);
WindowGeometry ScaleForDpi(WindowGeometry logical, unsigned dpi);
Size MinimumTrackSize(unsigned dpi);

// The title bar's dark mode from the user's "AppsUseLightTheme" value: 0 is dark, any other
// value light, and a missing value leaves the title bar as the system drew it.
std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The launch hand-off a later start sends with WM_COPYDATA.
inline constexpr std::uint64_t kHandOffTag = 0x4B52564E;  // "KRVN"

struct HandOffRecord {
  std::uint64_t tag = 0;
  std::uint32_t byteCount = 0;
  const char16_t* text = nullptr;
};

// The record's text without its terminating zero, or none when the record is not ours: another
// tag, no text, or no zero unit within its byte count. Never reads past the byte count.
std::optional<std::u16string_view> AcceptedHandOffText(const HandOffRecord* record);

}  // namespace korvane::host
