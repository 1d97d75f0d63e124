/*
 * Resolves terminal codes and wire colour names to opaque colours by scanning two constant tables
 * through one shared lookup, keeping no state between calls.
 */
#include "canvas/color_tokens.h"

#include <utility>

namespace korvane {

namespace {

using Entry = std::pair<std::string_view, QRgb>;

constexpr Entry kTerminalColors[] = {
    {"r", 0xFFDC2626}, {"g", 0xFF16A34A},  {"b", 0xFF2563EB},
    {"y", 0xFFCA8A04}, {"bk", 0xFF111827}, {"br", 0xFF92400E},
    {"o", 0xFFEA580C}, {"gr", 0xFF6B7280}, {"w", 0xFFFFFFFF},
};
// Repeats the table's value by hand, so a change to that entry must be made here too.
constexpr QRgb kTerminalFallback = 0xFF6B7280;  // "gr"

constexpr Entry kWireColors[] = {
    {"default", 0xFF64748B}, {"brown", 0xFF92400E},  {"blue", 0xFF1D4ED8},  {"green", 0xFF15803D},
    {"red", 0xFFDC2626},     {"yellow", 0xFFCA8A04}, {"black", 0xFF111827},
};
constexpr QRgb kWireFallback = 0xFF64748B;  // "default"

// Compares whole keys, case included: "bk" passes over "b" to its own entry, while "BK" gets the
// fallback.
template <std::size_t N>
QRgb lookup(const Entry (&table)[N], std::string_view key, QRgb fallback) {
  for (const auto& [name, color] : table) {
    if (name == key) return color;
  }
  return fallback;
}

}  // namespace

QRgb terminalDotColor(std::string_view code) {
  return lookup(kTerminalColors, code, kTerminalFallback);
}

QRgb wireStrokeColor(std::string_view name) { return lookup(kWireColors, name, kWireFallback); }

}  // namespace korvane
