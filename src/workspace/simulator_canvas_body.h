// The simulator page: the widget the simulator route shows for one project (or a new circuit).
// Its state lives in SimulatorPageState, made when the page is and destroyed with it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "workspace/simulator_page_state.h"

namespace korvane {

class SimulatorCanvasBody : public QWidget {
 public:
  // `leading` (the route's back button, may be null) is handed to the toolbar; the page takes it.
  SimulatorCanvasBody(std::optional<QString> projectName, QWidget* leading,
                      SimulatorPageOptions options = {}, QWidget* parent = nullptr);
  ~SimulatorCanvasBody() override;

  const std::optional<QString>& projectName() const { return state_->projectName(); }
  QWidget* leadingControl() const { return leading_; }
  SimulatorPageState& state() { return *state_; }

 private:
  QPointer<QWidget> leading_;
  std::unique_ptr<SimulatorPageState> state_;
};

}  // namespace korvane
