/*
 * Builds the table of callbacks that turns gestures into calls on the page. Each callback captures
 * the same page pointer and looks up its controller when it runs, so the table holds no state of
 * its own. Component drags and taps go to the canvas controller and wire drawing to the wiring
 * controller, while the hover, the long-press tip and the bubble's anchor are set directly on the
 * page's notifiers.
 */
#include "workspace/canvas_gesture_bindings.h"

#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "interaction/canvas_controller.h"
#include "interaction/wiring_controller.h"
#include "state/sim_controller.h"
#include "workspace/simulator_page_state.h"

namespace korvane {

ViewportGestureCallbacks canvasGestureBindings(SimulatorPageState& page) {
  SimulatorPageState* s = &page;
  ViewportGestureCallbacks cb;
  cb.hitTestComponent = [s](Point world) { return s->canvasController().hitTest(world); };
  cb.hitTestWire = [s](Point world) { return s->canvasController().hitTestWire(world); };
  // The anchor is a world point, so the delete bubble follows the wire through pan and zoom.
  cb.onWireTap = [s](std::optional<std::string> wireId, std::optional<Point> screen) {
    // The anchor needs both a wire and a tap position; with either absent it is cleared. The test
    // has to come before wireId is moved from below.
    s->wireBubbleAnchor().setValue(
        wireId && screen ? std::optional<Point>(s->viewport().state().screenToWorld(*screen))
                         : std::nullopt);
    s->controller().selectWire(std::move(wireId));
  };
  cb.onDragStart = [s](const std::string& id, Point world) {
    s->canvasController().startDrag(id, world);
  };
  cb.onDragUpdate = [s](Point world) { s->canvasController().dragTo(world); };
  cb.onDragEnd = [s] { s->canvasController().endDrag(); };
  cb.onSelect = [s](std::optional<std::string> id) {
    // A tip left by an earlier long press goes away before the selection changes; a component tap
    // does the same.
    s->longPressTip().setValue(std::nullopt);
    s->canvasController().selectComponent(std::move(id));
  };
  cb.onComponentTap = [s](const std::string& id, std::chrono::milliseconds pressDuration,
                          Point world, bool wasSelected) {
    s->longPressTip().setValue(std::nullopt);
    s->canvasController().componentTap(id, pressDuration, world, wasSelected);
  };
  cb.onComponentPointerDown = [s](const std::string& id, bool wasSelected) {
    s->canvasController().pointerDownOnComponent(id, wasSelected);
  };
  cb.onPointerRelease = [s] { s->canvasController().pointerUpRelease(); };
  cb.onSelectComponent = [s](const std::string& id) { s->canvasController().selectComponent(id); };
  cb.selectedId = [s] { return s->controller().circuit().selectedId(); };
  cb.onDelete = [s] { s->controller().deleteSel(); };
  cb.hitTestTerminal = [s](Point screen, PointerKind kind) {
    // A terminal 17 pixels from the press is within a finger's reach of 20 but outside the 14 used
    // for other pointers.
    const double radius =
        kind == PointerKind::touch ? kTouchTerminalRadius : kPointerTerminalRadius;
    return s->wiringController().hitTestTerminal(screen, radius);
  };
  cb.onTerminalDown = [s](const WireEnd& terminal) {
    // Hover is cleared first, so the terminal being pressed does not stay hovered once the wire
    // starts.
    s->hover().clear();
    s->wiringController().startWire(terminal);
  };
  cb.onWireUpdate = [s](Point screen) { s->wiringController().updateWire(screen); };
  cb.onWireComplete = [s](Point screen) { s->wiringController().completeWire(screen); };
  cb.onWireCancel = [s] { s->wiringController().cancel(); };
  cb.onHover = [s](Point screen) {
    s->hover().set(s->wiringController().hitTestTerminal(screen, kPointerTerminalRadius));
  };
  cb.onHoverExit = [s] { s->hover().clear(); };
  cb.isWiring = [s] { return s->pendingWire().pending(); };
  cb.onLongPress = [s](Point screen) {
    // Takes the touch radius whatever the pointer, unlike hover, which takes the smaller one.
    s->longPressTip().setValue(s->wiringController().hitTestTerminal(screen, kTouchTerminalRadius));
  };
  return cb;
}

}  // namespace korvane
