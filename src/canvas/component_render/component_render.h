// The type dispatch of component bodies, the placeholder, the thumbnail painter and the terminal
// dots. The renderer routines themselves are in renderers.h, one source file per family.
#pragma once

#include <QPainter>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/models/component.h"

namespace korvane {

// The signatures a renderer routine can have: the component alone, with the canvas clock, or
// with the table's constant argument for the type id (a colour or kind word, a count, a flag).
using PlainRenderer = void (*)(QPainter&, const CompInstance&);
using ClockRenderer = void (*)(QPainter&, const CompInstance&, double t);
using NameRenderer = void (*)(QPainter&, const CompInstance&, std::string_view);
using CountRenderer = void (*)(QPainter&, const CompInstance&, int);
using FlagRenderer = void (*)(QPainter&, const CompInstance&, bool);
using Renderer =
    std::variant<PlainRenderer, ClockRenderer, NameRenderer, CountRenderer, FlagRenderer>;
using RenderArg = std::variant<std::monostate, std::string_view, int, bool>;

// How a type's body follows time besides what its component holds: not at all, the time of
// day to the minute (so a picture of it keeps for the minute), or the canvas clock (it is drawn
// afresh every frame).
enum class BodyTime { none, minuteOfDay, canvasClock };

// One row of the dispatch table: a type id, its routine and the routine's constant argument.
struct RenderRoute {
  std::string_view typeId;
  Renderer routine;
  RenderArg arg;
  BodyTime time = BodyTime::none;
};

// The dispatch table in its order (the first row that names a type id serves it).
std::span<const RenderRoute> renderRoutes();
const RenderRoute* findRenderRoute(std::string_view typeId);

// How the type's body follows time; a type without a route draws the (still) placeholder.
BodyTime bodyTime(std::string_view typeId);
// Whether the component's body changes from one frame to the next with the canvas clock alone:
// a clock-drawn body that is on (a motor turning, a buzzer sounding) or a tube that flickers.
bool bodyMoves(const CompInstance& c);
// The minute of the local day (0 up to 1440) that bodies following it show.
int bodyMinuteOfDay();

// Draws the component's body through its type's routine; a type id without one draws the
// placeholder. The caller has set the canvas to the component's box.
void paintComponentBody(QPainter& p, const CompInstance& c, double t);

// The body at t = 0, then the terminal dots: the library's thumbnails.
void paintComponent(QPainter& p, const CompInstance& c);

// A dot of radius 6 in the terminal's colour with a white ring of width 2, for every terminal in
// list order.
void paintTerminals(QPainter& p, const CompInstance& c);
// One such dot centred on `centre`.
void paintTerminalDot(QPainter& p, QPointF centre, QRgb color);

// The grey box of a type without a picture.
void placeholder(QPainter& p, const CompInstance& c);

// Test-only: while a recorder lives, every paintComponentBody call on this thread is recorded.
class RenderCallRecorder {
 public:
  struct Call {
    std::string typeId;
    double t = 0;
  };

  RenderCallRecorder();
  ~RenderCallRecorder();
  RenderCallRecorder(const RenderCallRecorder&) = delete;
  RenderCallRecorder& operator=(const RenderCallRecorder&) = delete;

  const std::vector<Call>& calls() const { return calls_; }

 private:
  friend void paintComponentBody(QPainter&, const CompInstance&, double);
  std::vector<Call> calls_;
  RenderCallRecorder* previous_;
};

}  // namespace korvane
