/*
 * Holds the trace's type lists and small value helpers to hand-written expectations. The lists are
 * checked from two sides: their entries must exist in the catalogue, and typeFlags must turn a
 * type id into the right set of bits, prefixes included. The helper tests then feed in falsy,
 * unparsable and non-finite numbers, and a component whose props are not an object.
 */
#include "engine/trace/trace_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/catalog/catalog.h"
#include "engine/trace/trace_helpers.h"

namespace korvane {
namespace {

// Every listed type id is a catalogue type, except the few the lists name although the
// catalogue never defines them; a typo in a list would silently drop a type.
TEST(TraceTypes, ListsNameCatalogueTypes) {
  const std::set<std::string_view> notInCatalogue = {"wn3", "wn5", "auxblock", "ats"};
  auto check = [&](auto list, const char* name) {
    for (std::string_view t : list) {
      if (notInCatalogue.count(t)) continue;
      EXPECT_TRUE(kCatalog.contains(t)) << name << ": " << t;
    }
  };
  check(kSourceTypes, "source");
  check(kPassThroughTypes, "pass-through");
  check(kLoadTypes, "load");
  check(kThreePhaseMotorTypes, "three-phase motor");
  check(kMotorTypes, "motor");
  check(kCoilTypes, "coil");
  // The name check above cannot notice an entry that went missing, so the count guards the load
  // list against that.
  EXPECT_EQ(kLoadTypes.size(), 24u);
}

TEST(TraceTypes, FlagsAnswerEveryList) {
  struct Case {
    const char* type;
    unsigned flags;
  };
  const Case cases[] = {
      {"pwr3ph", kSourceFlag},
      {"battery", kSourceFlag},
      {"cont_std", kPassThroughFlag | kCoilFlag},
      {"relay_ac", kCoilFlag},
      {"tb2x6", kPassThroughFlag},
      {"trm_bk", kPassThroughFlag},
      {"tx_stepup", kPassThroughFlag},
      {"mot3ph", kLoadFlag | kThreePhaseMotorFlag | kMotorFlag},
      {"mot1ph", kLoadFlag | kMotorFlag},
      {"vfd", kLoadFlag},
      {"bulb", kLoadFlag},
      {"i_ballast", kPassThroughFlag},  // a ballast passes the neutral, it is no load
      {"sw1w_1g", 0},
      {"trm", 0},  // the prefix is "trm_"
      {"", 0},
  };
  // The whole mask is compared, so a surplus bit fails just like a missing one.
  for (const Case& c : cases) EXPECT_EQ(typeFlags(c.type), c.flags) << c.type;
  EXPECT_TRUE(isLoadType("fluoro"));
  EXPECT_FALSE(isLoadType("fl_starter"));
  EXPECT_TRUE(isPassThrough("tbanything"));
}

TEST(TraceHelpers, NumberRules) {
  using trace::firstTruthy;
  using trace::zeroOr;
  const Json zero = 0, text = "abc", v380 = "380V", v400 = 400;
  // Zero, text without a number and the null pointer are passed over; "380V" then gives 380, and
  // 400 is not reached.
  EXPECT_EQ(firstTruthy({&zero, &text, nullptr, &v380, &v400}, 220), 380);
  EXPECT_EQ(firstTruthy({&zero, nullptr}, 220), 220);
  EXPECT_EQ(zeroOr(12, 5), 12);
  EXPECT_EQ(zeroOr(0, 5), 5);
  // A zero fallback is not returned either: the result becomes 1.
  EXPECT_EQ(zeroOr(0, 0), 1);
  EXPECT_TRUE(std::isnan(zeroOr(std::nan(""), 5)));
  EXPECT_TRUE(trace::wholeNumber(219).is_number_integer());
  EXPECT_TRUE(trace::wholeNumber(219.5).is_number_float());
  EXPECT_TRUE(trace::wholeNumber(INFINITY).is_number_float());
  EXPECT_EQ(trace::wholeNumber(NAN), 0);
}

TEST(TraceHelpers, RuntimePropsNeverThrowOnBrokenMaps) {
  CompInstance c;
  c.props = nullptr;
  // Null props become an object here, while the string below is left as it is and the write is
  // dropped.
  trace::setRuntimeProp(c, "_x", 1);
  EXPECT_EQ(c.props["_x"], 1);
  c.props = "broken";
  EXPECT_NO_THROW(trace::setRuntimeProp(c, "_x", 2));
  EXPECT_EQ(c.props, "broken");
  EXPECT_EQ(trace::prop(c, "_x"), nullptr);
}

}  // namespace
}  // namespace korvane
