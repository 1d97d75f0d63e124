/*
 * Paints breakers, fuses, residual current devices, the motor protection breaker and the overload
 * relay, and checks how each shows its state. device builds a component in a given state,
 * paintBody draws it, and the tests read single pixels, compare whole images, or list the recorded
 * texts. Whole images are compared where two states must look exactly alike; pixels are probed
 * where a colour or position carries the meaning. Many tests feed in unknown states too, because
 * these must fall back to a resting look.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::nearColor;
using testing::paintBody;

// Opaque ARGB values, so they compare directly with the pixels read from a painted body.
constexpr QRgb kTripRed = 0xFFDC2626;
constexpr QRgb kOnBlue = 0xFF1D4ED8;
constexpr QRgb kOffGrey = 0xFF374151;
constexpr QRgb kBreakerWindow = 0xFFE2E8F0;

// The state is stored as given, whether or not the type knows it, which lets tests pass an empty
// or misspelt one.
CompInstance device(std::string_view typeId, std::string_view state) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  return c;
}

QStringList textsOf(const CompInstance& c) {
  // Create the recorder before painting; it collects the texts drawn from then on.
  SvgTextRecorder recorder;
  paintBody(c);
  return recorder.texts();
}

// The middle of each pole's toggle, as a fraction of the width.
struct BreakerToggles {
  const char* typeId;
  std::vector<double> x;
};

const BreakerToggles kBreakers[] = {{"mcb1p", {0.5}},
                                    {"mcb2p", {0.26, 0.74}},
                                    {"mcb3p", {0.18, 0.49, 0.8}},
                                    {"mcb4p", {0.135, 0.375, 0.615, 0.855}}};

TEST(ProtectionRenderer, BreakerTogglesShowPositionAndStateColour) {
  // Up is the toggle from 0.27h, down from 0.43h, each 0.17h high: probe where only one lies.
  const struct {
    const char* state;
    bool up;
    QRgb color;
  } cases[] = {{"on", true, kOnBlue},      {"off", false, kOffGrey}, {"trip", false, kTripRed},
               {"", false, kOffGrey},      {"ON", false, kOffGrey},  {"tripped", false, kOffGrey},
               {"normal", false, kOffGrey}};
  for (const BreakerToggles& breaker : kBreakers) {
    for (const auto& c : cases) {
      const CompInstance mcb = device(breaker.typeId, c.state);
      const auto image = paintBody(mcb);
      for (const double x : breaker.x) {
        // The raised toggle covers 0.27h to 0.44h and the lowered one 0.43h to 0.60h. 0.31h lies
        // only in the first and 0.56h only in the second, so the probe that misses the toggle must
        // show the window behind it.
        const QRgb upper = image.at(x * mcb.w, 0.31 * mcb.h);
        const QRgb lower = image.at(x * mcb.w, 0.56 * mcb.h);
        EXPECT_EQ(upper, c.up ? c.color : kBreakerWindow) << breaker.typeId << " " << c.state;
        EXPECT_EQ(lower, c.up ? kBreakerWindow : c.color) << breaker.typeId << " " << c.state;
      }
    }
  }
}

TEST(ProtectionRenderer, SinglePoleCapAndIndicatorFollowTheToggle) {
  for (const auto& [state, color] :
       {std::pair{"on", kOnBlue}, std::pair{"trip", kTripRed}, std::pair{"off", kOffGrey}}) {
    const CompInstance mcb = device("mcb1p", state);
    const auto image = paintBody(mcb);
    EXPECT_EQ(image.at(0.5 * mcb.w, 4 + 0.07 * mcb.h), color) << state;  // cap
    EXPECT_EQ(image.at(0.5 * mcb.w, 0.81 * mcb.h), color) << state;      // indicator dot
    // A tenth of the width beside the dot's middle must already be white, which keeps the dot from
    // growing that far.
    EXPECT_EQ(image.at(0.5 * mcb.w + 0.1 * mcb.w, 0.81 * mcb.h), 0xFFFFFFFFu) << state;
  }
  // The two-pole breaker's caps are its fixed pole colours at 0.85 over the grey strip.
  const CompInstance two = device("mcb2p", "trip");
  const auto image = paintBody(two);
  // The expected values match 0xDC2626 laid at 0.85 over 0xE2E8F0: for red, 0.85 * 220 + 0.15 *
  // 226 = 220.9, or about 221. Blending may round either way, hence nearColor. The device is
  // tripped here, yet the caps keep their pole colours.
  EXPECT_TRUE(nearColor(image.at(0.27 * two.w, 4 + 0.07 * two.h), qRgb(221, 67, 68)));
  EXPECT_TRUE(nearColor(image.at(0.73 * two.w, 4 + 0.07 * two.h), qRgb(59, 101, 219)));
}

TEST(ProtectionRenderer, PoleCountLabels) {
  // An empty list is a check too: that body must draw no text at all.
  const struct {
    const char* typeId;
    QStringList texts;
  } cases[] = {{"mcb1p", {"1P"}},       {"mcb2p", {"2P"}},
               {"mcb3p", {"3P"}},       {"mcb4p", {}},
               {"mccb3p", {"MCCB 3P"}}, {"mccb4p", {"MCCB 4P"}},
               {"rcd2p", {"TEST"}},     {"rcd3p", {"TEST"}},
               {"rcd4p", {"TEST"}},     {"spd", {"SPD", "Class II"}},
               {"fuse3p", {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(textsOf(device(c.typeId, "on")), c.texts) << c.typeId;
  }
  SvgTextRecorder recorder;
  const CompInstance one = device("mcb1p", "off");
  paintBody(one);
  const SvgTextCall* label = recorder.find("1P");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->weight, 600);
  // The label grows with the component's width, not its height.
  EXPECT_DOUBLE_EQ(label->size, 0.14 * one.w);
  EXPECT_EQ(label->color, QColor(0xFF94A3B8));
}

TEST(ProtectionRenderer, ResidualCurrentDeviceTripLooksOpen) {
  for (const char* type : {"rcd2p", "rcd3p", "rcd4p"}) {
    // The off picture serves as the reference. Tripped and empty states must equal it in every
    // pixel, and the closed one must differ, so a renderer that ignored the state altogether would
    // fail.
    const QImage off = paintBody(device(type, "off")).image;
    EXPECT_EQ(paintBody(device(type, "trip")).image, off) << type;
    EXPECT_EQ(paintBody(device(type, "")).image, off) << type;
    EXPECT_NE(paintBody(device(type, "on")).image, off) << type;
  }
  // Toggles keep their pole colours: L1 red down at 0.44h, up at 0.28h when closed.
  const CompInstance rcd = device("rcd3p", "off");
  const double x = (0.07 + 0.11) * rcd.w;
  EXPECT_EQ(paintBody(rcd).at(x, 0.55 * rcd.h), 0xFFDC2626u);
  EXPECT_EQ(paintBody(device("rcd3p", "on")).at(x, 0.32 * rcd.h), 0xFFDC2626u);
  EXPECT_EQ(paintBody(rcd).at(0.18 * rcd.w, 0.82 * rcd.h), 0xFFEA580Cu);  // test button
}

TEST(ProtectionRenderer, MouldedCaseBreakerTripHasTheOpenHandle) {
  for (const char* type : {"mccb3p", "mccb4p"}) {
    const CompInstance on = device(type, "on");
    // The probe lies a fixed 6 plus a small share of the height below the top, where the handle's
    // colour tells closed from open.
    const double y = 6 + 0.03 * on.h;
    EXPECT_EQ(paintBody(on).at(0.5 * on.w, y), kOnBlue) << type;
    EXPECT_EQ(paintBody(device(type, "off")).at(0.5 * on.w, y), kOffGrey) << type;
    // Trip has no look of its own here, unlike on the miniature breakers above, where it turns the
    // toggle red.
    EXPECT_EQ(paintBody(device(type, "trip")).image, paintBody(device(type, "off")).image) << type;
  }
}

TEST(ProtectionRenderer, MotorProtectionBreakerShowsTrip) {
  // Only a trip changes the title, turns all three lamps red and brightens the stop button. When
  // on, the lamps have three different colours and the start button is green. An empty state looks
  // the same as off.
  const struct {
    const char* state;
    const char* title;
    QRgb window;
    QRgb lamps[3];
    QRgb start;
    QRgb stop;
  } cases[] = {
      {"trip", "TRIP", 0xFFDC2626, {0xFFDC2626, 0xFFDC2626, 0xFFDC2626}, kOffGrey, 0xFFEF4444},
      {"on", "MPCB", 0xFF16A34A, {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8}, 0xFF16A34A, 0xFFDC2626},
      {"off", "MPCB", 0xFF475569, {kOffGrey, kOffGrey, kOffGrey}, kOffGrey, 0xFFDC2626},
      {"", "MPCB", 0xFF475569, {kOffGrey, kOffGrey, kOffGrey}, kOffGrey, 0xFFDC2626},
  };
  for (const auto& c : cases) {
    const CompInstance mpcb = device("mpcb", c.state);
    const auto image = paintBody(mpcb);
    EXPECT_EQ(textsOf(mpcb), QStringList{c.title}) << c.state;
    EXPECT_EQ(image.at(0.05 * mpcb.w, 0.1 * mpcb.h), c.window) << c.state;
    // The lamps sit at 0.17, 0.47 and 0.77 of the width.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(image.at((0.17 + 0.3 * i) * mpcb.w, 0.5 * mpcb.h), c.lamps[i]) << c.state << i;
    }
    EXPECT_EQ(image.at(0.25 * mpcb.w, 0.85 * mpcb.h), c.start) << c.state;
    EXPECT_EQ(image.at(0.75 * mpcb.w, 0.85 * mpcb.h), c.stop) << c.state;
  }
}

TEST(ProtectionRenderer, FuseIsTheSameInEveryState) {
  for (const char* type : {"fuse1p", "fuse2p", "fuse3p", "fuse4p"}) {
    const CompInstance fuse = device(type, "on");
    const QImage on = paintBody(fuse).image;
    // No state reaches the drawing, not even "blown", so a fuse never shows that it has operated.
    for (const char* state : {"off", "trip", "", "blown"}) {
      EXPECT_EQ(paintBody(device(type, state)).image, on) << type << " " << state;
    }
  }
  // Each cartridge carries its element down the middle.
  const CompInstance fuse = device("fuse4p", "on");
  const auto image = paintBody(fuse);
  // The width less 10 is shared by four slots, each 1.3 cartridges wide, so a gap of 0.3 follows
  // every cartridge. With a width of 114 a slot would be 26 and c 20. The probe x is the slot's
  // start plus half a cartridge, not the middle of the slot.
  const double c = (fuse.w - 10) / (1.3 * 4);
  for (int i = 0; i < 4; ++i) {
    const double x = 0.08 * fuse.w + i * (fuse.w - 10) / 4 + c / 2;
    EXPECT_EQ(image.at(x, 0.5 * fuse.h), 0xFF92400Eu) << i;
    EXPECT_EQ(image.at(x, 0.03 * fuse.h), 0xFF9CA3AFu) << i;  // top cap
  }
}

TEST(ProtectionRenderer, OverloadRelayTripsOnlyOnTrip) {
  const QImage healthy = paintBody(device("olr", "normal")).image;
  // Everything but the exact text "trip" must equal the healthy picture pixel for pixel, including
  // "TRIP" and "tripped".
  for (const char* state : {"off", "on", "", "TRIP", "tripped"}) {
    EXPECT_EQ(paintBody(device("olr", state)).image, healthy) << state;
  }

  const CompInstance olr = device("olr", "trip");
  const double w = olr.w;
  const double h = olr.h;
  const auto tripped = paintBody(olr);
  const auto normal = paintBody(device("olr", "normal"));
  const double link = 0.78 * w + 0.11 * w;
  // Reset button, aux block fill, and the NC link: dashed 3 on, 2 off from 0.3h when tripped.
  EXPECT_EQ(tripped.at(0.39 * w - 0.06 * w, 0.84 * h), 0xFFDC2626u);
  EXPECT_EQ(normal.at(0.39 * w - 0.06 * w, 0.84 * h), 0xFF6B7280u);
  EXPECT_EQ(tripped.at(0.78 * w + 0.05 * w, 0.52 * h), 0xFFFEF2F2u);
  EXPECT_EQ(normal.at(0.78 * w + 0.05 * w, 0.52 * h), 0xFFF0FDF4u);
  // The first dash covers 0 to 3 below 0.3h and the gap 3 to 5, so 1.5 and 4 are the middles of
  // the two. The healthy link is solid, and the same point 4 is green there.
  EXPECT_EQ(tripped.at(link, 0.3 * h + 1.5), 0xFFDC2626u);
  EXPECT_EQ(tripped.at(link, 0.3 * h + 4), 0xFFFEE2E2u);  // the gap
  EXPECT_EQ(normal.at(link, 0.3 * h + 4), 0xFF16A34Au);
  // The thick bimetal strip at its bow's peak: red when tripped, amber when healthy.
  EXPECT_EQ(tripped.at(0.11 * w, 0.475 * h), 0xFFDC2626u);
  EXPECT_EQ(normal.at(0.11 * w, 0.475 * h), 0xFFB45309u);

  SvgTextRecorder recorder;
  // Painted once more because the pictures above were made before the recorder existed.
  paintBody(olr);
  EXPECT_EQ(recorder.texts(), (QStringList{"R", "AUX", "NC", "95-96", "NO", "97-98"}));
  EXPECT_EQ(recorder.find("NC")->color, QColor(0xFFDC2626));
  EXPECT_TRUE(recorder.find("AUX")->mono);
}

TEST(ContactSheet, ProtectionDevices) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  for (const char* type :
       {"mcb1p", "mcb2p", "mcb3p", "mcb4p", "fuse1p", "fuse2p", "fuse3p", "fuse4p", "rcd2p",
        "rcd3p", "rcd4p", "mccb3p", "mccb4p", "mpcb", "spd"}) {
    // Four states per type and eight columns put two types in each row, with a type's states side
    // by side.
    for (const char* state : {"on", "off", "trip", ""}) {
      cells.push_back(catalogCell(type, state, 0, QString("%1 %2").arg(type, state)));
    }
  }
  // The relay stays out of the loop because its healthy state is called "normal" and only a trip
  // changes its look, so two cells show everything.
  cells.push_back(catalogCell("olr", "normal", 0, "olr normal"));
  cells.push_back(catalogCell("olr", "trip", 0, "olr trip"));
  testing::SheetOptions options;
  options.columns = 8;
  options.scale = 2.5;
  // Passes as soon as a non-empty result comes back; whether the devices look right is left to
  // whoever opens the sheet.
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_protection", options).isEmpty());
}

}  // namespace
}  // namespace korvane
