/*
 * Paints the bodies of the power sources and checks them by pixel colour and by recorded text.
 * Each test builds a component with supply, has paintBody draw it, and probes the image at points
 * given mostly as fractions of the component's width and height, so they follow its size. Texts
 * are checked through an SvgTextRecorder, which also gives their colour, place and anchor. A
 * contact sheet at the end lays the looks side by side for the eye.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::paintBody;

// The given props are laid key by key over those createComponent set, so any key not named keeps
// the value it had.
CompInstance supply(std::string_view typeId, std::string_view state, Json props = Json::object()) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  for (auto it = props.begin(); it != props.end(); ++it) c.props[it.key()] = it.value();
  return c;
}

// The texts the body drew, in order.
QStringList textsOf(const CompInstance& c) {
  // The recorder must exist before the body is painted, since it is never handed the component and
  // learns of texts only as they are drawn.
  SvgTextRecorder recorder;
  paintBody(c);
  return recorder.texts();
}

TEST(PowerRenderer, ThreePhaseSupplyShowsTheLiveLookOnlyForOn) {
  const CompInstance on = supply("pwr3ph", "on");
  const auto image = paintBody(on);
  const double w = on.w;
  const double h = on.h;
  EXPECT_EQ(image.at(0.5 * w, 0.85 * h), 0xFFF0FDF4u);   // body
  EXPECT_EQ(image.at(0.85 * w, 0.12 * h), 0xFF16A34Au);  // live dot
  EXPECT_EQ(image.at(0.2 * w, 0.5 * h), 0xFFBBF7D0u);    // symbol box

  // Only the exact lower-case text "on" counts as live. An empty, differently cased or unknown
  // state must give the same look as "off".
  for (const char* state : {"off", "", "ON", "running"}) {
    const auto off = paintBody(supply("pwr3ph", state));
    EXPECT_EQ(off.at(0.5 * w, 0.85 * h), 0xFFF8FAFCu) << state;
    EXPECT_EQ(off.at(0.85 * w, 0.12 * h), 0xFFF1F5F9u) << state;  // the header, no dot
    EXPECT_EQ(off.at(0.2 * w, 0.5 * h), 0xFFE2E8F0u) << state;
  }
}

TEST(PowerRenderer, SinglePhaseSupplyIsBlueWhenOn) {
  const CompInstance on = supply("pwr1ph", "on");
  const auto image = paintBody(on);
  EXPECT_EQ(image.at(0.5 * on.w, 0.85 * on.h), 0xFFEFF6FFu);
  EXPECT_EQ(image.at(0.85 * on.w, 0.12 * on.h), 0xFF1348D0u);

  // The body is painted a second time because the recorder did not exist during the first
  // painting. The list compares order too, so moving a text in the renderer breaks this.
  SvgTextRecorder recorder;
  paintBody(on);
  EXPECT_EQ(recorder.texts(), (QStringList{"1-Phase Supply", "220V / 50Hz", "1~", "L    N    PE"}));
  EXPECT_EQ(recorder.find("1~")->color, QColor(0xFF1348D0));
}

TEST(PowerRenderer, RatingLinesShowTheStoredTextsOrTheDefaults) {
  // A missing key, an empty text and a null all fall back to the default. A stored number is shown
  // without a unit, so 400 gives "400 / 50Hz", and 230.0 keeps its decimal point. The generator's
  // kVA differs: its unit is appended to whatever is stored, so 25 gives "25kVA".
  const struct {
    std::string_view typeId;
    Json props;
    const char* rating;
  } cases[] = {
      {"pwr3ph", Json::object(), "380V / 50Hz"},
      {"pwr3ph", {{"voltage", ""}, {"freq", nullptr}}, "380V / 50Hz"},
      {"pwr3ph", {{"voltage", 400}}, "400 / 50Hz"},
      {"pwr3ph", {{"voltage", "400V"}, {"freq", "60Hz"}}, "400V / 60Hz"},
      {"pwr1ph", {{"voltage", ""}}, "220V / 50Hz"},
      {"pwr1ph", {{"voltage", 230.0}}, "230.0 / 50Hz"},
      {"generator", {{"kVA", 10}}, "380V · 10kVA"},
      {"generator", {{"kVA", ""}}, "380V · 10kVA"},
      {"generator", {{"kVA", 25}, {"voltage", "400V"}}, "400V · 25kVA"},
  };
  for (const auto& c : cases) {
    CompInstance comp = supply(c.typeId, "on");
    // Whatever createComponent put there is removed first, so a case without the key tests the
    // renderer's own default and not a stored value.
    comp.props.erase("voltage");
    comp.props.erase("freq");
    comp.props.erase("kVA");
    for (auto it = c.props.begin(); it != c.props.end(); ++it) comp.props[it.key()] = it.value();
    // The body draws other texts as well, so the rating only has to be among them.
    EXPECT_TRUE(textsOf(comp).contains(QString::fromUtf8(c.rating)))
        << c.typeId << " " << c.props.dump() << ": " << textsOf(comp).join("|").toStdString();
  }
}

TEST(PowerRenderer, GeneratorTerminalNamesStayAtTheCatalogueTerminals) {
  // The names must stay over fixed terminal positions, 22 apart from 15 to 103, so the wider body
  // must not spread them. Only their height follows the component, at 0.92 of it.
  for (const double w : {120.0, 200.0}) {
    for (const char* state : {"on", "off"}) {
      CompInstance gen = supply("generator", state);
      gen.w = w;
      SvgTextRecorder recorder;
      paintBody(gen);
      const std::pair<const char*, double> names[] = {
          {"L1", 15}, {"L2", 37}, {"L3", 59}, {"N", 81}, {"PE", 103}};
      for (const auto& [name, x] : names) {
        const SvgTextCall* call = recorder.find(name);
        // find gives null when no such text was drawn, so the test stops here before the pointer
        // is used.
        ASSERT_NE(call, nullptr) << name;
        EXPECT_EQ(call->x, x) << name << " w " << w;
        EXPECT_EQ(call->y, 0.92 * gen.h) << name;
        EXPECT_EQ(call->anchor, TxtAnchor::middle);
      }
      const bool on = std::string_view(state) == "on";
      EXPECT_EQ(recorder.find("L1")->color, QColor(on ? 0xFFDC2626 : 0xFF94A3B8)) << state;
      EXPECT_EQ(recorder.find("PE")->color, QColor(on ? 0xFF16A34A : 0xFF94A3B8)) << state;
      EXPECT_TRUE(recorder.find(on ? "ON" : "OFF")) << state;
    }
  }
}

TEST(PowerRenderer, GeneratorBadgeAndRunningLamp) {
  const CompInstance on = supply("generator", "on");
  const auto lit = paintBody(on);
  // The badge and lamp are probed at fixed distances from the right edge, not at fractions of the
  // width.
  EXPECT_EQ(lit.at(on.w - 5, 8), 0xFFEAB308u);            // lamp over the badge
  EXPECT_EQ(lit.at(on.w - 20, 14), 0xFF22C55Eu);          // badge
  EXPECT_EQ(lit.at(on.w - 13, 0.4 * on.h), 0xFF1E293Bu);  // dark gauge panel

  const auto dark = paintBody(supply("generator", "off"));
  EXPECT_NE(dark.at(on.w - 5, 8), 0xFFEAB308u);   // no lamp
  EXPECT_EQ(dark.at(on.w - 20, 5), 0xFFE2E8F0u);  // the grey badge
  EXPECT_EQ(dark.at(on.w - 13, 0.4 * on.h), 0xFFF1F5F9u);
}

TEST(PowerRenderer, BatteryBarsAndOutlineFollowTheState) {
  const CompInstance on = supply("battery", "on");
  const double w = on.w;
  const double h = on.h;
  const auto lit = paintBody(on);
  const auto dark = paintBody(supply("battery", "off"));
  const QRgb litBars[] = {0xFF15803D, 0xFF166534, 0xFF15803D, 0xFF166534};
  const QRgb darkBars[] = {0xFF4B5563, 0xFF374151, 0xFF4B5563, 0xFF374151};
  for (int i = 0; i < 4; ++i) {
    // The bars start at 0.17h and repeat every 0.14h, and the probe sits 0.05h into each: the last
    // one is read at 0.17 + 0.42 + 0.05 = 0.64h.
    const double y = (0.17 + 0.14 * i + 0.05) * h;
    EXPECT_EQ(lit.at(0.5 * w, y), litBars[i]) << i;
    EXPECT_EQ(dark.at(0.5 * w, y), darkBars[i]) << i;
  }
  EXPECT_EQ(lit.at(0, 0.5 * h), 0xFF22C55Eu);  // outline
  EXPECT_EQ(dark.at(0, 0.5 * h), 0xFF1F2937u);
  EXPECT_EQ(lit.at(0.5 * w, 2 + 0.04 * h), 0xFF22C55Eu);  // contact strip
  EXPECT_EQ(dark.at(0.5 * w, 2 + 0.04 * h), 0xFF374151u);

  // The minus pole is marked with the true minus sign U+2212, so a plain hyphen would fail.
  EXPECT_EQ(textsOf(on), (QStringList{"+", QString(QChar(0x2212))}));
}

TEST(PowerRenderer, PsuIsOneFixedPicture) {
  CompInstance psu = supply("psu", "on");
  // The first picture is kept, then state and Vout change on the same component. Comparing whole
  // images shows that neither reaches the drawing, and the text still reads 24V.
  const QImage on = paintBody(psu).image;
  psu.state = "off";
  psu.props["Vout"] = "12VDC";
  EXPECT_EQ(paintBody(psu).image, on);
  EXPECT_EQ(textsOf(psu), (QStringList{"24V DC", "10A · 240W"}));
  const auto image = paintBody(psu);
  EXPECT_EQ(image.at(0.18 * psu.w, 0.72 * psu.h), 0xFFDC2626u);
  EXPECT_EQ(image.at(0.62 * psu.w, 0.72 * psu.h), 0xFF16A34Au);
}

TEST(ContactSheet, PowerSources) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  // Five types per state and five columns below give each state its own row; the three special
  // cases start the third.
  for (const char* state : {"on", "off"}) {
    for (const char* type : {"pwr3ph", "pwr1ph", "generator", "battery", "psu"}) {
      cells.push_back(catalogCell(type, state, 0, QString("%1 %2").arg(type, state)));
    }
  }
  testing::SheetCell rated = catalogCell("pwr3ph", "on", 0, "pwr3ph 400/60");
  rated.component.props["voltage"] = 400;
  rated.component.props["freq"] = "60Hz";
  cells.push_back(rated);
  testing::SheetCell emptyKva = catalogCell("generator", "on", 0, "gen kVA \"\"");
  emptyKva.component.props["kVA"] = "";
  cells.push_back(emptyKva);
  testing::SheetCell wide = catalogCell("generator", "on", 0, "generator w 200");
  wide.component.w = 200;
  cells.push_back(wide);
  testing::SheetOptions options;
  options.columns = 5;
  options.scale = 3;
  options.maxCellW = 200;
  // This checks only that a result came back. The pictures are not compared with anything.
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_power", options).isEmpty());
}

}  // namespace
}  // namespace korvane
