// Replacing the open circuit: the Open Project dialog (which also deletes saved projects), the
// opening of a chosen project with its load report or the version gate, the check the projects
// screen runs before it opens a project on the simulator page, and the question before clearing.
#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/notifier.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/dialogs/update_flow.h"

class QVBoxLayout;

namespace korvane {

class ArrowFocusGroup;
class ElidedLabel;
class SaveStorage;
class SimController;
struct ProjectData;

// The row's "✕": a 24 × 24 rounded box whose colours follow the hover over 120 ms.
class PiDelBtn : public QAbstractButton {
 public:
  static constexpr double kSize = 24;
  static constexpr int kHoverMs = 120;

  explicit PiDelBtn(std::function<void()> onDelete, QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  QColor borderColor() const;
  QColor fillColor() const;
  QColor crossColor() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void setHovered(bool hovered);

  bool hovered_ = false;
  double hoverT_ = 0;
  QPointer<QVariantAnimation> hoverAnimation_;
};

// One saved project: glyph, name, meta line and the delete button. A tap opens it, and so do
// Enter and Space once the keyboard has reached it.
class ProjItem : public QWidget {
 public:
  ProjItem(const ProjectMeta& row, std::function<void()> onOpen, std::function<void()> onDelete,
           QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  ElidedLabel* nameLabel() const { return name_; }
  PiDelBtn* deleteButton() const { return delete_; }
  // "1 components · 0 wires · 03 Mar 2025 09:05": counts stay plural, the time is local.
  static QString fmtMeta(const ProjectMeta& row);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<void()> onOpen_;
  ElidedLabel* name_ = nullptr;
  PiDelBtn* delete_ = nullptr;
  bool hovered_ = false;
};

// The dialog's body: the rows of its OpenModalState, rebuilt after a delete and after the store
// moved a project to another id (a row names the id it was listed under). The rows and their
// delete buttons are one Tab stop: Up and Down move between the rows, Right and Left between a
// row and its delete button.
class OpenModal : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kEmpty[] = "No saved projects yet.";
  static constexpr double kListMaxHeight = 320;

  // The whole dialog, titled "Open Project": closes with the chosen row's project. store: the one
  // that listed the rows, whose moves the dialog follows (none: it follows nothing).
  static QWidget* build(QList<ProjectMeta> projects, QPointer<SimController> controller,
                        ModalContext<ProjectRef> ctx, std::shared_ptr<SaveStorage> store = {});

  const OpenModalState& state() const { return state_; }

  // Asks, deletes, lists again and shows the new list; a failure is shown and the list stays. A
  // question about a row whose project moved closes, and its answer deletes nothing.
  static QCoro::Task<void> deleteProject(QPointer<OpenModal> self, ProjectMeta row);

 private:
  OpenModal(QList<ProjectMeta> projects, QPointer<SimController> controller,
            ModalContext<ProjectRef> ctx, std::shared_ptr<SaveStorage> store);
  void showRows();
  void placeRows();
  // Reads the rows again: after a move, those shown name ids that may be other projects' now.
  static QCoro::Task<void> relist(QPointer<OpenModal> self);
  // The scroll of the list follows the keys.
  void keepInView(QWidget* member);

  OpenModalState state_;
  QPointer<SimController> controller_;
  ModalContext<ProjectRef> ctx_;
  std::shared_ptr<SaveStorage> store_;
  Subscription moveSub_;
  QVBoxLayout* rows_ = nullptr;
  ArrowFocusGroup* keys_ = nullptr;
};

// Lists the store's projects, lets the user choose one and opens it. A failing listing is shown
// and no dialog opens.
QCoro::Task<void> showOpenDialog(QWidget* context, SimController& controller,
                                 UpdateFlowOptions flow = {});

// Opens the project (a row's: by its id when it has one) in place of the circuit, asking first
// about unsaved changes; shows the load report, the version gate or the failure.
QCoro::Task<void> openProjectWithHandling(QWidget* context, SimController& controller,
                                          ProjectRef project, UpdateFlowOptions flow = {});

// Whether the projects screen may open the project on the simulator page: false for a newer
// document, an unreadable one, or a load report the user did not proceed from. The document it
// read and decoded goes to `decoded`, when the caller gave one, for the open that follows.
QCoro::Task<bool> validateProjectForNavigation(
    QWidget* context, std::shared_ptr<SaveStorage> store, ProjectRef project,
    UpdateFlowOptions flow = {}, std::shared_ptr<const ProjectData>* decoded = nullptr);

// The question before clearing: true when the user chose "Clear".
QCoro::Task<bool> confirmClear(QWidget* context);
// Asks, then clears the circuit (which can be undone).
QCoro::Task<void> showClearDialog(QWidget* context, SimController& controller);

}  // namespace korvane
