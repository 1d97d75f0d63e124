/*
 * Pure calculations and decisions for window geometry and program start, worked out from the
 * passed values alone with no state between calls. The two hand-off functions mirror each other:
 * one counts the closing zero into the bytes, the other searches for it within them. Both argument
 * functions share one link test, and the first link found wins.
 */
#include "host_core.h"

#include <algorithm>
#include <cctype>

namespace korvane::host {

// The product is signed and 64 bits wide, so large lengths do not overflow and negative origins
// keep their sign: -10 at 120 is -1200 / 96, cut to -12.
int ScaleForDpi(int value, unsigned dpi) {
  // Integer arithmetic: a scale such as 100/96 has no exact double, which could cut one short.
  return static_cast<int>(static_cast<std::int64_t>(value) * dpi /
                          static_cast<std::int64_t>(kDefaultDpi));
}

WindowGeometry ScaleForDpi(WindowGeometry logical, unsigned dpi) {
  return {{ScaleForDpi(logical.origin.x, dpi), ScaleForDpi(logical.origin.y, dpi)},
          {ScaleForDpi(logical.size.width, dpi), ScaleForDpi(logical.size.height, dpi)}};
}

Size MinimumTrackSize(unsigned dpi) {
  return {ScaleForDpi(kMinimumWindowSize.width, dpi), ScaleForDpi(kMinimumWindowSize.height, dpi)};
}

std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) return std::nullopt;
  return *appsUseLightTheme == 0;
}

std::optional<std::u16string_view> AcceptedHandOffText(const HandOffRecord* record) {
  if (record == nullptr || record->tag != kHandOffTag || record->text == nullptr) {
    return std::nullopt;
  }
  // An odd last byte is dropped: 7 bytes give 3 units.
  const std::size_t units = record->byteCount / sizeof(char16_t);
  for (std::size_t i = 0; i < units; ++i) {
    // The view borrows the record's memory and ends at the first zero; a leading zero gives an
    // empty text, not none.
    if (record->text[i] == u'\0') return std::u16string_view(record->text, i);
  }
  return std::nullopt;
}

// Only the pointer is stored, so the text must outlive the record. Three units give 8 bytes.
HandOffRecord HandOffRecordFor(const char16_t* text, std::size_t units) {
  // A command line holds at most 32767 units, so the count fits easily.
  return {kHandOffTag, static_cast<std::uint32_t>((units + 1) * sizeof(char16_t)), text};
}

StartRole StartRoleFor(MutexState mutex, bool running_window_found, bool has_command_line) {
  // A mutex that could not be created at all must not keep the program from starting.
  if (mutex != MutexState::kAlreadyExisted) return StartRole::kFirstInstance;
  if (!running_window_found || !has_command_line) return StartRole::kLaterWithoutHandOff;
  return StartRole::kLaterWithHandOff;
}

bool IsAppLinkArgument(std::string_view argument) {
  const auto same = [](char a, char b) {
    // Passing a negative char to tolower is undefined, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::any_of(std::begin(kAppLinkSchemes), std::end(kAppLinkSchemes),
                     [&](std::string_view scheme) {
                       // The length test comes first, keeping the index and the comparison within
                       // the argument.
                       return argument.size() > scheme.size() && argument[scheme.size()] == ':' &&
                              std::equal(scheme.begin(), scheme.end(), argument.begin(), same);
                     });
}

std::vector<std::string> LaunchArguments(std::vector<std::string> arguments) {
  const auto link = std::find_if(arguments.begin(), arguments.end(),
                                 [](const std::string& a) { return IsAppLinkArgument(a); });
  if (link == arguments.end()) return arguments;
  return {std::move(*link)};
}

std::vector<char*> LaunchArgv(int argc, char** argv) {
  std::vector<char*> kept;
  for (int i = 1; i < argc; ++i) {
    if (IsAppLinkArgument(argv[i])) {
      kept = {argv[0], argv[i]};
      break;
    }
  }
  if (kept.empty()) kept.assign(argv, argv + argc);
  // Callers must subtract this null from the size to get the argument count.
  kept.push_back(nullptr);
  return kept;
}

}  // namespace korvane::host
