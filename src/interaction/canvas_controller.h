// The bridge between pointer input on the circuit canvas and the open circuit: what lies under a
// point, dragging and dropping components, selection, and the taps and presses that operate
// devices. Driven by method calls in world coordinates (the drop point excepted); every change
// goes through the simulation controller, which records undo entries and re-solves.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/models/component.h"

namespace korvane {

class SimController;
class ViewportNotifier;

// Placed, dropped and dragged components land on multiples of 10 world units.
double snapToGrid(double v);

class CanvasController {
 public:
  // A press shorter than this on an already selected component operates it.
  static constexpr std::chrono::milliseconds kTapLimit{400};
  // How far from a wire's curve a press still takes the wire, in world units.
  static constexpr double kWireHitTolerance = 8;

  // Both must outlive the controller.
  CanvasController(SimController& controller, ViewportNotifier& viewport);

  // The topmost component under the world point: every other component before busbars, busbars
  // before empty panels, the last added first within each.
  std::optional<std::string> hitTest(Point world) const;
  // The last added wire whose curve passes within kWireHitTolerance of the point.
  std::optional<std::string> hitTestWire(Point world) const;
  static Point termWorldPos(const CompInstance& c, const TermDef& t);

  // A drag records one undo entry when it starts; a contactor takes along the auxiliary block
  // mounted on its right side. Ending it snaps to the grid, re-solves, and marks the project
  // dirty when something ended up somewhere new.
  void startDrag(std::string_view id, Point world);
  void dragTo(Point world);
  void endDrag();
  bool dragging() const { return draggedId_.has_value(); }

  // A library card dropped at a point in the canvas's own (screen) coordinates: its top-left
  // corner lands on the grid point nearest the world point. Gives the new id; an unknown type
  // raises the catalogue's ArgumentError.
  std::string dropComponent(std::string_view typeId, Point screen);
  void selectComponent(std::optional<std::string> id);

  // A press on a component that ended without becoming a drag. Operates the component only when
  // it was selected before the press and the press was shorter than kTapLimit.
  void componentTap(std::string_view id, std::chrono::milliseconds pressDuration, Point world,
                    bool wasSelected);
  // Holds a selected push button or foot switch "on" until pointerUpRelease.
  void pointerDownOnComponent(std::string_view id, bool wasSelected);
  // Every release or cancel of the last pointer.
  void pointerUpRelease();
  const std::optional<std::string>& pressedId() const { return pressedId_; }

 private:
  void act(const CompInstance& c, Point world);

  SimController& controller_;
  ViewportNotifier& viewport_;
  std::optional<std::string> draggedId_;
  Point grab_;
  std::optional<std::string> carriedId_;
  Point carriedOffset_;
  // Where the dragged component and its carried block stood when the drag started.
  Point dragStart_;
  Point carriedStart_;
  std::optional<std::string> pressedId_;
};

}  // namespace korvane
