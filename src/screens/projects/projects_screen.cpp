#include "screens/projects/projects_screen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/task_helpers.h"
#include "data/storage/local_save_storage.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "screens/calculators/scroll_column.h"
#include "screens/projects/project_actions.h"
#include "screens/projects/project_tiles.h"
#include "state/project_to_load.h"
#include "state/sim_session.h"
#include "ui/kit/last_press.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "workspace/dialogs/open_dialog.h"

namespace korvane {

namespace {

constexpr double kSidePadding = 24;
constexpr double kSpinnerSize = 36;

struct PageSpacing {
  double topBottom;
  double headerGap;
};
constexpr PageSpacing kDesktopSpacing{40, 32};
constexpr PageSpacing kPhoneSpacing{24, 20};

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

// A quarter-open ring in the brand colour while the first listing runs.
class Spinner : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = 4 * s;
    const double side = kSpinnerSize * s;
    const QRectF ring((width() - side) / 2 + stroke / 2, stroke / 2, side - stroke, side - stroke);
    p.setPen(QPen(tokens::color(tokens::kBrandBlue), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 90 * 16, 270 * 16);
  }
};

// "Your workspace" over "My Projects", and under them the lines naming what a listing could not
// show as a tile (each hidden while there is nothing to name).
QWidget* makeHeader(const std::initializer_list<std::pair<QLabel*, const char*>>& noteLines) {
  auto* header = new QWidget;
  header->setObjectName("projects_header");
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  auto* small = new QLabel("Your workspace", header);
  small->setObjectName("projects_header_small");
  small->setStyleSheet("color: #596475;");
  UiScale::bind(small, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 13, 600}});
  auto* title = new QLabel("My Projects", header);
  title->setObjectName("projects_header_title");
  title->setStyleSheet("color: #071123;");
  UiScale::bind(title, {.textStyle = tokens::TextStyle{tokens::kFamilyHeading, 28, 700, -0.56}});
  column->addWidget(small);
  column->addWidget(title);
  for (const auto& [line, name] : noteLines) {
    line->setParent(header);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet("color: #596475;");
    UiScale::bind(line, {.textStyle = tokens::kBodySmall});
    line->hide();
    column->addWidget(line);
  }
  UiScale::bind(header, {.layoutSpacing = 4});
  return header;
}

// Shows the line with the text, or hides it when there is nothing to name.
void showNoteLine(QLabel* line, const QStringList& names, const QString& text) {
  line->setVisible(!names.isEmpty());
  line->setText(names.isEmpty() ? QString() : text);
}

// The header, then the spinner or the grid, in a centred column at most 1024 wide.
class ProjectsBody : public ScrollColumn {
 public:
  ProjectsBody(QWidget* header, QWidget* spinner, ProjectGrid* grid)
      : ScrollColumn(ProjectsScreen::kMaxColumn + 2 * kSidePadding),
        header_(header),
        spinner_(spinner),
        grid_(grid) {
    header->setParent(this);
    spinner->setParent(this);
    grid->setParent(this);
  }

 protected:
  int place(int width, bool apply) const override {
    const double s = UiScale::of(this);
    const PageSpacing spacing = isMobile(this) ? kPhoneSpacing : kDesktopSpacing;
    const int column = std::max(0, std::min(UiScale::px(this, ProjectsScreen::kMaxColumn),
                                            width - 2 * UiScale::px(this, kSidePadding)));
    const int x0 = (width - column) / 2;
    const int top = qRound(spacing.topBottom * s);
    // The too-large line wraps: its height follows the column's width.
    const int headerH = header_->hasHeightForWidth() ? header_->heightForWidth(column)
                                                     : header_->sizeHint().height();
    const int contentTop = top + headerH + qRound(spacing.headerGap * s);
    int contentH = 0;
    if (spinner_->isVisibleTo(this)) {
      contentH = UiScale::px(this, kSpinnerSize);
      if (apply) spinner_->setGeometry(x0, contentTop, column, contentH);
    } else {
      const QMargins bleed = grid_->shadowBleed();
      const int outerW = column + bleed.left() + bleed.right();
      const int outerH = grid_->heightForWidth(outerW);
      if (apply) grid_->setGeometry(x0 - bleed.left(), contentTop - bleed.top(), outerW, outerH);
      contentH = outerH - bleed.top() - bleed.bottom();
    }
    if (apply) header_->setGeometry(x0, top, column, headerH);
    return contentTop + contentH + top;
  }

 private:
  QWidget* header_;
  QWidget* spinner_;
  ProjectGrid* grid_;
};

}  // namespace

ProjectsScreen::ProjectsScreen(ProjectsScreenOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName("projects_screen");
  if (!options_.validate) {
    options_.validate = [](QWidget* context, std::shared_ptr<SaveStorage> store, ProjectRef project,
                           std::shared_ptr<const ProjectData>* decoded) {
      return validateProjectForNavigation(context, std::move(store), std::move(project), {},
                                          decoded);
    };
  }
  spinner_ = new Spinner;
  spinner_->setObjectName("projects_spinner");
  grid_ = new ProjectGrid(options_.clock ? *options_.clock : systemClock(),
                          options_.timers ? *options_.timers : TimerSource::system());
  grid_->hide();
  tooLarge_ = new QLabel;
  links_ = new QLabel;
  unreadable_ = new QLabel;
  refused_ = new QLabel;
  auto* body = new ProjectsBody(makeHeader({{tooLarge_, "projects_too_large"},
                                            {links_, "projects_links"},
                                            {unreadable_, "projects_unreadable"},
                                            {refused_, "projects_refused"}}),
                                spinner_, grid_);
  body->setObjectName("projects_body");
  scroll_ = new QScrollArea(this);
  // No Tab stop of its own: Tab goes to the controls, and the page scrolls to each.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setObjectName("projects_scroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(body);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  rebuild();
}

// The first show subscribes and lists: a page built and never shown asks the store nothing, and
// a failure of the first listing can already be shown on the window's overlay.
void ProjectsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  followStore();
  storeSub_ = activeStorageNotifier().addListener([this] {
    followStore();
    load();
  });
  load();
  revisionSub_ = projectListRevision().addListener([this] { load(); });
  TimerSource& timers = options_.timers ? *options_.timers : TimerSource::system();
  // Only the relative times move on; the store is not asked again.
  refresh_ = timers.repeating(kRefreshMs, [this] {
    for (QWidget* tile : grid_->tiles()) tile->update();
  });
}

ProjectsScreen::~ProjectsScreen() = default;

void ProjectsScreen::followStore() {
  syncSub_.reset();
  moveSub_.reset();
  if (const auto store = activeStorageNotifier().value()) {
    syncSub_ = store->syncStatusNotifier().addListener([this] { load(); });
    // The cards of a moved project name its old id: new ones are read. An open question about
    // one closes by itself (ProjectQuestion).
    moveSub_ = store->moveCountNotifier().addListener([this] { load(); });
  }
}

void ProjectsScreen::load() {
  if (listing_) {
    relistPending_ = true;
    return;
  }
  listing_ = true;
  fireAndForget(runLoads(QPointer<ProjectsScreen>(this)));
}

// One listing at a time; triggers meanwhile (among them the status changes the listing itself
// publishes) give one more full listing, so a burst costs one pass, not one each.
QCoro::Task<void> ProjectsScreen::runLoads(QPointer<ProjectsScreen> self) {
  do {
    self->relistPending_ = false;
    ++self->loadsStarted_;
    const std::shared_ptr<SaveStorage> store = activeStorageNotifier().value();
    try {
      if (!store) throw StorageError("No project store");
      // The device's rows first, while the backend is asked.
      auto listing = store->listWithNotes([self](QList<ProjectMeta> rows) {
        if (self) self->showRows(std::move(rows));
      });
      ProjectListing found = co_await std::move(listing);
      if (!self) co_return;
      self->showNotes(found.notes);
      self->showRows(std::move(found.rows));
    } catch (...) {
      if (!self) co_return;
      self->relistPending_ = false;
      self->showFailure("Could not load projects: ", std::current_exception());
    }
  } while (self->relistPending_);
  self->listing_ = false;
}

void ProjectsScreen::showRows(QList<ProjectMeta> rows) {
  rows_ = std::move(rows);
  loading_ = false;
  rebuild();
}

void ProjectsScreen::showNotes(const ListingNotes& notes) {
  const QString comma = QStringLiteral(", ");
  showNoteLine(tooLarge_, notes.tooLarge,
               QStringLiteral("Too large to open (over %1 MB), so not listed: %2")
                   .arg(LocalSaveStorage::kMaxDocumentBytes >> 20)
                   .arg(notes.tooLarge.join(comma)));
  showNoteLine(
      links_, notes.links,
      QStringLiteral("Links to files elsewhere, so not listed: %1").arg(notes.links.join(comma)));
  showNoteLine(unreadable_, notes.unreadable,
               QStringLiteral("Files that cannot be opened as projects, so not listed: %1")
                   .arg(notes.unreadable.join(comma)));
  const auto refused = notes.refused.size();
  showNoteLine(refused_, notes.refused,
               QStringLiteral("%1 %2 in your account cannot be opened by this version: %3")
                   .arg(refused)
                   .arg(refused == 1 ? QStringLiteral("project") : QStringLiteral("projects"))
                   .arg(notes.refused.join(comma)));
}

void ProjectsScreen::showFailure(const QString& prefix, std::exception_ptr error) {
  if (loading_) {
    loading_ = false;
    rebuild();
  }
  // A refusal through a card whose project moved did nothing: said plainly, not as a failure.
  if (const auto moved = movedRefusal(error)) {
    KToast::show(this, *moved, KToastType::info);
    return;
  }
  KToast::show(this, prefix + describeException(error), KToastType::error);
}

void ProjectsScreen::rebuild() {
  spinner_->setVisible(loading_);
  grid_->setVisible(!loading_);
  if (!loading_) {
    grid_->setTiles(
        [this] {
          if (options_.push) options_.push("/simulator", QVariant());
        },
        rows_,
        [this](const ProjectMeta& row) {
          const ProjectRef project = ProjectRef::of(row);
          return ProjectTileActions{
              .open = [this, project] { openProject(project); },
              .rename = [this, project] { rename(project); },
              .duplicate = [this, project] { duplicate(project); },
              .remove = [this, row] { remove(row); },
          };
        });
  }
  if (QWidget* body = scroll_->widget()) {
    body->updateGeometry();
    QCoreApplication::postEvent(body, new QEvent(QEvent::LayoutRequest));
  }
}

void ProjectsScreen::openProject(const ProjectRef& project) {
  fireAndForget(runOpen(QPointer<ProjectsScreen>(this), project));
}

QCoro::Task<void> ProjectsScreen::runOpen(QPointer<ProjectsScreen> self, ProjectRef project) {
  // The check reads and decodes the document, and the page that opens takes it instead of
  // reading and decoding the file again.
  std::shared_ptr<const ProjectData> decoded;
  auto checking = self->options_.validate(self, activeStorageNotifier().value(), project, &decoded);
  const bool ok = co_await std::move(checking);
  if (!ok || !self) co_return;
  if (self->options_.push) {
    self->options_.push("/simulator",
                        QVariant::fromValue(ProjectToLoad{project, std::move(decoded)}));
  }
}

void ProjectsScreen::rename(const ProjectRef& project) {
  fireAndForget(runRename(QPointer<ProjectsScreen>(this), project));
}

QCoro::Task<void> ProjectsScreen::runRename(QPointer<ProjectsScreen> self, ProjectRef project) {
  const std::shared_ptr<SaveStorage> store = activeStorageNotifier().value();
  if (ProjectQuestion{store, project, MovedAct::rename}.tellIfMoved(self)) co_return;
  auto showing = showRenameDialog(self, store, project);
  const bool renamed = co_await std::move(showing);
  if (renamed && self) self->load();
}

void ProjectsScreen::duplicate(const ProjectRef& project) {
  // Chosen by the keyboard, whose focus is back on the card's menu: it moves to the copy once
  // the list has been read again.
  if (QWidget* focus = QApplication::focusWidget(); focus && grid_->isAncestorOf(focus)) {
    grid_->focusNewCardNext();
  }
  fireAndForget(runDuplicate(QPointer<ProjectsScreen>(this), project));
}

QCoro::Task<void> ProjectsScreen::runDuplicate(QPointer<ProjectsScreen> self, ProjectRef project) {
  const std::shared_ptr<SaveStorage> store = activeStorageNotifier().value();
  try {
    if (ProjectQuestion{store, project, MovedAct::duplicate}.tellIfMoved(self)) {
      self->grid_->focusNewCardNext(false);
      co_return;
    }
    auto duplicating = duplicateProject(store, project);
    co_await std::move(duplicating);
  } catch (...) {
    if (!self) co_return;
    // No copy comes: a card a later listing brings is no reason to move the focus.
    self->grid_->focusNewCardNext(false);
    self->showFailure("Could not duplicate project: ", std::current_exception());
  }
}

void ProjectsScreen::remove(const ProjectMeta& row) {
  fireAndForget(runRemove(QPointer<ProjectsScreen>(this), row));
}

QCoro::Task<void> ProjectsScreen::runRemove(QPointer<ProjectsScreen> self, ProjectMeta row) {
  const std::shared_ptr<SaveStorage> store = activeStorageNotifier().value();
  try {
    // The card as the user saw it: once a move took its id, that id names another project.
    const ProjectQuestion about{store, ProjectRef::of(row), MovedAct::remove};
    auto checking = hasPendingChanges(store, row);
    const bool pending = co_await std::move(checking);
    if (!self || about.tellIfMoved(self)) co_return;
    auto asking = askDelete(self, row.name, pending, self->options_.accountServer, about);
    const DeleteChoice choice = co_await std::move(asking);
    if (choice == DeleteChoice::review) {
      if (self) self->openProject(ProjectRef::of(row));
      co_return;
    }
    // Answered, yet the move landed first: nothing is deleted.
    if (choice != DeleteChoice::remove || about.tellIfMoved(self)) co_return;
    // Answered by a key, the keyboard goes on from the card that follows, with its ring.
    if (self) self->grid_->focusFollowerOf(&row, LastPress::wasKey());
    // A synced project whose file another program removed is found nowhere here, yet its
    // account copy would return with the next listing: the user decides whether it goes too.
    const bool mayBeInAccount = row.projectId && row.status != SyncStatus::local;
    bool vanished = false;
    try {
      auto removing = store->remove(ProjectRef::of(row));
      co_await std::move(removing);
    } catch (const ArgumentError&) {
      if (!mayBeInAccount) throw;
      vanished = true;
    }
    if (vanished) {
      if (!self) co_return;
      auto asking = askRemoveFromAccount(self, row.name, about);
      if (!co_await std::move(asking) || about.tellIfMoved(self)) {
        if (self) self->grid_->focusFollowerOf(nullptr, false);
        co_return;
      }
      auto removing = store->removeFromAccount(ProjectRef::of(row));
      co_await std::move(removing);
    }
    if (self) self->load();
  } catch (...) {
    if (!self) co_return;
    self->grid_->focusFollowerOf(nullptr, false);
    self->showFailure("Could not delete project: ", std::current_exception());
  }
}

}  // namespace korvane
