#include "workspace/dialogs/moved_project_question.h"

#include <QObject>
#include <exception>

#include "core/notifier.h"
#include "ui/overlay/k_toast.h"

namespace korvane {

namespace {

// Lives as a child of the question's card: the card's end ends the subscription.
class MoveWatchOfQuestion : public QObject {
 public:
  using QObject::QObject;
  Subscription moves;
};

}  // namespace

std::optional<QString> ProjectQuestion::movedMessage() const {
  if (!store) return std::nullopt;
  const auto move = moveOfReference(store->movesSince(0), project);
  if (!move) return std::nullopt;
  // A reference by id alone shows no name; the moved document's is the one the user knows.
  return movedWhileDecidingMessage(project.name.isEmpty() ? move->newName : project.name, act);
}

bool ProjectQuestion::tellIfMoved(const QWidget* context) const {
  const auto message = movedMessage();
  if (!message) return false;
  KToast::show(context, *message, KToastType::info);
  return true;
}

void ProjectQuestion::closeOnMove(QWidget* card, std::function<void()> dismiss) const {
  if (!store || !card) return;
  auto* watch = new MoveWatchOfQuestion(card);
  // Weak: the store's own notifier holds the listener.
  const std::weak_ptr<SaveStorage> weakStore = store;
  watch->moves = store->moveCountNotifier().addListener(
      [watch, card, weakStore, project = project, act = act, dismiss = std::move(dismiss)] {
        const ProjectQuestion question{weakStore.lock(), project, act};
        if (!question.tellIfMoved(card)) return;
        watch->moves.reset();  // once: a later move finds the question closed
        dismiss();
      });
}

std::optional<QString> movedRefusal(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProjectMovedError& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

QCoro::Task<std::optional<bool>> confirmAbout(QWidget* context, ConfirmModal modal,
                                              ProjectQuestion about) {
  return showProjectQuestion<bool>(
      context, std::move(about),
      [modal = std::move(modal)](ModalContext<bool> ctx) { return modal.build(ctx); });
}

}  // namespace korvane
