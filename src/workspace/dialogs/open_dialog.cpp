/*
 * Lists the saved projects in a dialog, deletes or opens the one picked, and shows what went wrong
 * or was reported while reading it. showOpenDialog() fetches the list, waits for OpenModal to
 * close with a ProjectRef and passes that to openProjectWithHandling();
 * validateProjectForNavigation() judges a document before a page opens it. Inside the dialog, a
 * move in the store or a finished delete replaces the shared state, and showRows() rebuilds the
 * rows from it. The coroutines can outlive the widgets and the controller, so they hold them as
 * QPointers, which turn null, and check them after waiting.
 */
#include "workspace/dialogs/open_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "data/project_serializer.h"
#include "data/storage/save_storage.h"
#include "engine/errors.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/load_report_dialogs.h"
#include "workspace/dialogs/moved_project_question.h"
#include "workspace/dialogs/unsaved_changes.h"

namespace korvane {
namespace {

constexpr QRgb kRowHover = 0xFFF3F6FF;
constexpr QRgb kDelHoverBorder = 0xFFFCA5A5;
constexpr QRgb kDelHoverFill = 0xFFFEF2F2;
constexpr double kDelRadius = 6;
constexpr double kDelCrossPx = 12;
constexpr double kGlyphPx = 20;
constexpr QMarginsF kRowPadding{10, 10, 8, 10};
constexpr double kRowGap = 10;

// English names whatever the locale, indexed by the month less one.
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QLabel* rowLabel(const char* key, const QString& text, const tokens::TextStyle& style, QRgb color,
                 QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(key);
  // Project names come through here, so markup in a text must show as it stands.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(color));
  label->setPalette(palette);
  UiScale::bind(label, {.textStyle = style});
  return label;
}

// The project's name on one line, cut with an ellipsis at the width it is given.
ElidedLabel* projItemName(const QString& name, QWidget* parent) {
  auto* label = new ElidedLabel(name, parent);
  label->setObjectName("proj_item_name");
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(tokens::kInk));
  label->setPalette(palette);
  UiScale::bind(label, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 14, 700}});
  // Together with the Ignored policy this keeps the name's full width out of the row's layout.
  // Otherwise a long name would claim that width and push the delete button out of the card.
  label->setMinimumWidth(1);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// The row's document glyph, in brand blue.
class DocGlyph : public QWidget {
 public:
  explicit DocGlyph(QWidget* parent) : QWidget(parent) {
    setObjectName("proj_item_glyph");
    UiScale::bind(this, {.fixedSize = QSizeF(kGlyphPx, kGlyphPx)});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(tokens::color(tokens::kBrandBlue));
    // The icon is a character of an icon font, so the pen gives its colour and the font size,
    // scaled like the box, its extent.
    p.setFont(icons::font(kGlyphPx * UiScale::of(this)));
    p.drawText(rect(), Qt::AlignCenter, icons::textNamed("description"));
  }
};

// A newer schema is told apart from every other failure of reading a document.
enum class LoadFailure { none, newerSchema, other };

}  // namespace

// ---- PiDelBtn -------------------------------------------------------------------------------

PiDelBtn::PiDelBtn(std::function<void()> onDelete, QWidget* parent) : QAbstractButton(parent) {
  setObjectName("pi_del_btn");
  setText(QStringLiteral("✕"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  UiScale::bind(this, {.fixedSize = QSizeF(kSize, kSize)});
  KeyboardTap::attach(this, {.radius = kDelRadius});
  // The connection owns the action and ends with the button. An empty one leaves a button that can
  // be clicked without effect.
  connect(this, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
    if (onDelete) onDelete();
  });
}

// Border, fill and cross all read hoverT_, so they change in step: resting colours at 0, hover
// colours at 1.
QColor PiDelBtn::borderColor() const {
  return mixColors(tokens::color(tokens::kLine), tokens::color(kDelHoverBorder), hoverT_);
}
QColor PiDelBtn::fillColor() const {
  return mixColors(QColor(Qt::white), tokens::color(kDelHoverFill), hoverT_);
}
QColor PiDelBtn::crossColor() const {
  return mixColors(tokens::color(tokens::kSlate400), tokens::color(tokens::kDangerRed), hoverT_);
}

void PiDelBtn::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  // Only one animation may write hoverT_ at a time; the next one carries on from the value
  // reached.
  if (hoverAnimation_) hoverAnimation_->stop();
  hoverAnimation_ = anim::animate(this, hoverT_, hovered ? 1.0 : 0.0, kHoverMs,
                                  QEasingCurve(QEasingCurve::Linear), [this](double t) {
                                    hoverT_ = t;
                                    update();
                                  });
}

bool PiDelBtn::event(QEvent* e) {
  if (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter) setHovered(true);
  if (e->type() == QEvent::Leave || e->type() == QEvent::HoverLeave) setHovered(false);
  // The event is passed on in every case, since the button's own handling of it is still needed.
  return QAbstractButton::event(e);
}

void PiDelBtn::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(borderColor(), s));
  p.setBrush(fillColor());
  const double r = kDelRadius * s;
  // The pen is s wide, so the path moves in by half of that: at scale 2 a line of 2 pixels is
  // inset by 1 and stays whole.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s), r, r);
  p.setPen(crossColor());
  p.setFont(fonts::make(tokens::kFamilyShell, kDelCrossPx, 600, s));
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- ProjItem -------------------------------------------------------------------------------

ProjItem::ProjItem(const ProjectMeta& row, std::function<void()> onOpen,
                   std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)) {
  setObjectName("proj_item");
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  auto* line = new QHBoxLayout(this);
  line->addWidget(new DocGlyph(this), 0, Qt::AlignVCenter);

  auto* texts = new QWidget(this);
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  name_ = projItemName(row.name, texts);
  column->addWidget(name_);
  column->addWidget(rowLabel("proj_item_meta", fmtMeta(row),
                             tokens::TextStyle{tokens::kFamilyShell, 11, 400},
                             tokens::kInkSecondary, texts));
  // The texts take all the width that the glyph and the delete button leave.
  line->addWidget(texts, 1);
  // The button accepts its own mouse events, so a click on it does not reach the row and open the
  // project.
  delete_ = new PiDelBtn(std::move(onDelete), this);
  line->addWidget(delete_, 0, Qt::AlignVCenter);
  UiScale::bind(this, {.layoutMargins = kRowPadding, .layoutSpacing = kRowGap});
  // The row is a plain widget without a clicked signal, so the action for the keyboard is passed
  // in here; mouseReleaseEvent() runs the same one.
  KeyboardTap::attach(this,
                      [this] {
                        if (onOpen_) onOpen_();
                      },
                      {.radius = 0});
}

QString ProjItem::fmtMeta(const ProjectMeta& row) {
  // Shown in the user's time zone, so the day can differ from the stored one near midnight.
  const QDateTime local = row.savedAt.toDateTime().toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  // Pads to two digits: day 3 reads "03", and five past nine reads "09:05".
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); };
  // Relies on a valid savedAt, for which QDate::month() runs from 1 to 12 and the index from 0 to
  // 11.
  return QString::number(row.components) + " components · " + QString::number(row.wires) +
         " wires · " + two(date.day()) + " " + kMonths[date.month() - 1] + " " +
         QString::number(date.year()) + " " + two(time.hour()) + ":" + two(time.minute());
}

// Qt counts a child as inside its parent, so moving onto the delete button is no Leave for the row
// and its tint stays.
bool ProjItem::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
      hovered_ = true;
      update();
      break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
      hovered_ = false;
      update();
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void ProjItem::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), hovered_ ? tokens::color(kRowHover) : QColor(Qt::white));
}

void ProjItem::mouseReleaseEvent(QMouseEvent* e) {
  // A release goes to the widget that was pressed, wherever the pointer is by then. The bounds
  // test lets the user slide off the row to take the press back.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onOpen_) {
    // The action closes the dialog, so nothing of the row is used after this call.
    onOpen_();
  }
}

// ---- OpenModal ------------------------------------------------------------------------------

OpenModal::OpenModal(QList<ProjectMeta> projects, QPointer<SimController> controller,
                     ModalContext<ProjectRef> ctx, std::shared_ptr<SaveStorage> store)
    : state_(std::move(projects)),
      controller_(std::move(controller)),
      ctx_(ctx),
      store_(std::move(store)) {
  setObjectName("open_modal_list");
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // Rows and delete buttons stand as a grid of two columns.
  keys_ =
      new ArrowFocusGroup(this, {.focused = [this](QWidget* member) { keepInView(member); }}, 2);
  // Needs the layout and the focus group in place, because placeRows() empties and refills both.
  showRows();
  if (store_) {
    // The subscription is a member and ends with the list, so the listener can hold a plain this.
    // The listing it starts may outlast the list and gets a QPointer.
    moveSub_ = store_->moveCountNotifier().addListener(
        [this] { fireAndForget(relist(QPointer<OpenModal>(this))); });
  }
}

QCoro::Task<void> OpenModal::relist(QPointer<OpenModal> self) {
  // No check of self is needed yet: the listener belongs to the living list, and the coroutine
  // runs straight on to its first wait.
  if (!self->controller_) co_return;
  // Tells a failed listing, which leaves the rows alone, from an empty one, which replaces them
  // with the empty text.
  std::optional<QList<ProjectMeta>> fresh;
  try {
    auto listing = self->controller_->listProjects();
    fresh = co_await std::move(listing);
  } catch (...) {
    // The rows stay; a stale one acts on nothing (the store refuses it), and the next open lists.
    logLine(QStringLiteral("open_dialog"),
            "Could not list projects again: " + describeException(std::current_exception()));
  }
  // The dialog may have closed during the wait.
  if (!self || !fresh) co_return;
  self->state_.replaceProjects(std::move(*fresh));
  self->showRows();
}

void OpenModal::keepInView(QWidget* member) {
  // The scroll area is looked up when needed, because the list is built before build() wraps it in
  // one. The nearest one above is used, and with margins of 0 it scrolls no further than the
  // member needs.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
      scroll->ensureWidgetVisible(member, 0, 0);
      return;
    }
  }
}

void OpenModal::showRows() {
  // The constructor calls this as well, while the list has no parent. The walk below then finds
  // nothing and the rows are simply placed.
  placeRows();
  // The list's scroll is as tall as its rows up to a cap: the card follows a list that grew or
  // shrank while the dialog was up.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
      // Makes the layout ask CappedScroll::sizeHint() again, which measures the new rows.
      scroll->updateGeometry();
      return;
    }
  }
}

void OpenModal::placeRows() {
  // Comes before the deletion, so that the group keeps no member that is about to go.
  keys_->reset();
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // Taking an item out of a layout leaves its widget alive, so both are deleted. This happens at
    // once, so it must not run while a row is still handling an event; deleteProject() gets here
    // only after waiting for its question.
    delete item->widget();
    delete item;
  }
  if (state_.projects().isEmpty()) {
    auto* empty =
        rowLabel("open_modal_empty", kEmpty, tokens::kBodyMedium, tokens::kInkSecondary, this);
    rows_->addWidget(empty);
    return;
  }
  // Collected ahead of the rows, because each label compares its name with the whole list.
  QStringList names;
  for (const ProjectMeta& row : state_.projects()) names << row.name;
  // Counts cells of the focus grid, two to a project: the third project has 4 for its row and 5
  // for its delete button. The rules between rows are not counted.
  std::size_t index = 0;
  for (const ProjectMeta& row : state_.projects()) {
    // The index is 0 only at the first project, so no rule stands above it.
    if (index > 0) rows_->addWidget(new ModalRule(this));
    // Both actions hold copies. A reference into the state would dangle once replaceProjects()
    // runs, and a delete may still be waiting then.
    auto* item = new ProjItem(
        row, [ctx = ctx_, project = ProjectRef::of(row)] { ctx.close(project); },
        [self = QPointer<OpenModal>(this), row] { fireAndForget(deleteProject(self, row)); }, this);
    // Two names that part only at their ends still read apart when cut.
    item->nameLabel()->setDistinctAmong(names);
    keys_->add(item, index++);
    keys_->add(item->deleteButton(), index++);
    rows_->addWidget(item);
  }
}

QWidget* OpenModal::build(QList<ProjectMeta> projects, QPointer<SimController> controller,
                          ModalContext<ProjectRef> ctx, std::shared_ptr<SaveStorage> store) {
  auto* list = new OpenModal(std::move(projects), std::move(controller), ctx, std::move(store));
  // Close and the cross both dismiss without a value, which showOpenDialog() takes as nothing
  // chosen.
  auto* close = new MBtn(QStringLiteral("Close"), MBtnVariant::normal, [ctx] { ctx.dismiss(); });
  close->setObjectName("open_modal_close");
  ModalRoute::markSafeChoice(close);
  // The card takes over the scroll area and, through it, the list, so the whole dialog goes with
  // the card.
  auto* card = new KModal(QStringLiteral("Open Project"), new CappedScroll(list, kListMaxHeight),
                          buttonRow({close}), [ctx] { ctx.dismiss(); });
  card->setObjectName("open_modal");
  return card;
}

QCoro::Task<void> OpenModal::deleteProject(QPointer<OpenModal> self, ProjectMeta row) {
  if (!self) co_return;
  // Fetched now and held by itself, since self may be gone after one of the waits below.
  QPointer<QWidget> dialog = self->ctx_.widget();
  // The row as the user saw it: once a move took its id, that id names another project.
  const ProjectQuestion about{self->store_, ProjectRef::of(row), MovedAct::remove};
  // Asked here and once more after the answer, as a move can land before the question opens or
  // while it is up.
  if (about.tellIfMoved(dialog)) co_return;
  auto asking = confirmAbout(dialog,
                             {.title = QStringLiteral("Delete this project?"),
                              .confirmLabel = QStringLiteral("Delete"),
                              .message = "\"" + row.name + "\" will be permanently deleted."},
                             about);
  const std::optional<bool> answer = co_await std::move(asking);
  // Anything but an explicit yes stops here, a dismissed question included. The move check stands
  // last because it shows a toast: it runs only if the user agreed and the other conditions hold.
  if (answer != true || !self || !self->controller_ || about.tellIfMoved(dialog)) co_return;

  // Errors are carried out of the handlers as text, because C++ allows no co_await inside a catch
  // block and showing an alert needs one.
  QString failure;
  std::optional<QList<ProjectMeta>> fresh;
  try {
    auto deleting = self->controller_->deleteProject(ProjectRef::of(row));
    co_await std::move(deleting);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // A move can still land between the last check and the store's work. The store's refusal is
    // then news for the user, shown as an info toast, not as a failed delete.
    if (const auto moved = movedRefusal(error)) {
      KToast::show(dialog, *moved, KToastType::info);
      co_return;
    }
    failure = "Could not delete project: " + describeException(error);
  }
  // The project is deleted by now. The rows are read from the store instead of being edited here,
  // and an error in that step gets its own message, so it does not pass for a failed delete.
  if (failure.isEmpty() && self && self->controller_) {
    try {
      auto listing = self->controller_->listProjects();
      fresh = co_await std::move(listing);
    } catch (...) {
      failure = "Could not list projects: " + describeException(std::current_exception());
    }
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    auto alerting = alert(dialog, failure);
    co_await std::move(alerting);
    co_return;
  }
  // Without a failure and without a list, the controller went away after the delete; the rows then
  // stay as they were.
  if (fresh) {
    self->state_.replaceProjects(std::move(*fresh));
    self->showRows();
  }
}

// ---- opening --------------------------------------------------------------------------------

QCoro::Task<void> showOpenDialog(QWidget* context, SimController& controller,
                                 UpdateFlowOptions flow) {
  const QPointer<QWidget> caller(context);
  const QPointer<SimController> sim(&controller);
  QList<ProjectMeta> projects;
  QString failure;
  try {
    auto listing = controller.listProjects();
    projects = co_await std::move(listing);
  } catch (...) {
    // The fixed start keeps the text from being empty whatever the description holds, so an empty
    // string can stand for success below.
    failure = "Could not list projects: " + describeException(std::current_exception());
  }
  // The window may have closed while the list was being read, and both the alert and the dialog
  // need it.
  if (!caller) co_return;
  if (!failure.isEmpty()) {
    auto alerting = alert(caller, failure);
    co_await std::move(alerting);
    co_return;
  }
  // The page's controller lists from the store in force when the page opened, which is the one
  // in force now unless the account changed under an open page.
  auto choosing = showKModal<ProjectRef>(
      caller,
      [projects, sim, store = activeStorageNotifier().value()](ModalContext<ProjectRef> ctx) {
        return OpenModal::build(projects, sim, ctx, store);
      });
  const std::optional<ProjectRef> project = co_await std::move(choosing);
  // No project means the dialog was dismissed. The caller and the controller are checked too, as
  // the dialog may have been up for long.
  if (!project || !caller || !sim) co_return;
  auto opening = openProjectWithHandling(caller, *sim, *project, flow);
  co_await std::move(opening);
}

QCoro::Task<void> openProjectWithHandling(QWidget* context, SimController& controller,
                                          ProjectRef project, UpdateFlowOptions flow) {
  const QPointer<QWidget> caller(context);
  const QPointer<SimController> sim(&controller);
  // Loading empties the undo list: unsaved changes would be lost without a word.
  if (simIsDirty().value()) {
    auto asking = confirmLeavingUnsaved(context);
    // A no leaves before loading has begun, so the open project is untouched.
    if (!co_await std::move(asking)) co_return;
    // The question waited for the user, and loading needs both of these.
    if (!caller || !sim) co_return;
  }
  std::optional<MigrationReport> report;
  LoadFailure failure = LoadFailure::none;
  QString message;
  try {
    auto loading = sim->loadProject(project);
    report = co_await std::move(loading);
  } catch (const UnsupportedOperationError&) {
    // This handler must precede the catch-all, which would otherwise take a newer schema for a
    // broken document. It keeps no message, as the gate dialog needs none.
    failure = LoadFailure::newerSchema;
  } catch (...) {
    failure = LoadFailure::other;
    message = describeException(std::current_exception());
  }
  // From here on only the caller matters, as the place to show a dialog; the controller is no
  // longer used.
  if (!caller) co_return;
  if (failure == LoadFailure::newerSchema) {
    auto gate = showVersionGateDialog(caller, flow);
    co_await std::move(gate);
  } else if (failure == LoadFailure::other) {
    auto alerting = alert(caller, "Could not load project: " + message);
    co_await std::move(alerting);
  } else if (report && report->hasVisibleEntries()) {
    // The project is open already; the answer changes nothing.
    auto reporting = showMigrationReportDialog(caller, *report, flow);
    co_await std::move(reporting);
  }
}

// Tells whether the page may open the project: yes when there is no text or it decodes with
// nothing to show, no when it cannot be decoded, and the user's own answer when there is a report.
QCoro::Task<bool> validateProjectForNavigation(QWidget* context, std::shared_ptr<SaveStorage> store,
                                               ProjectRef project, UpdateFlowOptions flow,
                                               std::shared_ptr<const ProjectData>* decoded) {
  const QPointer<QWidget> caller(context);
  // Stands outside the try, so an error of the store itself goes on to whoever awaits this; only
  // decoding errors become dialogs here.
  auto loading = store->load(project);
  const std::optional<QString> text = co_await std::move(loading);
  if (!text) co_return true;

  MigrationReport report;
  LoadFailure failure = LoadFailure::none;
  QString message;
  try {
    auto document = std::make_shared<ProjectData>(ProjectSerializer::decode(text->toStdString()));
    // Copied first, because the document may be moved away on the next line. The caller's pointer
    // is filled before the report is shown, so it can hold a document although the answer is no.
    report = document->report;
    if (decoded) *decoded = std::move(document);  // the open that follows takes it
  } catch (const UnsupportedOperationError&) {
    failure = LoadFailure::newerSchema;
  } catch (...) {
    failure = LoadFailure::other;
    message = describeException(std::current_exception());
  }
  // Decided before the caller is looked at: a document with nothing to show passes even if the
  // window has gone.
  if (failure == LoadFailure::none && !report.hasVisibleEntries()) co_return true;
  // Something has to be shown and there is nowhere to show it, so the answer is no.
  if (!caller) co_return false;
  if (failure == LoadFailure::newerSchema) {
    auto gate = showVersionGateDialog(caller, flow);
    co_await std::move(gate);
    co_return false;
  }
  if (failure == LoadFailure::other) {
    // The page would otherwise open an empty "New project" in its place.
    auto alerting = alert(caller, "Could not load project: " + message);
    co_await std::move(alerting);
    co_return false;
  }
  auto reporting = showMigrationReportDialog(caller, report, flow);
  // The project is not open yet, so here the answer counts, unlike in openProjectWithHandling():
  // only true goes on.
  co_return (co_await std::move(reporting)) == true;
}

// ---- clearing -------------------------------------------------------------------------------

QCoro::Task<bool> confirmClear(QWidget* context) {
  // Without a message the question shows ConfirmModal's default text, and as primary stays false
  // its confirm button is the dng one.
  auto asking = confirm(context, {.title = QStringLiteral("Clear all components and wires?"),
                                  .confirmLabel = QStringLiteral("Clear")});
  // Turns the three outcomes into two: a dismissed question counts as no.
  co_return (co_await std::move(asking)) == true;
}

QCoro::Task<void> showClearDialog(QWidget* context, SimController& controller) {
  const QPointer<SimController> sim(&controller);
  auto asking = confirmClear(context);
  // The controller is checked after the wait, since it may have gone while the question was up.
  if (co_await std::move(asking) && sim) sim->clearAll();
}

}  // namespace korvane
