// Numbers a document may hold that the program itself never writes (turns of a million degrees,
// a fan speed of 1e10): the page opens the file, paints the component, finds it under a tap and
// shows its properties without leaving the range of the arithmetic it does.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <optional>

#include "canvas/component_render/timer_renderer.h"
#include "canvas/viewport.h"
#include "ui/kit/ui_scale.h"
#include "workspace/canvas_stack.h"
#include "workspace/props_panel/choice_buttons.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using Json = nlohmann::ordered_json;

class NumbersFromFileTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    clock.setTimeOfDay(23, 59);  // the time switch's largest minute
    setTimeSwitchClock(&clock);
  }
  void TearDown() override {
    setTimeSwitchClock(nullptr);
    SimulatorPageTest::TearDown();
  }

  // A document of one component of `type` at (40, 40), its "rot" and properties as given.
  static QString documentOf(const char* type, const Json& rot, const Json& props) {
    const CompInstance c = createComponent(type, 40, 40);
    Json doc = Json::parse(ProjectSerializer::encode({c}, {}, "Far", "p-far", {}));
    Json& saved = doc["comps"][c.id];
    saved["rot"] = rot;
    for (const auto& [key, value] : props.items()) saved["P"][key] = value;
    return QString::fromStdString(doc.dump());
  }

  QPoint windowPointOf(const CompInstance& c) {
    const Point q = page->state().viewport().state().worldToScreen({c.x + c.w / 2, c.y + c.h / 2});
    const double ui = UiScale::of(page->canvasStack());
    return page->canvasStack()->mapTo(window, QPointF(q.x * ui, q.y * ui)).toPoint();
  }

  // The pixels of the component's box that differ from the canvas far from it.
  int paintedIn(const CompInstance& c) {
    const QImage image = window->grab().toImage();
    const QPoint centre = windowPointOf(c);
    const QRgb far = image.pixel(windowPointOf(c) + QPoint(300, 300));
    int painted = 0;
    for (int dy = -30; dy <= 30; ++dy) {
      for (int dx = -30; dx <= 30; ++dx) painted += image.pixel(centre + QPoint(dx, dy)) != far;
    }
    return painted;
  }

  // The index of the active fan-speed button, none when no button is active.
  std::optional<int> activeSpeed(const std::string& id) {
    auto* block = findByKey<PropsPanel>(page, "props_panel")->lowerBlock();
    auto* row =
        dynamic_cast<P3Row*>(block->widgetFor(QString::fromStdString(id) + ":choice:Fan Speed"));
    if (!row) return std::nullopt;
    const auto buttons = static_cast<ChoiceButtons*>(row->control())->buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i]->active()) return static_cast<int>(i);
    }
    return std::nullopt;
  }
};

TEST_F(NumbersFromFileTest, OutOfRangeTurnsAndSpeedsOpenPaintHitAndShowInRange) {
  struct Case {
    const char* what;
    const char* type;
    Json rot;
    Json props;
    int turn;                        // as loaded: the file's, cut to an int
    std::optional<int> speedButton;  // the fan-coil's active button, from 0
  } cases[] = {
      {"a turn past the body pictures' key", "fuse1p", 524648, Json::object(), 524648, {}},
      {"a turn cut to the least int", "bulb", -1e10, Json::object(), INT_MIN, {}},
      {"a time switch turned at 23:59", "timer_tsw", 6250, Json::object(), 6250, {}},
      {"a fan speed past an int", "fancoil", 0, {{"speed", 1e10}}, 0, 4},
      {"a fan speed below one", "fancoil", 90, {{"speed", -1e10}}, 90, 0},
      {"a fan speed as text, as the engine reads it", "fancoil", 0, {{"speed", "7"}}, 0, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    store->docs.insert("Far", documentOf(k.type, k.rot, k.props));
    open("Far");
    nextFrame();
    ASSERT_EQ(componentCount(), 1u);
    const CompInstance c = sim().circuit().components().front();
    EXPECT_EQ(c.rot, k.turn);  // a turn stays as the file gives it
    EXPECT_GT(paintedIn(c), 100);
    tapAt(window, windowPointOf(c));
    flushEvents();
    EXPECT_EQ(sim().circuit().selectedId(), std::optional<std::string>(c.id));
    EXPECT_EQ(activeSpeed(c.id), k.speedButton);
    closePage();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    flushEvents();
  }
}

}  // namespace
}  // namespace korvane
