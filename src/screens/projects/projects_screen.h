// The first page of the Simulator tab: the active store's projects as tiles, newest first, after
// a tile that starts a blank circuit. It lists the store afresh whenever the store is replaced, a
// project's sync state changes, the store moves a project to another id or a project is saved
// elsewhere; one listing runs at a time and the triggers that arrive meanwhile fold into one
// more. A question about a card whose project moved closes, and an act through such a card does
// nothing; a toast says so.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "data/storage/save_storage.h"

class QLabel;
class QScrollArea;

namespace korvane {

class Clock;
class ProjectGrid;
struct ProjectData;

struct ProjectsScreenOptions {
  // The router's push; "/simulator" with a ProjectToLoad as extra opens that project, without one
  // a new circuit.
  std::function<void(const QString& location, QVariant extra)> push;
  const Clock* clock = nullptr;   // none: the system's
  TimerSource* timers = nullptr;  // none: the system's
  bool accountServer = true;      // false: a deleted project is gone from this computer only
  // Whether a project may be opened, leaving the document it read and decoded in `decoded`;
  // none: validateProjectForNavigation.
  std::function<QCoro::Task<bool>(QWidget* context, std::shared_ptr<SaveStorage> store,
                                  ProjectRef project, std::shared_ptr<const ProjectData>* decoded)>
      validate;
};

class ProjectsScreen : public QWidget {
 public:
  static constexpr int kRefreshMs = 30000;
  static constexpr double kMaxColumn = 1024;

  explicit ProjectsScreen(ProjectsScreenOptions options, QWidget* parent = nullptr);
  ~ProjectsScreen() override;

  bool loading() const { return loading_; }
  const QList<ProjectMeta>& rows() const { return rows_; }
  QLabel* tooLargeLine() const { return tooLarge_; }
  QLabel* linksLine() const { return links_; }
  QLabel* unreadableLine() const { return unreadable_; }
  QLabel* refusedLine() const { return refused_; }
  ProjectGrid* grid() const { return grid_; }
  // How many listings have started; a test reads it to see the coalescing.
  int loadsStarted() const { return loadsStarted_; }
  // Whether a listing runs now (its answer would replace the tiles).
  bool listing() const { return listing_; }

  // A listing now, or one more after the one under way.
  void load();
  // Each acts on the row's project (ProjectRef::of): by its id, since names may repeat.
  void openProject(const ProjectRef& project);
  void rename(const ProjectRef& project);
  void duplicate(const ProjectRef& project);
  void remove(const ProjectMeta& row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static QCoro::Task<void> runLoads(QPointer<ProjectsScreen> self);
  static QCoro::Task<void> runOpen(QPointer<ProjectsScreen> self, ProjectRef project);
  static QCoro::Task<void> runRename(QPointer<ProjectsScreen> self, ProjectRef project);
  static QCoro::Task<void> runDuplicate(QPointer<ProjectsScreen> self, ProjectRef project);
  static QCoro::Task<void> runRemove(QPointer<ProjectsScreen> self, ProjectMeta row);

  void followStore();
  void showRows(QList<ProjectMeta> rows);
  // The lines naming what the listing could not show as tiles; each hidden for none.
  void showNotes(const ListingNotes& notes);
  void showFailure(const QString& prefix, std::exception_ptr error);
  void rebuild();

  ProjectsScreenOptions options_;
  QList<ProjectMeta> rows_;
  bool started_ = false;
  bool loading_ = true;         // the first listing has not answered
  bool listing_ = false;        // a listing runs
  bool relistPending_ = false;  // a trigger arrived while it ran
  int loadsStarted_ = 0;
  Subscription storeSub_;
  Subscription syncSub_;
  Subscription moveSub_;
  Subscription revisionSub_;
  TimerHandle refresh_;
  QScrollArea* scroll_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* tooLarge_ = nullptr;
  QLabel* links_ = nullptr;
  QLabel* unreadable_ = nullptr;
  QLabel* refused_ = nullptr;
  ProjectGrid* grid_ = nullptr;
};

}  // namespace korvane
