// The one list of the twenty calculators: identifier (the last segment of its route
// "/calculators/<id>"), title, subtitle and outline-icon code point, in the index's order.
#pragma once

#include <array>
#include <string_view>

namespace korvane {

struct CalcMeta {
  std::string_view id;
  std::string_view title;     // UTF-8
  std::string_view subtitle;  // UTF-8
  char32_t icon;              // outline-icon code point
};

inline constexpr std::array<CalcMeta, 20> kCalcRegistry{{
    {"ohms_law", "Ohm's Law", "V \u00B7 I \u00B7 R \u00B7 P relationships", 0xF5A3},
    {"power", "Power Calculator", "Single & 3-phase power", 0xF101},
    {"motor_flc", "Motor FLC", "Full-load current", 0xF244},
    {"wire_size", "Wire Size", "Recommended CSA / AWG for load", 0xF45A},
    {"voltage_drop", "Voltage Drop", "Drop across a cable run", 0xF328},
    {"residential_load", "Residential Load", "Dwelling demand load", 0xF35E},
    {"lighting_design", "Lighting Design", "Lux, lumens and fixtures", 0xF394},
    {"earthing_conductor", "Earthing Conductor", "IEC / NEC sizing", 0xF4BF},
    {"busbar_sizing", "Busbar Sizing", "Cu / Al bar ampacity", 0xF246},
    {"ground_fault", "Ground Fault Current", "IEC + NEC fault loop", 0xF590},
    {"short_circuit", "Short Circuit Current", "Fault current Isc", 0xF10D},
    {"breaker_sizing", "Breaker Sizing", "Standard breaker ratings", 0xF4C1},
    {"relay_setting", "Relay Setting", "Overcurrent pickup (IDMT)", 0xF4BA},
    {"generator_sizing", "Generator Sizing", "kVA from kW", 0xF468},
    {"generator_fuel", "Generator Fuel", "Fuel consumption", 0xF31E},
    {"resistor_color", "Resistor Color Code", "4 / 5 / 6-band decoder", 0xF41F},
    {"pf_correction", "Power Factor Correction", "Capacitor kVAR", 0xF101},
    {"ups_sizing", "UPS Sizing", "VA from load", 0xF18F},
    {"battery_backup", "Battery Backup Time", "Runtime estimate", 0xF18E},
    {"vfd_speed", "VFD Frequency <> Speed", "Hz to RPM / RPM to Hz", 0xF4DC},
}};

// The first entry whose identifier equals `id` exactly (case-sensitive, not trimmed), or
// nullptr. The entry lives as long as the program.
const CalcMeta* calcMetaFor(std::string_view id);

}  // namespace korvane
