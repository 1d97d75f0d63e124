#include "ui/theme/icons.h"

#include <array>

#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane::icons {

namespace {

// Code points from the Material Icons face's own code-point list.
constexpr std::array<MaterialIcon, 53> kMaterial{{
    {"add", 0xE145},
    {"arrow_back", 0xE5C4},
    {"arrow_forward", 0xE5C8},
    {"autorenew", 0xE863},
    {"battery_charging_full", 0xE1A3},
    {"battery_std", 0xE1A5},
    {"bolt", 0xEA0B},
    {"cable", 0xEFE6},
    {"calculate", 0xEA5F},
    {"check", 0xE5CA},
    {"check_circle_outline", 0xE92D},
    {"chevron_left", 0xE5CB},
    {"chevron_right", 0xE5CC},
    {"close", 0xE5CD},
    {"delete_outline", 0xE92E},
    {"delete_sweep", 0xE16C},
    {"description", 0xE873},
    {"devices", 0xE1B1},
    {"electrical_services", 0xF102},
    {"error_outline", 0xE001},
    {"flash_on", 0xE3E7},
    {"folder_open", 0xE2C8},
    {"home", 0xE88A},
    {"info", 0xE88E},
    {"keyboard_arrow_down", 0xE313},
    {"keyboard_arrow_up", 0xE316},
    {"lightbulb", 0xE0F0},
    {"local_gas_station", 0xE546},
    {"logout", 0xE9BA},
    {"mail_outline", 0xE0E1},
    {"memory", 0xE322},
    {"more_vert", 0xE5D4},
    {"north_east", 0xF1E1},
    {"notifications_none", 0xE7F5},
    {"palette", 0xE40A},
    {"person_add", 0xE7FE},
    {"person_outline", 0xE7FF},
    {"power", 0xE63C},
    {"save", 0xE161},
    {"save_as", 0xEB60},
    {"schedule", 0xE8B5},
    {"settings", 0xE8B8},
    {"shield", 0xE9E0},
    {"show_chart", 0xE6E1},
    {"speed", 0xE9E4},
    {"toggle_on", 0xE9F6},
    {"trending_down", 0xE8E3},
    {"tune", 0xE429},
    {"undo", 0xE166},
    {"view_stream", 0xE8F2},
    {"visibility", 0xE8F4},
    {"visibility_off", 0xE8F5},
    {"warning_amber", 0xF083},
}};

// What each outline icon shows where the design uses it.
constexpr std::array<OutlineIcon, 39> kOutline{{
    {0xF101, "bolt"},                   // power, power-factor correction
    {0xF10D, "error_outline"},          // error toast, short circuit
    {0xF14F, "arrow_back"},             // back button, breadcrumb
    {0xF155, "arrow_forward"},          // "Get started"
    {0xF167, "north_east"},             // status strip arrow
    {0xF18E, "battery_std"},            // battery backup time
    {0xF18F, "battery_charging_full"},  // UPS sizing
    {0xF19C, "notifications_none"},     // announcements bell, notifications
    {0xF1D1, "calculate"},              // calculators
    {0xF1EE, "check_circle_outline"},   // success toast
    {0xF1F1, "check"},                  // message sent
    {0xF1FB, "chevron_right"},          // method panel expander
    {0xF215, "memory"},                 // project tile
    {0xF221, "schedule"},               // project meta line
    {0xF244, "autorenew"},              // motor full-load current
    {0xF246, "view_stream"},            // busbar sizing
    {0xF262, "electrical_services"},    // simulator
    {0xF31E, "local_gas_station"},      // generator fuel
    {0xF328, "trending_down"},          // voltage drop
    {0xF35E, "home"},                   // home, residential load
    {0xF36E, "info"},                   // info toast, about
    {0xF394, "lightbulb"},              // lighting design
    {0xF3B0, "logout"},                 // sign out
    {0xF3B4, "mail_outline"},           // contact
    {0xF3ED, "more_vert"},              // overflow menu
    {0xF41F, "palette"},                // appearance, resistor colour code
    {0xF45A, "cable"},                  // wire size
    {0xF45E, "add"},                    // blank circuit tile
    {0xF468, "power"},                  // generator sizing
    {0xF4B9, "settings"},               // settings
    {0xF4BA, "tune"},                   // relay setting
    {0xF4BF, "shield"},                 // earthing conductor, security
    {0xF4C1, "toggle_on"},              // breaker sizing
    {0xF4DC, "speed"},                  // VFD frequency and speed
    {0xF4DD, "devices"},                // any device
    {0xF564, "person_outline"},         // profile
    {0xF56E, "person_add"},             // create an account
    {0xF590, "flash_on"},               // ground fault current
    {0xF5A3, "show_chart"},             // live simulation, Ohm's law
}};

}  // namespace

std::span<const OutlineIcon> outlineIcons() { return kOutline; }
std::span<const MaterialIcon> materialIcons() { return kMaterial; }

char16_t glyphNamed(std::string_view materialName) {
  for (const auto& icon : kMaterial) {
    if (materialName == icon.name) return icon.glyph;
  }
  return 0;
}

char16_t glyphFor(char32_t outlineCodePoint) {
  for (const auto& icon : kOutline) {
    if (icon.codePoint == outlineCodePoint) return glyphNamed(icon.material);
  }
  return 0;
}

namespace {
QString glyphText(char16_t glyph) { return glyph ? QString(QChar(glyph)) : QString(); }
}  // namespace

QString text(char32_t outlineCodePoint) { return glyphText(glyphFor(outlineCodePoint)); }
QString textNamed(std::string_view materialName) { return glyphText(glyphNamed(materialName)); }

QFont font(double px) {
  QFont f;
  f.setFamily(tokens::kFamilyIcons);
  fonts::setPixelSizeF(f, px);
  return f;
}

}  // namespace korvane::icons
