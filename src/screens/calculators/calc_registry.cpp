/*
 * Turns a calculator identifier into the page widget that shows it. The identifier is first
 * resolved to its registry entry, then matched against a constant table of factories, and an entry
 * without a row there gets the coming-soon page. The entry supplies the page's data, while the
 * table only decides which class is built.
 */
#include "screens/calculators/calc_registry.h"

#include <array>

#include "screens/calculators/coming_soon_calc_screen.h"
#include "screens/calculators/pages/battery_backup_screen.h"
#include "screens/calculators/pages/breaker_sizing_screen.h"
#include "screens/calculators/pages/busbar_sizing_screen.h"
#include "screens/calculators/pages/earthing_conductor_screen.h"
#include "screens/calculators/pages/generator_fuel_screen.h"
#include "screens/calculators/pages/generator_sizing_screen.h"
#include "screens/calculators/pages/ground_fault_screen.h"
#include "screens/calculators/pages/lighting_design_screen.h"
#include "screens/calculators/pages/motor_flc_screen.h"
#include "screens/calculators/pages/ohms_law_screen.h"
#include "screens/calculators/pages/pf_correction_screen.h"
#include "screens/calculators/pages/power_screen.h"
#include "screens/calculators/pages/relay_setting_screen.h"
#include "screens/calculators/pages/residential_load_screen.h"
#include "screens/calculators/pages/resistor_color_screen.h"
#include "screens/calculators/pages/short_circuit_screen.h"
#include "screens/calculators/pages/ups_sizing_screen.h"
#include "screens/calculators/pages/vfd_speed_screen.h"
#include "screens/calculators/pages/voltage_drop_screen.h"
#include "screens/calculators/pages/wire_size_screen.h"
#include "ui/theme/icons.h"

namespace korvane {

namespace {

using CalcScreenFactory = std::unique_ptr<CalcScreen> (*)(const CalcMeta&);

// Gives each page class a function of the same signature, so that its address fits
// CalcScreenFactory and the table can be constexpr. No parent is passed, so the returned pointer
// is the owner until the caller hands the page over.
template <typename Screen>
std::unique_ptr<CalcScreen> make(const CalcMeta& meta) {
  return std::make_unique<Screen>(meta);
}

// The array size in kPages must match its rows: a spare element would have an empty id and a null
// factory.
struct PageRow {
  std::string_view id;
  CalcScreenFactory factory;
};

// One row per calculator; each page replaces its placeholder row when it lands.
constexpr std::array<PageRow, 20> kPages{{
    {"ohms_law", make<OhmsLawScreen>},
    {"power", make<PowerScreen>},
    {"resistor_color", make<ResistorColorScreen>},
    {"motor_flc", make<MotorFlcScreen>},
    {"busbar_sizing", make<BusbarSizingScreen>},
    {"earthing_conductor", make<EarthingConductorScreen>},
    {"wire_size", make<WireSizeScreen>},
    {"voltage_drop", make<VoltageDropScreen>},
    {"vfd_speed", make<VfdSpeedScreen>},
    {"breaker_sizing", make<BreakerSizingScreen>},
    {"short_circuit", make<ShortCircuitScreen>},
    {"ground_fault", make<GroundFaultScreen>},
    {"relay_setting", make<RelaySettingScreen>},
    {"pf_correction", make<PfCorrectionScreen>},
    {"generator_sizing", make<GeneratorSizingScreen>},
    {"generator_fuel", make<GeneratorFuelScreen>},
    {"ups_sizing", make<UpsSizingScreen>},
    {"battery_backup", make<BatteryBackupScreen>},
    {"residential_load", make<ResidentialLoadScreen>},
    {"lighting_design", make<LightingDesignScreen>},
}};

}  // namespace

std::unique_ptr<CalcScreen> buildCalcScreen(std::string_view id) {
  const CalcMeta* meta = calcMetaFor(id);
  // Checked before the table, so a row in kPages without a registry entry is never reached.
  if (!meta) return nullptr;
  for (const PageRow& row : kPages) {
    // For "ohms_law" the first row matches and builds an OhmsLawScreen. The page keeps the address
    // of the entry, which must therefore outlive it.
    if (row.id == meta->id) return row.factory(*meta);
  }
  return make<ComingSoonCalcScreen>(*meta);
}

QString calcGlyph(const CalcMeta& meta) { return icons::text(meta.icon); }

}  // namespace korvane
