#include "workspace/simulator_canvas_body.h"

namespace korvane {

SimulatorCanvasBody::SimulatorCanvasBody(std::optional<QString> projectName, QWidget* leading,
                                         SimulatorPageOptions options, QWidget* parent)
    : QWidget(parent), leading_(leading) {
  setObjectName("simulator_page");
  if (leading_) {
    // Kept until the toolbar places it.
    leading_->setParent(this);
    leading_->hide();
  }
  state_ = std::make_unique<SimulatorPageState>(std::move(projectName), this, std::move(options));
}

// The state goes first: its closing steps run while the page's widgets still exist.
SimulatorCanvasBody::~SimulatorCanvasBody() { state_.reset(); }

}  // namespace korvane
