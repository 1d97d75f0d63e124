/*
 * Pins the calculator registry: its ids and their order, a sample of titles, subtitles and icons,
 * and the lookup by id. The lookup hands out pointers into the same table that the order test
 * walks by index.
 */
#include "calculators/calc_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvane {
namespace {

// Both the order and the ids are fixed here, so adding, moving or renaming an entry means changing
// this list too.
TEST(CalcRegistry, TwentyEntriesInOrder) {
  const char* ids[] = {"ohms_law",        "power",
                       "motor_flc",       "wire_size",
                       "voltage_drop",    "residential_load",
                       "lighting_design", "earthing_conductor",
                       "busbar_sizing",   "ground_fault",
                       "short_circuit",   "breaker_sizing",
                       "relay_setting",   "generator_sizing",
                       "generator_fuel",  "resistor_color",
                       "pf_correction",   "ups_sizing",
                       "battery_backup",  "vfd_speed"};
  // The sizes must agree before the loop, which indexes both arrays with one counter.
  ASSERT_EQ(kCalcRegistry.size(), std::size(ids));
  std::set<std::string_view> unique;
  for (std::size_t i = 0; i < kCalcRegistry.size(); ++i) {
    EXPECT_EQ(kCalcRegistry[i].id, ids[i]) << i;
    unique.insert(kCalcRegistry[i].id);
  }
  EXPECT_EQ(unique.size(), kCalcRegistry.size());
  // The texts as they stand: middle dots with spaces, a plain apostrophe.
  EXPECT_EQ(kCalcRegistry[0].title, "Ohm's Law");
  // The two escaped bytes are the UTF-8 form of the middle dot. The space after each pair also
  // ends the hex escape, which would otherwise swallow a following hex digit.
  EXPECT_EQ(kCalcRegistry[0].subtitle, "V \xC2\xB7 I \xC2\xB7 R \xC2\xB7 P relationships");
  EXPECT_EQ(kCalcRegistry[19].title, "VFD Frequency <> Speed");
  EXPECT_EQ(kCalcRegistry[15].subtitle, "4 / 5 / 6-band decoder");
  EXPECT_EQ(kCalcRegistry[1].icon, kCalcRegistry[16].icon);  // power, power-factor correction
}

// Comparing addresses shows that the entry itself is returned, not a copy. Case and surrounding
// spaces count, and an unknown or empty id gives a null pointer.
TEST(CalcRegistry, LookupIsExact) {
  EXPECT_EQ(calcMetaFor("ohms_law"), &kCalcRegistry.front());
  EXPECT_EQ(calcMetaFor("vfd_speed"), &kCalcRegistry.back());
  EXPECT_EQ(calcMetaFor("resistor_color")->title, "Resistor Color Code");
  for (const char* id : {"", "Ohms_Law", " power", "power ", "nope", "calculators"}) {
    EXPECT_EQ(calcMetaFor(id), nullptr) << '"' << id << '"';
  }
}

}  // namespace
}  // namespace korvane
