/*
 * Builds the contact page and sends its form as a support request. submit() validates the three
 * fields, stops with a toast when there is no server, and otherwise reads the app version and
 * sends the request as a coroutine, during which the page may be destroyed. Success replaces the
 * form inside the card for good, after which the pointers to its parts are null; a failure leaves
 * the form in place with its text. Navigation back runs through back(), whether it comes from the
 * logo, the edge swipe or the router's guard.
 */
#include "screens/contact/contact_screen.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "platform/app_version_reader.h"
#include "platform/backend/backend_errors.h"
#include "screens/contact/contact_fields.h"
#include "screens/shared/page_pieces.h"
#include "services/auth_service.h"
#include "services/support_request.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/edge_swipe_back.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/shell_logo.h"

namespace korvane {

namespace {

// Both limits are inclusive and apply to the trimmed text. The messages of contactMessageError()
// and mapServerError() spell the numbers out, so change them together.
constexpr int kMinMessage = 10;
constexpr int kMaxMessage = 4000;
constexpr double kMaxColumn = 560;
constexpr double kSidePadding = 20;
constexpr double kTopBottom = 40;
constexpr double kLogoHeight = 36;
constexpr double kCardRadius = 20;
constexpr double kCardPadding = 28;
constexpr double kTile = 44;
constexpr double kTileRadius = 12;
constexpr double kButtonHeight = 48;
constexpr double kHomeGlyphPx = 22;
constexpr char32_t kContactIcon = 0xF3B4;
constexpr char32_t kHomeIcon = 0xF35E;
constexpr char32_t kCheckIcon = 0xF1F1;
constexpr tokens::TextStyle kTitleStyle{tokens::kFamilyHeading, 24, 700, -0.48};
constexpr tokens::TextStyle kSubtitleStyle{tokens::kFamilyShell, 14, 400};
constexpr tokens::TextStyle kSentTitleStyle{tokens::kFamilyHeading, 20, 700};
constexpr tokens::TextStyle kSentBodyStyle{tokens::kFamilyShell, 15, 400};
// As the account pages' note above a form that cannot reach a server.
constexpr tokens::TextStyle kNoServerStyle{tokens::kFamilyShell, 13, 400};

// A missing text counts as an empty one, so the validators need no case of their own for it.
QString trimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// A rounded box painted in one fill and border (the card, the success box, the home button).
class PaintedBox : public QWidget {
 public:
  PaintedBox(QColor fill, QColor border, double radius, QWidget* parent = nullptr)
      : QWidget(parent), fill_(fill), border_(border), radius_(radius) {}

  // Asks for no repaint, so call it while the box is being built, before it is first shown.
  void setGlyph(const QString& glyph, double px, QColor color) {
    glyph_ = glyph;
    glyphPx_ = px;
    glyphColor_ = color;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 1 wide at every scale, so the inset that keeps it inside is a fixed half pixel,
    // while the radius does scale.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A fully transparent border means no pen at all.
    p.setPen(border_.alpha() ? QPen(border_, 1) : QPen(Qt::NoPen));
    p.setBrush(fill_);
    p.drawRoundedRect(box, radius_ * s, radius_ * s);
    if (!glyph_.isEmpty()) {
      p.setPen(glyphColor_);
      p.setFont(icons::font(glyphPx_ * s));
      p.drawText(rect(), Qt::AlignCenter, glyph_);
    }
  }

 private:
  QColor fill_;
  QColor border_;
  double radius_;
  QString glyph_;
  double glyphPx_ = 0;
  QColor glyphColor_;
};

// A press-and-release target: the logo and the home button run their action on a release inside.
class Tappable : public QObject {
 public:
  // The target becomes the parent, so callers can create a Tappable without keeping the pointer:
  // it is deleted with its target.
  Tappable(QWidget* target, std::function<void()> action, FocusRing ring = {})
      : QObject(target), target_(target), action_(std::move(action)) {
    target->installEventFilter(this);
    target->setCursor(Qt::PointingHandCursor);
    KeyboardTap::attach(target, action_, ring);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Consuming the press keeps it from reaching ContactScreen::mousePressEvent(), which would
    // clear the keyboard focus.
    if (event->type() == QEvent::MouseButtonPress) {
      event->accept();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A release with another button, or after dragging off the target, runs nothing but is still
      // consumed.
      if (mouse->button() == Qt::LeftButton &&
          target_->rect().contains(mouse->position().toPoint())) {
        action_();
      }
      return true;
    }
    return false;
  }

 private:
  QWidget* target_;
  std::function<void()> action_;
};

QWidget* makeCardHeader(QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setObjectName("card_header");
  auto* tile = new GlyphTile(kContactIcon, kTile, kTileRadius, 22, header);
  auto* title = makePageLabel("Contact us", kTitleStyle, tokens::kInk, header);
  title->setObjectName("card_title");
  auto* subtitle = makePageLabel("Report a bug, request a feature, or ask anything.",
                                 kSubtitleStyle, tokens::kInkSecondary, header);
  subtitle->setObjectName("card_subtitle");
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(title);
  texts->addWidget(subtitle);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(tile, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  UiScale::bind(header, {.layoutSpacing = 14});
  return header;
}

// The page's column: the logo and the card, at most the column width, centred both ways.
class ContactColumn : public QWidget {
 public:
  ContactColumn(QWidget* logo, QWidget* card) {
    setObjectName("contact_column");
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(logo, 0, Qt::AlignHCenter);
    inner->addSpacing(24);
    inner->addWidget(card);
    auto* holder = new QWidget(this);
    holder->setLayout(inner);
    // Only a first value, not yet scaled; event() replaces it once the column has a parent or the
    // scale changes.
    holder->setMaximumWidth(qRound(kMaxColumn));
    UiScale::bind(holder, {.minimumSize = QSizeF(0, 0)});
    holder_ = holder;
    auto* row = new QHBoxLayout;
    // The layout centres a widget that reaches its maximum width in a wider cell, which centres
    // the column sideways. The equal stretches above and below do the same for the height.
    row->addWidget(holder);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    UiScale::bind(this,
                  {.layoutMargins = QMarginsF(kSidePadding, kTopBottom, kSidePadding, kTopBottom)});
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange)
      holder_->setMaximumWidth(UiScale::px(this, kMaxColumn));
    return QWidget::event(e);
  }

 private:
  QWidget* holder_;
};

}  // namespace

// ---- validators ----

std::optional<QString> contactNameError(const std::optional<QString>& text) {
  if (trimmed(text).isEmpty()) return QString("Required");
  return std::nullopt;
}

std::optional<QString> contactEmailError(const std::optional<QString>& text) {
  static const QRegularExpression kContactEmailRe("^[^@]+@[^@]+\\.[^@]+$");
  const QString value = trimmed(text);
  if (value.isEmpty()) return QString("Required");
  if (!kContactEmailRe.match(value).hasMatch())
    return QString("Please enter a valid email address.");
  return std::nullopt;
}

std::optional<QString> contactMessageError(const std::optional<QString>& text) {
  // Surrounding blanks do not count towards the length: "  hi there  " has 8 characters left and
  // fails as too short.
  const QString value = trimmed(text);
  if (value.isEmpty()) return QString("Required");
  if (value.size() < kMinMessage) return QString("Message must be at least 10 characters.");
  if (value.size() > kMaxMessage) return QString("Message is too long (max 4000).");
  return std::nullopt;
}

// Rethrows the stored exception to get its type back. The pointer must not be null; submit() calls
// this only after a failure.
QString mapServerError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const RestError& rest) {
    const QString& message = rest.message();
    if (message.contains("rate_limited"))
      return QString("You\u2019ve sent too many messages. Please try again later.");
    // Tested before the code below, because 23514 alone leads to the message about length and
    // would hide an email problem.
    if (message.contains("support_requests_email_check"))
      return QString("Please enter a valid email address.");
    if (message.contains("support_requests_message_check") || rest.code() == "23514")
      return QString("Message must be between 10 and 4000 characters.");
    // Anything not recognised gets the general text, so no raw server message reaches the user.
    return QString(kContactSendFailed);
  } catch (...) {
    return QString(kContactSendFailed);
  }
}

// ---- ContactScreen ----

ContactScreen::ContactScreen(ContactScreenDeps deps, QWidget* parent)
    : QWidget(parent), deps_(deps) {
  setObjectName("contact_screen");
  auto* logo = new QWidget;
  logo->setObjectName("logo_center");
  auto* logoLayout = new QHBoxLayout(logo);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  logoLayout->addWidget(new ShellLogo(kLogoHeight, logo));
  // Not kept anywhere: the logo owns it.
  new Tappable(logo, [this] { back(); });

  // Created without a parent; ContactColumn's layout takes in both the card and the logo.
  card_ = new PaintedBox(QColor(255, 255, 255, 235), tokens::color(tokens::kLine), kCardRadius);
  card_->setObjectName("contact_card");
  auto* cardLayout = new QVBoxLayout(card_);
  UiScale::bind(card_,
                {.layoutMargins = QMarginsF(kCardPadding, kCardPadding, kCardPadding, kCardPadding),
                 .layoutSpacing = 24});
  cardLayout->addWidget(makeCardHeader(card_));
  form_ = buildForm();
  cardLayout->addWidget(form_);

  auto* column = new ContactColumn(logo, card_);
  fillWithHeroScroll(this, column, "contact_scroll");

  // Starts disabled; applyLayoutMode() at the end of the constructor turns it on for the phone
  // layout.
  swipe_ = new EdgeSwipeBack(this, [this] { back(); }, {.enabled = false});
  // The guard may be called after the page is gone, so it holds a QPointer and then just returns
  // false.
  deps_.router->addPopGuard(this, [self = QPointer<ContactScreen>(this)] {
    if (self) self->back();
    return false;
  });
  // Comes last because it needs both swipe_ and the topic buttons.
  applyLayoutMode();
}

QWidget* ContactScreen::buildForm() {
  auto* form = new QWidget;
  form->setObjectName("contact_form");
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  UiScale::bind(form, {.layoutSpacing = 16});

  // Only a note: the form stays usable without a server, and submit() refuses later, once the
  // fields have passed.
  if (!hasServer()) {
    noServer_ = makePageLabel(kContactNoServer, kNoServerStyle, tokens::kErrorRed, form);
    noServer_->setObjectName("contact_no_server");
    noServer_->setAlignment(Qt::AlignCenter);
    column->addWidget(noServer_);
  }

  auto* topicLabel = makePageLabel("Topic", {tokens::kFamilyShell, 14, 600}, tokens::kInk, form);
  auto* topicRow = new QHBoxLayout;
  topicRow->setContentsMargins(0, 0, 0, 0);
  const std::pair<const char*, const char*> kTopics[] = {
      {"bug", "Bug"}, {"feature", "Feature"}, {"question", "Question"}};
  // Both callbacks read topics_ at the time of the call, so the group can be created before the
  // buttons exist. value() gives null for a position outside the list.
  topicKeys_ = new ArrowFocusGroup(
      form, {.count = [this] { return static_cast<std::size_t>(topics_.size()); },
             .reach = [this](std::size_t index) -> QWidget* { return topics_.value(index); }});
  for (const auto& [value, label] : kTopics) {
    auto* button = new TopicButton(
        value, label, [this](const QString& v) { setTopic(v); }, form);
    button->setSelectedValue(topic_);
    // The size before the append is the position the new button is about to get: the first is
    // added as 0, the last as 2. The append must therefore stay at the end of the loop.
    topicKeys_->add(button, topics_.size());
    if (button->selected()) topicKeys_->setCurrent(topics_.size());
    topicRow->addWidget(button, 1);
    topics_ << button;
  }
  auto* topicBox = new QVBoxLayout;
  topicBox->setSpacing(6);
  topicBox->addWidget(topicLabel);
  topicBox->addLayout(topicRow);
  column->addLayout(topicBox);

  name_ = new LabeledInput("Name", "Jane Doe", false, contactNameError, form);
  name_->setObjectName("name_field");
  email_ = new LabeledInput("Email", "jane@example.com", true, contactEmailError, form);
  email_->setObjectName("email_field");
  message_ = new LabeledTextarea("Message", "Tell us what's on your mind\u2026",
                                 contactMessageError, form);
  message_->setObjectName("message_field");
  column->addWidget(name_);
  column->addWidget(email_);
  column->addWidget(message_);

  auto* home = new PaintedBox(Qt::white, tokens::color(tokens::kLine), 12, form);
  home->setObjectName("home_button");
  home->setGlyph(icons::text(kHomeIcon), kHomeGlyphPx, tokens::color(tokens::kInk));
  UiScale::bind(home, {.fixedSize = QSizeF(kButtonHeight, kButtonHeight)});
  // Held as a QPointer so that a press does nothing if the router has been destroyed.
  QPointer<Router> router(deps_.router);
  new Tappable(home,
               [router] {
                 if (router) router->go("/main");
               },
               {.radius = 12});
  // submit() is a coroutine and a press cannot wait for it, so it is started and left to run; it
  // catches the failures of the send itself.
  auto* sendButton = new GradientPrimaryCta({.label = "Send message",
                                             .onPressed =
                                                 [self = QPointer<ContactScreen>(this)] {
                                                   if (self) fireAndForget(self->submit());
                                                 },
                                             .height = kButtonHeight});
  sendButton->setObjectName("send_message");
  send_ = new BusyCta(sendButton, "Sending\u2026", form);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addWidget(home);
  buttons->addWidget(send_, 1);
  column->addSpacing(4);
  column->addLayout(buttons);
  return form;
}

// Returns a box without a parent; the caller has to place it in a layout, as showSuccess() does.
// The form and this box are never in the card together.
QWidget* ContactScreen::buildSuccess() {
  auto* box = new PaintedBox(QColor(6, 58, 215, 14), Qt::transparent, 16);
  box->setObjectName("success_card");
  auto* column = new QVBoxLayout(box);
  UiScale::bind(box, {.layoutMargins = QMarginsF(24, 28, 24, 28), .layoutSpacing = 10});
  // Without fill and border this box paints only its glyph.
  auto* check = new PaintedBox(Qt::transparent, Qt::transparent, 0, box);
  check->setGlyph(icons::text(kCheckIcon), 44, tokens::color(tokens::kLive));
  UiScale::bind(check, {.fixedSize = QSizeF(52, 52)});
  auto* title = makePageLabel("Message sent", kSentTitleStyle, tokens::kInk, box);
  title->setObjectName("success_title");
  auto* body = makePageLabel("Thanks for reaching out \u2014 we'll get back to you shortly.",
                             kSentBodyStyle, tokens::kInkSecondary, box);
  body->setObjectName("success_body");
  for (QLabel* label : {title, body}) label->setAlignment(Qt::AlignCenter);
  QPointer<Router> router(deps_.router);
  auto* goHome = new OutlineCta({.label = "Go Home",
                                 .onPressed =
                                     [router] {
                                       if (router) router->go("/main");
                                     }},
                                box);
  goHome->setObjectName("go_home");
  column->addWidget(check, 0, Qt::AlignHCenter);
  column->addWidget(title);
  column->addWidget(body);
  column->addSpacing(8);
  column->addWidget(goHome, 0, Qt::AlignHCenter);
  return box;
}

// Moves the highlight and the arrow-key position together. A topic that matches no button clears
// every highlight and leaves the arrow-key position where it was. After a send topics_ is empty,
// so the null topicKeys_ is not touched.
void ContactScreen::setTopic(const QString& topic) {
  topic_ = topic;
  for (qsizetype i = 0; i < topics_.size(); ++i) {
    topics_[i]->setSelectedValue(topic_);
    if (topics_[i]->selected()) topicKeys_->setCurrent(i);
  }
}

// The order matters: without a backend client, auth is not asked at all.
bool ContactScreen::hasServer() const { return deps_.backend && deps_.auth->hasBackend(); }

// Once the form has been replaced send_ is null, and this gives false.
bool ContactScreen::sending() const { return send_ && send_->busy(); }

void ContactScreen::showSuccess() {
  // Set first and never reset here, it makes submit() return before it can use the field pointers
  // nulled below.
  sent_ = true;
  // The focus is released while the form is still visible, so that hiding the form does not pass
  // it on to another control.
  if (QWidget* focus = QApplication::focusWidget(); focus && form_->isAncestorOf(focus))
    focus->clearFocus();
  delete card_->layout()->replaceWidget(form_, buildSuccess());  // the form's item, not the form
  form_->hide();
  // The form holds the button whose press started the send, so it is deleted from the event loop
  // and not in the middle of this call.
  form_->deleteLater();
  // The form's children go with it. applyLayoutMode() and sending() can still run later and rely
  // on the empty list and the null pointer.
  form_ = nullptr;
  send_ = nullptr;
  noServer_ = nullptr;
  topics_.clear();
  topicKeys_ = nullptr;
  name_ = nullptr;
  email_ = nullptr;
  message_ = nullptr;
}

QCoro::Task<void> ContactScreen::submit() {
  // Ignores a second press while a request is under way, and any call after a success.
  if (sent_ || sending()) co_return;
  // Every field shows its own outcome; the focus goes to the first that failed.
  const bool nameOk = name_->validate();
  const bool emailOk = email_->validate();
  const bool messageOk = message_->validate();
  // The three results are taken first and combined only here; joining the calls with && would skip
  // the later fields after the first failure.
  if (!nameOk || !emailOk || !messageOk) {
    ContactField* first = !nameOk    ? static_cast<ContactField*>(name_)
                          : !emailOk ? static_cast<ContactField*>(email_)
                                     : static_cast<ContactField*>(message_);
    first->input()->setFocus(Qt::OtherFocusReason);
    co_return;
  }

  // Taken now: the page may be gone when the answer arrives.
  QPointer<OverlayHost> toasts = OverlayHost::of(this);
  if (!hasServer()) {
    // Where the user looks after a press, which may be far below the note at the top; what
    // was typed stays for a copy elsewhere.
    KToast::showOnMessenger(toasts, kContactNotSent, KToastType::error);
    co_return;
  }

  // Taken before the first co_await. After one, the page may be reached only through this pointer
  // and only once it has been checked.
  QPointer<ContactScreen> self(this);
  send_->setBusy(true);
  // Trimmed in the same way as in the validators, so what is sent is what was checked.
  SupportRequest request{.topic = topic_,
                         .name = name_->text().trimmed(),
                         .email = email_->text().trimmed(),
                         .message = message_->text().trimmed(),
                         .platform = "windows"};
  // Left unset when nobody is signed in; the form can be sent without an account.
  if (const auto user = deps_.auth->currentUser()) request.userId = user->id;
  // Copied out of deps_, because the coroutine goes on even if the page and its members are
  // destroyed while it waits. The backend client itself has to outlive the send.
  BackendClient* backend = deps_.backend;
  AppVersionReader* reader = deps_.version;

  // A failure is stored and handled after the try block, so that both outcomes share the check for
  // the page and the end of the busy state.
  std::exception_ptr failure;
  try {
    auto reading = reader->read();
    // A failed version read ends the attempt as well: nothing is sent, and the error takes the
    // same way as one from the server.
    const AppVersion version = co_await std::move(reading);
    request.appVersion = version.version;
    auto sending = submitSupportRequest(*backend, std::move(request));
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the page gone there is nothing left to update, and neither a success nor a failure is
  // reported.
  if (!self) co_return;
  // Must come before showSuccess(), which sets send_ to null.
  self->send_->setBusy(false);
  if (!failure) {
    self->showSuccess();
    co_return;
  }
  // The form has not been touched, so the user can send the same text again.
  KToast::showOnMessenger(toasts, mapServerError(failure), KToastType::error);
}

// Goes to the main page when there is nothing to pop, for example when this page was the first one
// opened.
void ContactScreen::back() {
  Router* router = deps_.router;
  if (router->canPop())
    router->pop();
  else
    router->go("/main");
}

// The base class handles the event first, and its result is returned unchanged. Showing counts as
// well as resizing, so the mode is checked again when the page appears.
bool ContactScreen::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  if (e->type() == QEvent::Resize || e->type() == QEvent::Show) applyLayoutMode();
  return handled;
}

// The phone layout swaps hover for the edge swipe. After a success topics_ is empty and only the
// swipe is updated.
void ContactScreen::applyLayoutMode() {
  const bool phone = isMobile(this);
  swipe_->setEnabled(phone);
  for (TopicButton* button : topics_) button->setHoverEnabled(!phone);
}

void ContactScreen::mousePressEvent(QMouseEvent* event) {
  // A press that no control takes drops the keyboard focus.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
    focus->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace korvane
