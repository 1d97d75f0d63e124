// The host program's rules that need no Windows: DPI scaling of window geometry, the minimum
// window size, the title-bar decision, what a start does with the single-instance mutex, and the
// building and checking of a later start's hand-off record, and the arguments a start hands on.
// Built natively too, so the Linux suite tests them (and the Linux program uses the last).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The record a later start sends: its zero-terminated command-line text, the byte count
// covering `units` UTF-16 units and the zero after them.
HandOffRecord HandOffRecordFor(const char16_t* text, std::size_t units);

// What a start does, from the single-instance mutex and, for a later start, the running window.
enum class MutexState { kCreated, kAlreadyExisted, kFailed };
enum class StartRole {
  kFirstInstance,        // opens the window and runs the message loop
  kLaterWithoutHandOff,  // exits at once: no running window, or no command-line text at all
  kLaterWithHandOff,     // hands its command line to the running window, then exits
};
StartRole StartRoleFor(MutexState mutex, bool running_window_found, bool has_command_line);

// The application's own link schemes, as the scheme registrar registers them (the same as the
// deep-link source's).
inline constexpr std::string_view kAppLinkSchemes[] = {"korvan", "app.korvan.simulator"};

// Whether an argument is a link of the application: one of its schemes (in any case) and ":".
// Nothing more is checked, so that a malformed link still counts as one.
bool IsAppLinkArgument(std::string_view argument);

// The arguments after the program name that the application is given. When one is a link of the
// application, that link alone: a launcher that does not quote a crafted link may split it into
// several arguments, and the UI toolkit would read the rest as its own options
// ("-platformpluginpath \\host\share"). Otherwise every argument.
std::vector<std::string> LaunchArguments(std::vector<std::string> arguments);

// The same for a C argument vector (the program name first): the program and the link only when
// there is one, otherwise all of it. The pointers are argv's own, followed by a null.
std::vector<char*> LaunchArgv(int argc, char** argv);

}  // namespace korvane::host
