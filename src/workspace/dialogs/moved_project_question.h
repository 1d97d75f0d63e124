// A question about a listed project (delete it, rename it, remove it from the account) while the
// store may move that project's text to another id: the question closes once the move lands, and
// an answer given through the old reference does nothing, with a message that says so.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/storage/save_storage.h"
#include "ui/overlay/modal.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {

struct ProjectQuestion {
  std::shared_ptr<SaveStorage> store;  // the store that listed the project; none: nothing moves
  ProjectRef project;                  // as listed, with the move count it was read at
  MovedAct act = MovedAct::remove;     // what the answer would do

  // "'<name>' moved while you were deciding; nothing was deleted." (or the act's) once a move
  // since the listing took the project's id; none while the id still names what the user saw.
  std::optional<QString> movedMessage() const;
  // Shows that message as a toast over `context` when there is one; true when it was shown.
  bool tellIfMoved(const QWidget* context) const;
  // Closes the question shown in `card` by `dismiss` once such a move lands, with the message as
  // a toast. The card holds the watch, so it ends with the question.
  void closeOnMove(QWidget* card, std::function<void()> dismiss) const;
};

// The plain message of a ProjectMovedError (the store refused an act through a stale reference);
// none for any other error.
std::optional<QString> movedRefusal(const std::exception_ptr& error);

// Shows the question as showKModal does, closed (with none) once its project moves.
template <typename T, typename Builder>
QCoro::Task<std::optional<T>> showProjectQuestion(QWidget* context, ProjectQuestion about,
                                                  Builder builder) {
  return showKModal<T>(
      context, [about = std::move(about), builder = std::move(builder)](ModalContext<T> ctx) {
        QWidget* card = builder(ctx);
        about.closeOnMove(card, [ctx] { ctx.dismiss(); });
        return card;
      });
}

// confirm() about the project, closed once it moves.
QCoro::Task<std::optional<bool>> confirmAbout(QWidget* context, ConfirmModal modal,
                                              ProjectQuestion about);

}  // namespace korvane
