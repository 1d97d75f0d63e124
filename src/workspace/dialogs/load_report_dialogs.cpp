/*
 * Builds and shows two modal dialogs about a loaded project, each as a coroutine that resumes when
 * its dialog closes. The buttons act through a copy of the modal context: a dismissal yields no
 * value, and only the report's "Proceed" yields true. Both update buttons share one helper, which
 * holds the calling widget by a guarded pointer because that widget may be destroyed while the
 * dialog is open. Whether a report is blocked decides its title, its intro and the extra warning
 * and advice.
 */
#include "workspace/dialogs/load_report_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/task_helpers.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {
namespace {

constexpr QRgb kAmberFill = 0xFFFEF3C7;
constexpr QRgb kAmberBorder = 0xFFF59E0B;
constexpr QRgb kAmberText = 0xFF92400E;
constexpr double kAmberRadius = 8;
constexpr QMarginsF kAmberPadding{12, 10, 12, 10};
constexpr double kBodyGap = 10;

// Makes a wrapping label whose text style is bound to the UI scale. The key becomes the object
// name and need not be unique: the report's lines all share one.
QLabel* bodyLabel(const char* key, const QString& text, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(key);
  label->setTextFormat(Qt::PlainText);  // component names come from the document
  label->setText(text);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(color));
  label->setPalette(palette);
  UiScale::bind(label, {.textStyle = tokens::kBodyMedium});
  return label;
}

// The amber warning of a blocked report.
class AmberBox : public QWidget {
 public:
  explicit AmberBox(QWidget* parent) : QWidget(parent) {
    setObjectName("migration_warning");
    auto* row = new QHBoxLayout(this);
    auto* sign = bodyLabel("migration_warning_sign", QStringLiteral("⚠"), kAmberText, this);
    // The sign has no stretch, so with wrapping off it keeps its natural width and the warning
    // text, with stretch 1, takes the rest of the row.
    sign->setWordWrap(false);
    row->addWidget(sign, 0, Qt::AlignTop);
    row->addWidget(
        bodyLabel("migration_warning_text", MigrationReportModal::kWarning, kAmberText, this), 1);
    UiScale::bind(this, {.layoutMargins = kAmberPadding, .layoutSpacing = 8});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(kAmberBorder), s));
    p.setBrush(tokens::color(kAmberFill));
    const double r = kAmberRadius * s;
    // The pen is centred on the outline, so the rectangle is inset by half the pen's width to keep
    // the border inside the widget. At a scale of 1.25 the pen is 1.25 wide, the inset 0.625 and
    // the corner radius 10.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s), r, r);
  }
};

// Closes first, then checks on behalf of the caller if it is still there.
void checkForUpdatesAfter(const ModalContext<bool>& ctx, QPointer<QWidget> caller,
                          const UpdateFlowOptions& flow) {
  ctx.dismiss();
  // The guard is read after the dismissal, so a caller destroyed by then means no check is
  // started. The check runs on its own; nothing here waits for its result.
  if (caller) fireAndForget(runPlatformUpdateCheck(caller, flow));
}

}  // namespace

// Both buttons dismiss without a value, so the dialog's result says nothing about which one was
// pressed. The guarded pointer is made from the caller here, while the caller is still alive, and
// copied into the button's handler.
VersionGateModal::VersionGateModal(QWidget* caller, ModalContext<bool> ctx, UpdateFlowOptions flow)
    : UpdateFlowModal(kTitle, kMessage,
                      {flowDismissButton(QStringLiteral("Dismiss"), [ctx] { ctx.dismiss(); }),
                       new MBtn(QStringLiteral("Check for updates"), MBtnVariant::pri,
                                [ctx, guard = QPointer<QWidget>(caller), flow] {
                                  checkForUpdatesAfter(ctx, guard, flow);
                                })}) {
  setObjectName("version_gate_modal");
}

// One entry that needs a newer version blocks the whole report, however many others loaded. An
// empty report is not blocked.
bool MigrationReportModal::blocked(const MigrationReport& report) {
  return std::any_of(report.entries.begin(), report.entries.end(),
                     [](const auto& entry) { return entry.kind == MigrationKind::newerVersion; });
}

// Names the component by its quoted name, or by its id when the name is empty. An entry named R1
// with one dropped wire reads: • "R1" — terminals updated, 1 wire removed. Please reconnect. With
// a count of 2 it says "2 wires", and an unnamed entry with id 7 starts as component #7.
QString MigrationReportModal::label(const ComponentMigrationEntry& entry) {
  const QString subject = entry.name.empty() ? "component #" + QString::fromStdString(entry.id)
                                             : "\"" + QString::fromStdString(entry.name) + "\"";
  switch (entry.kind) {
    case MigrationKind::silent:
      return {};
    case MigrationKind::wiresDropped:
      return "• " + subject + " — terminals updated, " + QString::number(entry.count) + " wire" +
             (entry.count == 1 ? "" : "s") + " removed. Please reconnect.";
    case MigrationKind::failed:
      return "• " + subject + " — could not be loaded.";
    case MigrationKind::newerVersion:
      return "• " + subject + " — needs a newer app version.";
  }
  // Reached only by a kind that matches none of the cases.
  return {};
}

// Stacks the intro, the warning if blocked, one line per entry that is not silent, and the advice
// if blocked. The card is returned without a parent given here, so the code that shows it has to
// take it over.
QWidget* MigrationReportModal::build(const MigrationReport& report, QWidget* caller,
                                     ModalContext<bool> ctx, UpdateFlowOptions flow) {
  const bool isBlocked = blocked(report);
  auto* content = new QWidget;
  content->setObjectName("migration_report_body");
  auto* column = new QVBoxLayout(content);
  column->addWidget(bodyLabel("migration_intro", isBlocked ? kBlockedIntro : kIntro,
                              tokens::kInkSecondary, content));
  if (isBlocked) column->addWidget(new AmberBox(content));
  for (const ComponentMigrationEntry& entry : report.entries) {
    // Its label would be empty and leave a blank row. A report with silent entries alone therefore
    // shows just the intro.
    if (entry.kind == MigrationKind::silent) continue;
    column->addWidget(bodyLabel("migration_line", label(entry), tokens::kInk, content));
  }
  if (isBlocked) {
    column->addWidget(bodyLabel("migration_advice", kAdvice, tokens::kInkSecondary, content));
  }
  UiScale::bind(content, {.layoutMargins = QMarginsF(), .layoutSpacing = kBodyGap});
  auto* body = new CappedScroll(content, kBodyMaxHeight);

  auto* check = new MBtn(
      QStringLiteral("Check for updates"), MBtnVariant::normal,
      [ctx, guard = QPointer<QWidget>(caller), flow] { checkForUpdatesAfter(ctx, guard, flow); });
  check->setObjectName("migration_check_updates");
  // The one path that closes with true. The update button and the card's own close handler both
  // dismiss, which the awaiting caller sees as no value.
  auto* proceed = new MBtn(QStringLiteral("Proceed"), MBtnVariant::pri, [ctx] { ctx.close(true); });
  proceed->setObjectName("migration_proceed");
  auto* card = new KModal(isBlocked ? kBlockedTitle : kTitle, body, buttonRow({check, proceed}),
                          [ctx] { ctx.dismiss(); });
  card->setObjectName("migration_report_modal");
  return card;
}

QCoro::Task<void> showVersionGateDialog(QWidget* context, UpdateFlowOptions flow) {
  auto shown = showKModal<bool>(context, [context, flow](ModalContext<bool> ctx) {
    return new VersionGateModal(context, ctx, flow);
  });
  // The answer is dropped, since the gate never gives one; awaiting it only delays completion
  // until the dialog has closed.
  co_await std::move(shown);
}

// The report is taken by value so that the coroutine owns it while suspended; a reference could
// outlive the caller's object. The builder below captures its own copy.
QCoro::Task<std::optional<bool>> showMigrationReportDialog(QWidget* context, MigrationReport report,
                                                           UpdateFlowOptions flow) {
  auto shown = showKModal<bool>(context, [context, report, flow](ModalContext<bool> ctx) {
    return MigrationReportModal::build(report, context, ctx, flow);
  });
  co_return co_await std::move(shown);
}

}  // namespace korvane
