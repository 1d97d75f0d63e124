// The page at "/simulator": the workspace for the project the navigation named (or a new
// circuit), a back button at the toolbar's left end, and a guard so that a circuit with unsaved
// changes is not left without asking.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "workspace/simulator_page_state.h"

namespace korvane {

class Router;
class SimulatorCanvasBody;

class SimulatorScreen : public QWidget {
 public:
  static constexpr double kBackSize = 36;
  static constexpr char32_t kBackGlyph = 0xF14F;

  SimulatorScreen(Router& router, std::optional<ProjectRef> project,
                  SimulatorPageOptions options = {}, QWidget* parent = nullptr);

  SimulatorCanvasBody* body() const { return body_; }
  QWidget* backButton() const;

  // Back: with unsaved changes asks first (Save runs the page's save hook; a failure or a
  // cancelled dialog stays), then goes to "/projects" while the page is still on screen.
  QCoro::Task<void> guardedBack();

 private:
  Router& router_;
  SimulatorCanvasBody* body_ = nullptr;
};

}  // namespace korvane
