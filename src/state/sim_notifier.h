// The picture of the circuit that the canvas and the workspace's panels draw from, and the
// observable that hands out a new one after every tick, edit and operating action.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/notifier.h"
#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "engine/models/wire.h"
#include "state/shared_parts.h"

namespace korvane {

// One repaint's worth of the circuit. The lists are copies taken when the scene was built, so a
// scene stays valid whatever the circuit does afterwards; readers never change it. A tick's scene
// shares with the last one every component the tick left as it was.
struct Scene {
  SharedParts<CompInstance> components;
  std::vector<WireData> wires;
  SolveResult result;  // the latest tick's, or the empty result while stopped
  std::optional<std::string> selectedId;
  std::optional<std::string> selectedWireId;
  bool running = false;
};

// Notifies on every update, also when the new scene equals the old one: a repaint is asked for.
class SimNotifier : public ChangeNotifier {
 public:
  explicit SimNotifier(Scene scene) : scene_(std::make_shared<const Scene>(std::move(scene))) {}

  const Scene& scene() const { return *scene_; }
  // For a reader that keeps the scene past the next update (a frame being drawn).
  std::shared_ptr<const Scene> sharedScene() const { return scene_; }

  void update(Scene scene) {
    scene_ = std::make_shared<const Scene>(std::move(scene));
    notifyListeners();
  }

 private:
  std::shared_ptr<const Scene> scene_;
};

}  // namespace korvane
