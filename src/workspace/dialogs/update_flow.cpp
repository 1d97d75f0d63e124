/*
 * Runs the user's update check and presents its outcome as a card. runPlatformUpdateCheck reads
 * the running version, asks the checker and passes the result to showUpdateFlowResult, which takes
 * its words from updateFlowTexts, builds the buttons for that outcome and starts the modal without
 * waiting for it. The caller's widget is held in a QPointer throughout, since it may be destroyed
 * while a task is suspended or a card is open. A version that cannot be read, or a link that
 * cannot be opened, ends in the same check-failed card. WrapButtonRow lays out the buttons by
 * hand, because it has to switch between a row and a stack.
 */
#include "workspace/dialogs/update_flow.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "core/task_helpers.h"
#include "platform/desktop_url_launcher.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/modal.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/unsaved_changes_dialog.h"

namespace korvane {
namespace {

constexpr tokens::TextStyle kTitleStyle{tokens::kFamilyHeading, 18, 600};
constexpr tokens::TextStyle kMessageStyle{tokens::kFamilyShell, 14, 400};
constexpr QMarginsF kCardPadding{24, 22, 24, 20};
constexpr double kTitleGap = 10;
constexpr double kButtonsGap = 20;
constexpr double kUpdateHeight = 36;

constexpr char kTip[] = "Tip: update your other devices too to keep them in sync.";

QLabel* cardLabel(const char* key, const QString& text, QRgb color, const tokens::TextStyle& style,
                  QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(key);
  // The format is set before the text because messages contain a version string from the update
  // service, which must be shown literally and not detected as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(color));
  label->setPalette(palette);
  UiScale::bind(label, {.textStyle = style});
  return label;
}

UrlLauncher& launcherOr(UrlLauncher* launcher) {
  // The desktop launcher is one shared object that lives until the program ends, so the returned
  // reference stays valid in every case where no launcher was passed.
  static DesktopUrlLauncher desktop;
  return launcher ? *launcher : desktop;
}

// Presents a card over the window of `context`; nobody waits for it to close.
template <typename Builder>
QCoro::Task<void> present(QPointer<QWidget> context, Builder builder, ModalOptions options) {
  // Context, builder and options are taken by value so that they live in the coroutine's frame,
  // which lasts until the modal closes, long after the caller has returned.
  auto shown = showKModal<bool>(context, std::move(builder), options);
  co_await std::move(shown);
}

// Hands the download link to the browser. An empty link opens nothing; a link the launcher
// refuses (not a web page) or cannot open ends in the check-failed dialog.
void openDownload(QPointer<QWidget> caller, const QString& link, UrlLauncher* launcher) {
  if (link.isEmpty()) return;
  // The link is opened even when the caller's widget is gone; only the failure card needs a living
  // widget to stand over.
  if (launcherOr(launcher).open(QUrl(link))) return;
  if (caller) showUpdateFlowResult(caller, UpdateError{}, {}, launcher);
}

// The button is created without a parent; WrapButtonRow adopts it when the card is built.
QWidget* updateButton(std::function<void()> onPressed) {
  auto* button = new GradientPrimaryCta({.label = QStringLiteral("Update"),
                                         .onPressed = std::move(onPressed),
                                         .height = kUpdateHeight,
                                         .shadow = AppShellTheme::shadowTileHover()});
  button->setObjectName("update_flow_update");
  return button;
}

}  // namespace

// ---- WrapButtonRow --------------------------------------------------------------------------

WrapButtonRow::WrapButtonRow(const std::vector<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent), buttons_(buttons) {
  // Takes ownership of the buttons, which arrive without a parent. They are not put in a layout,
  // so place() alone decides their geometry.
  for (QWidget* button : buttons_) button->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Tells the enclosing layout to ask heightForWidth, as the row grows taller when it has to
  // stack.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool WrapButtonRow::fits(int width) const {
  int total = 0;
  for (QWidget* button : buttons_) total += button->sizeHint().width();
  // There is one gap fewer than there are buttons. The size is turned into an int before the
  // subtraction, so an empty row gives -1, clamped to 0, and not a huge unsigned number.
  total += UiScale::px(this, kGap) * std::max<int>(0, int(buttons_.size()) - 1);
  return total <= width;
}

int WrapButtonRow::heightForWidth(int width) const {
  const int gap = UiScale::px(this, kGap);
  int height = 0;
  for (QWidget* button : buttons_) {
    const int h = button->sizeHint().height();
    // In a row the tallest button counts, in a stack the sum with gaps between. Two buttons 36
    // high at scale 1 need 36 side by side and 36 + 8 + 36 = 80 stacked; the test on height leaves
    // out a gap above the first.
    height = fits(width) ? std::max(height, h) : height + h + (height > 0 ? gap : 0);
  }
  return height;
}

QSize WrapButtonRow::sizeHint() const {
  int width = 0;
  for (QWidget* button : buttons_) width += button->sizeHint().width();
  // The same sum as in fits(), so at its preferred width the row never wraps.
  width += UiScale::px(this, kGap) * std::max<int>(0, int(buttons_.size()) - 1);
  return {width, heightForWidth(width)};
}

QSize WrapButtonRow::minimumSizeHint() const {
  int width = 0;
  // The widest single button is enough, because a narrower row can stack them.
  for (QWidget* button : buttons_) width = std::max(width, button->minimumSizeHint().width());
  return {width, heightForWidth(width)};
}

void WrapButtonRow::resizeEvent(QResizeEvent*) { place(); }

bool WrapButtonRow::event(QEvent* e) {
  // With no layout on this widget, a button whose size hint changes is announced by a
  // LayoutRequest. The row then passes its own new hint upwards and places the buttons again, as
  // its size may stay the same and bring no resize event.
  if (e->type() == QEvent::LayoutRequest || isScaleEvent(e)) {
    updateGeometry();
    place();
  }
  return QWidget::event(e);
}

void WrapButtonRow::place() {
  const int gap = UiScale::px(this, kGap);
  wrapped_ = !fits(width());
  if (wrapped_) {
    // Stacked, each at the right, the first on top.
    int y = 0;
    for (QWidget* button : buttons_) {
      const QSize size = button->sizeHint();
      // A button wider than the row is cut to the row's width, so its left edge does not go below
      // zero.
      const int w = std::min(size.width(), width());
      button->setGeometry(width() - w, y, w, size.height());
      y += size.height() + gap;
    }
    return;
  }
  int x = width();
  // Goes from the last button to the first, moving left from the right edge. In a row 352 wide
  // with buttons of 70 and 90 px, the last stands at 352 - 90 = 262 and the first at 262 - 8 - 70
  // = 184.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    const QSize size = (*it)->sizeHint();
    x -= size.width();
    (*it)->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    x -= gap;
  }
}

// ---- UpdateFlowModal ------------------------------------------------------------------------

UpdateFlowModal::UpdateFlowModal(const QString& title, const QString& message,
                                 const std::vector<QWidget*>& actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName("update_flow_modal");
  // Title and message get a column of their own so that the gap between them can differ from the
  // larger one above the buttons.
  auto* texts = new QWidget(this);
  auto* textColumn = new QVBoxLayout(texts);
  textColumn->addWidget(cardLabel("update_flow_title", title, tokens::kInk, kTitleStyle, texts));
  textColumn->addWidget(
      cardLabel("update_flow_message", message, tokens::kInkSecondary, kMessageStyle, texts));
  UiScale::bind(texts, {.layoutMargins = QMarginsF(), .layoutSpacing = kTitleGap});
  auto* column = new QVBoxLayout(this);
  column->addWidget(texts);
  auto* row = new WrapButtonRow(actions, this);
  row->setObjectName("update_flow_buttons");
  column->addWidget(row);
  UiScale::bind(this, {.layoutMargins = kCardPadding, .layoutSpacing = kButtonsGap});
  shadow_ = new BoxShadowEffect(AppShellTheme::shadowTileHover(), kRadius, this);
  setGraphicsEffect(shadow_);
  // Comes last because applyScale uses shadow_.
  applyScale();
}

void UpdateFlowModal::applyScale() {
  // Only the width is fixed; the height follows from the wrapped text and the buttons. At scale 1
  // the card's side padding leaves 400 - 24 - 24 = 352 for them.
  setFixedWidth(UiScale::px(this, kWidth));
  shadow_->setUiScale(UiScale::of(this));
}

bool UpdateFlowModal::event(QEvent* e) {
  if (isScaleEvent(e)) applyScale();
  return QWidget::event(e);
}

void UpdateFlowModal::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  const double r = kRadius * s;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tokens::color(tokens::kLine), s));
  p.setBrush(Qt::white);
  // Pulled in by half the pen's width so that the whole border falls inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s), r, r);
}

QWidget* flowDismissButton(const QString& label, std::function<void()> onTap) {
  auto* button = new UnsavedChangesButton(UnsavedChangesButton::Kind::text, label);
  button->setObjectName("update_flow_dismiss");
  ModalRoute::markSafeChoice(button);
  // The button is also the connection's context object, so the handler goes when the button does.
  // An empty onTap is allowed and makes the click do nothing.
  QObject::connect(button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return button;
}

// ---- the outcomes ---------------------------------------------------------------------------

UpdateFlowTexts updateFlowTexts(const UpdateResult& outcome, const AppVersion& current) {
  // An empty version means the running one is unknown; every sentence that would name it is then
  // left out, so no text shows blank numbers.
  const bool known = !current.version.isEmpty();
  const QString running = "You're on " + current.version + " (build " + current.buildNumber + ").";
  if (std::holds_alternative<UpdateUpToDate>(outcome)) {
    const QString part =
        known ? ", " + current.version + " (build " + current.buildNumber + ")" : QString();
    return {"You're up to date", "You're on the latest version" + part + "."};
  }
  if (const auto* available = std::get_if<UpdateAvailable>(&outcome)) {
    return {"Update available", "Version " + available->version + " is available. " +
                                    (known ? running + "\n\n" : QString()) + kTip};
  }
  if (const auto* mandatory = std::get_if<UpdateMandatory>(&outcome)) {
    return {"Update required", "Version " + mandatory->version + " is required. " +
                                   (known ? running + "\n" : QString()) +
                                   "This version is no longer supported.\n\n" + kTip};
  }
  if (std::holds_alternative<UpdateNoService>(outcome)) {
    // Trying again later cannot help: say where new versions come from instead.
    return {"No update service", kNoUpdateService};
  }
  // What is left is a failed check. Callers also pass UpdateError on purpose to get this text, for
  // an unreadable version or a link that did not open.
  return {"Couldn't check right now",
          "We couldn't reach the update service. Please try again later."};
}

void showUpdateFlowResult(QWidget* context, const UpdateResult& outcome, const AppVersion& current,
                          UrlLauncher* launcher) {
  const UpdateFlowTexts texts = updateFlowTexts(outcome, current);
  const QPointer<QWidget> caller(context);
  // These point into `outcome` and are captured by the builder as pointers, so the builder has to
  // run while `outcome` is alive. The button handlers run much later and therefore capture their
  // own copy of the link.
  const auto* mandatory = std::get_if<UpdateMandatory>(&outcome);
  const auto* available = std::get_if<UpdateAvailable>(&outcome);
  auto builder = [=](ModalContext<bool> ctx) -> QWidget* {
    std::vector<QWidget*> actions;
    if (mandatory) {
      const QString link = mandatory->url;
      actions.push_back(updateButton([=] {
        // The card is dismissed before the link is opened, so a failure card from openDownload
        // does not come up over one still waiting for an answer.
        ctx.dismiss();
        openDownload(caller, link, launcher);
      }));
      // Only "Update" leads out: system back does nothing while this is up.
      if (Router* router = Router::of(ctx.widget())) {
        router->addPopGuard(ctx.route(), [] { return false; });
      }
    } else if (available) {
      const QString link = available->url;
      actions.push_back(flowDismissButton(QStringLiteral("Later"), [ctx] { ctx.dismiss(); }));
      actions.push_back(updateButton([=] {
        ctx.dismiss();
        openDownload(caller, link, launcher);
      }));
    } else {
      actions.push_back(flowDismissButton(QStringLiteral("Dismiss"), [ctx] { ctx.dismiss(); }));
    }
    return new UpdateFlowModal(texts.title, texts.message, actions);
  };
  // A tap outside the card closes it except for a required update, which matches the pop guard set
  // above.
  fireAndForget(present(caller, std::move(builder), {.barrierDismissible = !mandatory}));
}

QCoro::Task<void> runPlatformUpdateCheck(QWidget* context, UpdateFlowOptions options) {
  const QPointer<QWidget> caller(context);
  // Lives in the coroutine's frame and so outlasts the suspended read below.
  BuildAppVersionReader buildReader;
  AppVersionReader& reader = options.reader ? *options.reader : buildReader;
  std::optional<AppVersion> current;
  // An exception from the reader is swallowed on purpose: `current` stays empty and the check
  // below turns that into the failure card.
  try {
    auto reading = reader.read();
    current = co_await std::move(reading);
  } catch (...) {
  }
  if (!current) {
    if (caller) showUpdateFlowResult(caller, UpdateError{}, {}, options.launcher);
    // Without a version there is nothing to compare, so the update service is not asked.
    co_return;
  }
  // A checker given in the options replaces the real one entirely, and `options.check` then goes
  // unused.
  auto checking = options.checker ? options.checker(current->version)
                                  : UpdateChecker::checkWindows(current->version, options.check);
  const UpdateResult outcome = co_await std::move(checking);
  // The caller is tested again after the wait; if its widget was destroyed meanwhile, the outcome
  // is dropped silently.
  if (caller) showUpdateFlowResult(caller, outcome, *current, options.launcher);
}

}  // namespace korvane
