/*
 * Joins the workspace body and its back button in one widget, and sends both ways of leaving, the
 * button and the router's pop guard, through guardedBack(). That coroutine can wait on a dialog
 * while the widget goes away, so it and both callbacks hold the screen through a QPointer. The
 * router is kept by reference and must outlive the screen.
 */
#include "workspace/simulator_screen.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "state/sim_session.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/dialogs/unsaved_changes.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane {
namespace {

constexpr double kGlyphPx = 16;

// A 36 x 36 square that takes every tap inside it, with the back glyph in its centre.
class BackButton : public QWidget {
 public:
  BackButton(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName("sim_back");
    setCursor(Qt::PointingHandCursor);
    UiScale::bind(this,
                  {.fixedSize = QSizeF(SimulatorScreen::kBackSize, SimulatorScreen::kBackSize)});
    // The keyboard runs the same callback as the mouse. It is called without a check here and on
    // release, so onTap must not be empty.
    KeyboardTap::attach(this, [this] { onTap_(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(UiScale::font(this, icons::font(kGlyphPx), kGlyphPx));
    p.setPen(QColor::fromRgba(tokens::kInk));
    p.drawText(rect(), Qt::AlignCenter, icons::text(SimulatorScreen::kBackGlyph));
  }
  // Accepting the press keeps it from passing on to the parent widget.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // A left press dragged off the square and released outside it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      onTap_();
    }
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

SimulatorScreen::SimulatorScreen(Router& router, std::optional<ProjectRef> project,
                                 SimulatorPageOptions options, QWidget* parent)
    : QWidget(parent), router_(router) {
  setObjectName("simulator_page");
  QPointer<SimulatorScreen> self(this);
  auto* back = new BackButton(
      [self] {
        if (self) fireAndForget(self->guardedBack());
      },
      this);
  body_ = new SimulatorCanvasBody(std::move(project), back, std::move(options), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_);
  // The page is never popped directly: system back and the back gesture run the guarded back.
  router_.addPopGuard(this, [self] {
    if (self) fireAndForget(self->guardedBack());
    return false;
  });
}

QWidget* SimulatorScreen::backButton() const { return body_->leadingControl(); }

QCoro::Task<void> SimulatorScreen::guardedBack() {
  QPointer<SimulatorScreen> self(this);
  if (simIsDirty().value()) {
    auto asking = confirmLeavingUnsaved(this);
    const bool leave = co_await std::move(asking);
    if (!leave) co_return;
  }
  // After the wait the screen may be destroyed or hidden, so the pointer is tested first and the
  // router is reached only through it.
  if (!self || !self->isVisible()) co_return;
  self->router_.go(QStringLiteral("/projects"));
}

}  // namespace korvane
