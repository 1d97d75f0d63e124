/*
 * Checks the contact form in two layers: the plain functions that turn field text and server
 * errors into messages, then the page itself, driven through a loopback backend, a fake account
 * and a fake version reader. A send validates the fields, reads the app version and posts one row;
 * its outcome shows as field errors, a toast or a success card. Page tests open the form through
 * the fixture, fill it, then run submit to its end or tap the button. The fakes can be changed
 * before or after opening, but the account and the version text are set first here.
 */
#include "screens/contact/contact_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include "../screen_harness.h"
#include "platform/backend/backend_errors.h"
#include "screens/contact/contact_fields.h"
#include "support/qt/fake_app_version_reader.h"
#include "support/qt/loopback_backend.h"
#include "support/ui/tab_walk.h"
#include "support/ui/window_sizes.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using testing::findAs;
using testing::findByKey;
using testing::flushEvents;
using testing::runSync;
using testing::tap;
using testing::waitUntil;

// One table drives the three validators through a function pointer, so a new rule needs only a new
// row. An empty result means the text is accepted. Length is judged after trimming: nine x's
// padded to 13 characters still fail the minimum of 10.
TEST(ContactValidatorsTest, EachFieldByItsRules) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  struct Case {
    std::optional<QString> (*validate)(const std::optional<QString>&);
    std::optional<QString> text;
    std::optional<QString> expected;
  };
  const std::optional<QString> ok;
  const QString badEmail = "Please enter a valid email address.";
  // The message limits count UTF-16 units, not visible characters. Five emoji make 10 units and
  // pass; 2000 emoji make 4000, so one more x gives 4001 and is refused.
  const Case cases[] = {
      {contactNameError, std::nullopt, "Required"},
      {contactNameError, "   ", "Required"},
      {contactNameError, " Ann ", ok},
      {contactEmailError, " \t", "Required"},
      {contactEmailError, "a@b", badEmail},
      {contactEmailError, "a@b@c.d", badEmail},
      {contactEmailError, "@b.c", badEmail},
      {contactEmailError, "a@b.", badEmail},
      {contactEmailError, "  a@b.c  ", ok},
      {contactMessageError, "  ", "Required"},
      {contactMessageError, "  " + QString(9, 'x') + "  ",
       "Message must be at least 10 characters."},
      {contactMessageError, QString(10, 'x'), ok},
      {contactMessageError, emoji.repeated(5), ok},
      {contactMessageError, QString(4000, 'x'), ok},
      {contactMessageError, QString(4001, 'x'), "Message is too long (max 4000)."},
      {contactMessageError, emoji.repeated(2000) + "x", "Message is too long (max 4000)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.validate(c.text), c.expected) << c.text.value_or("<none>").left(40).toStdString();
  }
}

// The order of the checks matters: the second case names both the rate limit and the message
// constraint, and the rate limit wins. A 23514 error that names no known constraint falls back to
// the length message. The last two cases carry the words rate_limited but are not RestErrors, so
// the text alone must not be enough.
TEST(ContactValidatorsTest, ServerErrorsMapInOrder) {
  const QString tooMany = "You\u2019ve sent too many messages. Please try again later.";
  const QString length = "Message must be between 10 and 4000 characters.";
  struct Case {
    std::exception_ptr error;
    QString expected;
  };
  const Case cases[] = {
      {std::make_exception_ptr(RestError(429, "P0001", "rate_limited: slow down")), tooMany},
      {std::make_exception_ptr(
           RestError(400, "23514", "rate_limited and support_requests_message_check")),
       tooMany},
      {std::make_exception_ptr(RestError(400, "23514", "violates support_requests_email_check")),
       "Please enter a valid email address."},
      {std::make_exception_ptr(RestError(400, "23514", "support_requests_message_check")), length},
      {std::make_exception_ptr(RestError(400, "23514", "new row violates check constraint")),
       length},
      {std::make_exception_ptr(RestError(500, "XX000", "internal error")), kContactSendFailed},
      {std::make_exception_ptr(NetworkError("connection refused: rate_limited")),
       kContactSendFailed},
      {std::make_exception_ptr(std::runtime_error("rate_limited")), kContactSendFailed},
  };
  for (const Case& c : cases) EXPECT_EQ(mapServerError(c.error), c.expected);
  // The rows above compare the constant with itself, so its wording is pinned once here.
  EXPECT_EQ(QString(kContactSendFailed), "Couldn\u2019t send your message. Please try again.");
}

// Adds the contact page's own fakes to the screen harness. Tests steer a send by changing auth,
// version or lb.fake, then read the result from the page, the toast and the rows or requests the
// fake server has collected.
class ContactScreenTest : public testing::ScreenHarness {
 protected:
  // Opens the form over "/main" (or as the only page) with the loopback backend.
  ContactScreen* open(bool overMain = true, QSize size = {1100, 900}) {
    BackendClient* client = lb.client.get();
    // The first builder gives a blank page for /main, enough to have something to go back to. The
    // second hands the page pointers to the fixture's own fakes, so a change made to them after
    // opening still reaches the next send.
    start(
        overMain ? "/main" : "/contact", [](Router&) -> QWidget* { return new QWidget; },
        [this, client](Router& r) -> QWidget* {
          return new ContactScreen(
              {.router = &r, .auth = &auth, .backend = client, .version = &version});
        },
        size);
    // Pushed rather than used as the start location, so that /main stays underneath and the form
    // can be popped.
    if (overMain) router->push("/contact");
    flushEvents();
    return screen();
  }
  // Looks the page up on each call instead of keeping a pointer, because tests open and leave the
  // form repeatedly. Once another page is current the cast gives null, so nothing may be called
  // through it after going home.
  ContactScreen* screen() const { return dynamic_cast<ContactScreen*>(router->currentPage()); }

  // Sets the editors' text directly, without key events, and replaces what was there, so it can be
  // called again on the same form.
  void fill(const QString& name, const QString& email, const QString& message) {
    screen()->nameField()->lineEdit()->setText(name);
    screen()->emailField()->lineEdit()->setText(email);
    screen()->messageField()->textEdit()->setPlainText(message);
  }
  // Passes all three validators; the message is 25 characters, between the limits of 10 and 4000.
  void fillValid() { fill("Ann Smith", "ann@example.com", "The relay never releases."); }

  // Counts stored rows, which a refused send does not add to; the tests that need to know whether
  // anything left the app count requests instead.
  int sentRows() const { return static_cast<int>(lb.fake.rows("support_requests").size()); }

  // One fake server per test: rows and requests add up over repeated calls of open, so a count of
  // zero inside a loop also covers the earlier rounds.
  testing::LoopbackBackend lb;
  testing::FakeAppVersionReader version;
};

TEST_F(ContactScreenTest, ErrorsShowOnlyOnSendAndFocusTheFirstBadField) {
  open();
  // Each field breaks a different rule: a name that is blank once trimmed, an address whose domain
  // has no dot, and a message of 5 characters where 10 are needed.
  fill("   ", "a@b", "short");
  EXPECT_FALSE(screen()->nameField()->errorText()) << "not while typing";
  runSync(screen()->submit());
  EXPECT_EQ(screen()->nameField()->errorText(), "Required");
  EXPECT_EQ(screen()->emailField()->errorText(), "Please enter a valid email address.");
  EXPECT_EQ(screen()->messageField()->errorText(), "Message must be at least 10 characters.");
  // All three fields are wrong, yet focus goes to the topmost, and to the editor inside the field
  // rather than to the field itself.
  EXPECT_EQ(QApplication::focusWidget(), screen()->nameField()->input());
  testing::grabToPng(window.get(), "contact_errors");
  // The zoom changes the layout, so the pending events have to run before the picture is taken.
  UiScale::setFactor(window.get(), 1.25);
  flushEvents();
  testing::grabToPng(window.get(), "contact_errors_125");

  // With the name put right, the next send must clear its error and move the focus on to the
  // email, which shows that the first bad field is worked out afresh for every send.
  screen()->nameField()->lineEdit()->setText("Ann");
  runSync(screen()->submit());
  EXPECT_FALSE(screen()->nameField()->errorText());
  EXPECT_EQ(QApplication::focusWidget(), screen()->emailField()->input());
  // Counted after two sends, so neither got past validation.
  EXPECT_EQ(lb.fake.requests().size(), 0) << "nothing sent";
}

// Follows one successful send from topic tap to stored row to success card and home. The padding,
// including the newlines around the message, must be gone from the row, while the text inside
// stays as typed.
TEST_F(ContactScreenTest, SendsTheTrimmedRowThenShowsTheSuccessCard) {
  // Only the first value is expected in the row as app_version; the second must not appear there.
  version.version = {"2.3.4", "77"};
  open();
  EXPECT_EQ(screen()->topic(), "bug");
  tap(findByKey(screen(), "topic_feature"));
  EXPECT_EQ(screen()->topic(), "feature");
  fill("  Ann Smith ", " ann@example.com  ", "\n  The relay never releases.  \n");
  runSync(screen()->submit());

  auto rows = lb.fake.rows("support_requests");
  ASSERT_EQ(rows.size(), 1u);
  rows[0].erase("id");  // the table's own
  // Comparing the dumped text pins the order of the keys as well as their values, and that a
  // signed-out sender gives an explicit null user_id rather than no key.
  EXPECT_EQ(rows[0].dump(), R"({"topic":"feature","name":"Ann Smith","email":"ann@example.com",)"
                            R"("message":"The relay never releases.","platform":"windows",)"
                            R"("app_version":"2.3.4","user_id":null})");
  EXPECT_TRUE(screen()->sent());
  flushEvents();
  ASSERT_TRUE(findByKey(screen(), "success_card"));
  // The card takes the place of the form instead of covering it, so the fields cannot be reached
  // after a send.
  EXPECT_FALSE(findByKey(screen(), "contact_form"));
  testing::grabToPng(window.get(), "contact_success");
  UiScale::setFactor(window.get(), 1.25);
  flushEvents();
  testing::grabToPng(window.get(), "contact_success_125");

  tap(findByKey(screen(), "go_home"));
  EXPECT_EQ(router->location(), "/main");
}

// The counterpart of the null user_id above: the account is set up before the page opens, and its
// id has to arrive in the row.
TEST_F(ContactScreenTest, SignedInUserIdGoesWithTheRow) {
  auth.givenConfirmedAccount();
  open();
  fillValid();
  runSync(screen()->submit());
  const auto rows = lb.fake.rows("support_requests");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["user_id"], "user-1");
}

// Takes the error mapping through a real HTTP answer, so the status and JSON body must first
// become an error the mapper understands. The form is filled once before the loop: each round
// sends what the last refusal left behind, which only works if the topic and texts survive.
TEST_F(ContactScreenTest, RefusalsToastTheirMessageAndKeepTheForm) {
  struct Case {
    int status;
    QByteArray body;
    QString toast;
  };
  const Case cases[] = {
      {429, R"({"code":"P0001","message":"rate_limited"})",
       "You\u2019ve sent too many messages. Please try again later."},
      {400, R"({"code":"23514","message":"violates support_requests_email_check"})",
       "Please enter a valid email address."},
      {400, R"({"code":"23514","message":"violates support_requests_message_check"})",
       "Message must be between 10 and 4000 characters."},
      {400, R"({"code":"23514","message":"new row violates a check constraint"})",
       "Message must be between 10 and 4000 characters."},
      {500, R"({"code":"XX000","message":"internal error"})", kContactSendFailed},
  };
  open();
  tap(findByKey(screen(), "topic_question"));
  fillValid();
  for (const Case& c : cases) {
    // Two neighbouring cases expect the same wording, so a toast left from the round before could
    // pass for the new one.
    overlays->hideToast();
    lb.fake.failNext(c.status, c.body);
    runSync(screen()->submit());
    EXPECT_EQ(toast(), c.toast) << c.body.toStdString();
    EXPECT_FALSE(screen()->sent());
    EXPECT_EQ(screen()->topic(), "question");
    EXPECT_EQ(screen()->nameField()->text(), "Ann Smith");
    EXPECT_EQ(screen()->messageField()->text(), "The relay never releases.");
  }
  // None of the five refusals may leave a row behind.
  EXPECT_EQ(sentRows(), 0);
}

// Covers failures for which there is no server answer to map: first the version cannot be read,
// then the server cannot be reached. Both end in the generic toast.
TEST_F(ContactScreenTest, FailuresOutsideTheTableInterfaceShowTheGenericToast) {
  open();
  fillValid();
  // Set after the page is open, so the test relies on the version being read during the send.
  version.fail = true;
  runSync(screen()->submit());
  EXPECT_EQ(toast(), kContactSendFailed);
  EXPECT_EQ(lb.fake.requests().size(), 0) << "no version, nothing sent";
  // The sending state has to end on failure too; while it holds, a further submit does nothing,
  // and the second half of this test would never reach the server.
  EXPECT_FALSE(screen()->sending());

  overlays->hideToast();
  version.fail = false;
  lb.fake.setOffline(true);
  runSync(screen()->submit());
  EXPECT_EQ(toast(), kContactSendFailed);
  EXPECT_FALSE(screen()->sent());
}

// Without a server the page says so before anything is typed, where the form starts in view,
// and a send answers with a toast (which stands in the window, whatever is scrolled) while the
// form keeps what was typed.
TEST_F(ContactScreenTest, WithoutAServerTheTopOfTheFormSaysSoAndASendToastsAndKeepsTheText) {
  // Set before the page is opened, since the note has to be there at the first look.
  auth.backendConfigured = false;
  for (const testing::WindowSize& size : testing::kCheckedWindowSizes) {
    SCOPED_TRACE(size.trace());
    open(true, size.window);
    UiScale::setFactor(window.get(), size.zoom);
    flushEvents();
    QLabel* note = screen()->noServerNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), kContactNoServer);
    EXPECT_TRUE(note->styleSheet().contains("#ea2126")) << "in the account pages' red";
    // Seen at the first look: inside the window, above the topic row.
    const QRect inWindow(note->mapTo(window.get(), QPoint(0, 0)), note->size());
    EXPECT_TRUE(note->isVisible());
    // The note is measured in window coordinates because the form sits in a scroll area, where a
    // widget can count as visible and yet lie outside the window.
    EXPECT_TRUE(window->rect().contains(inWindow));
    EXPECT_LT(inWindow.bottom(),
              findByKey(screen(), "topic_bug")->mapTo(window.get(), QPoint(0, 0)).y());

    fillValid();
    // Scrolled to the button, as the user does where it lies below the fold.
    QWidget* send = findByKey(screen(), "send_message");
    findAs<QScrollArea>(screen(), "contact_scroll")->ensureWidgetVisible(send);
    flushEvents();
    tap(send);
    flushEvents();
    // This wording has a constant of its own, apart from the one used for a send that was tried
    // and failed.
    EXPECT_EQ(toast(), kContactNotSent);
    EXPECT_EQ(lb.fake.requests().size(), 0);
    EXPECT_FALSE(screen()->sent());
    EXPECT_EQ(screen()->nameField()->text(), "Ann Smith");
    EXPECT_EQ(screen()->emailField()->text(), "ann@example.com");
    EXPECT_EQ(screen()->messageField()->text(), "The relay never releases.");
    // The refusal has nothing to do with what was typed, so it must not turn up as a field error.
    EXPECT_FALSE(screen()->emailField()->errorText());
    // Width and zoom go into the name so that the sizes do not overwrite each other: a width of
    // 1100 at 1.25 gives contact_no_server_1100_125. Rounding matters, as a product such as 1.15 *
    // 100 lands just under the whole number.
    testing::grabToPng(
        window.get(),
        QString("contact_no_server_%1_%2").arg(size.window.width()).arg(qRound(size.zoom * 100)));
    overlays->hideToast();
  }
}

// The harness has a server configured unless a test says otherwise. The accessor then gives null,
// not a hidden label.
TEST_F(ContactScreenTest, WithAServerNoNoteShows) {
  open();
  fillValid();
  runSync(screen()->submit());
  EXPECT_TRUE(screen()->sent());
  EXPECT_EQ(sentRows(), 1);
  EXPECT_EQ(screen()->noServerNote(), nullptr);
}

// Holds the server's answer back so the form can be caught in mid-send, then presses again in two
// ways.
TEST_F(ContactScreenTest, SecondPressWhileSendingSendsNothing) {
  open();
  fillValid();
  // The delay runs on the fixture's timers, so the answer stays away until they are advanced
  // below, however long the checks in between take.
  lb.fake.delayNext(1000);
  auto* send = findAs<CtaButton>(screen(), "send_message");
  tap(send);
  // The first request must have reached the server before the second press; otherwise the count at
  // the end would not show which press it came from.
  ASSERT_TRUE(lb.fake.waitForRequests(1));
  ASSERT_TRUE(screen()->sending());
  auto* busy = findAs<BusyCta>(screen(), "busy_cta");
  EXPECT_EQ(send->label(), "Sending\u2026");
  EXPECT_DOUBLE_EQ(busy->opacity(), BusyCta::kBusyOpacity);
  // Goes past the button to submit itself. That this call returns while the first send is still
  // waiting shows that the second one ends at once instead of queueing behind it.
  runSync(screen()->submit());
  tap(send);
  lb.timers.advance(1000);
  ASSERT_TRUE(waitUntil([&] { return screen()->sent(); }));
  // Checked after the first send has finished, so a press that was merely put off would show up
  // here.
  EXPECT_EQ(lb.fake.requests().size(), 1);
  EXPECT_EQ(sentRows(), 1);
}

TEST_F(ContactScreenTest, HomeButtonReplacesTheLocationWithMain) {
  open();
  tap(findByKey(screen(), "home_button"));
  EXPECT_EQ(router->location(), "/main");
  // The root list holds /main alone, so the form was not left underneath it.
  EXPECT_EQ(router->rootLocations(), QStringList{"/main"});
}

// The logo has two ways home: it pops when a page lies underneath, and goes to /main when the form
// is the only page.
TEST_F(ContactScreenTest, LogoAndSystemBackPopOrGoToMain) {
  open(/*overMain=*/true);
  tap(findByKey(screen(), "logo_center"));
  EXPECT_EQ(router->location(), "/main");
  EXPECT_FALSE(router->canPop()) << "popped";

  // Going, unlike pushing, leaves nothing beneath the form, which the assertion below confirms
  // before the second way is tried.
  router->go("/contact");
  flushEvents();
  ASSERT_FALSE(router->canPop());
  tap(findByKey(screen(), "logo_center"));
  EXPECT_EQ(router->location(), "/main");

  router->push("/contact");
  flushEvents();
  // A false result does not mean that nothing happened: the page turns the pop down and then
  // leaves by its own back action.
  EXPECT_FALSE(router->maybePop()) << "system back is refused...";
  EXPECT_EQ(router->location(), "/main") << "...and the back action runs instead";
}

// A lap of Tab over the form from nowhere: the first stop and every other show where the focus
// is and none is the page's scroll area; the topics are one stop, the chosen one, along which
// the arrows move and which Enter or Space choose.
TEST_F(ContactScreenTest, EveryTabStopShowsAndTheKeysChooseATopic) {
  for (const testing::WindowSize& size : testing::kCheckedWindowSizes) {
    SCOPED_TRACE(size.trace());
    open(true, size.window);
    UiScale::setFactor(window.get(), size.zoom);
    flushEvents();
    QApplication::setActiveWindow(window.get());
    // The window must be active for focus to work, and the lap has to start with no widget
    // focused, or it would begin partway through the form.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    const std::vector<testing::TabStop> stops = testing::walkTabs(
        20, window.get(),
        [](std::size_t, QWidget* focus) { EXPECT_EQ(testing::unseenFocus(focus), ""); });
    // The name, email and message editors share one key, hence the three equal entries. Only the
    // chosen topic is in the list, because the row of topics counts as a single stop.
    const std::vector<QString> expected{"logo_center", "topic_bug",   "field_input", "field_input",
                                        "field_input", "home_button", "send_message"};
    EXPECT_EQ(testing::stopNames(stops), expected);

    // Right twice from Bug to Question, on past the end to nowhere; Space chooses, and Tab comes
    // back to the chosen one.
    QWidget* bug = findByKey(screen(), "topic_bug");
    bug->setFocus(Qt::TabFocusReason);
    // Three presses for two moves: Bug to Feature, Feature to Question, and a third that must stay
    // put rather than wrap round.
    for (int i = 0; i < 3; ++i) testing::pressKey(Qt::Key_Right);
    QWidget* question = findByKey(screen(), "topic_question");
    ASSERT_EQ(QApplication::focusWidget(), question);
    EXPECT_TRUE(KeyboardTap::of(question)->ringShown());
    EXPECT_EQ(screen()->topic(), "bug") << "moving alone chooses nothing";
    testing::pressKey(Qt::Key_Space);
    EXPECT_EQ(screen()->topic(), "question");
    // One step back from Question is Feature; Return chooses it, so both keys are covered.
    testing::pressKey(Qt::Key_Left);
    testing::pressKey(Qt::Key_Return);
    EXPECT_EQ(screen()->topic(), "feature");
    // Starts from the stop before the topics, so the Tab shows where the row is entered: at the
    // chosen Feature, not at the first topic.
    findByKey(screen(), "logo_center")->setFocus(Qt::TabFocusReason);
    testing::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), findByKey(screen(), "topic_feature"));
  }
}

// A low window puts the message field far enough down that focusing it has to scroll the page.
TEST_F(ContactScreenTest, FocusedMessageScrollsIntoViewWithRoomBelow) {
  open(true, {1100, 560});
  QWidget* input = screen()->messageField()->input();
  auto* scroll = findAs<QScrollArea>(screen(), "contact_scroll");
  ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
  input->setFocus(Qt::TabFocusReason);
  flushEvents();
  // The field's lower edge in viewport coordinates; what is left beneath it is the room. With a
  // viewport 500 high and the edge at 220, the room would be 280, enough for the 260 wanted.
  const int bottom = input->mapTo(scroll->viewport(), QPoint(0, input->height())).y();
  const int room = scroll->viewport()->height() - bottom;
  const bool atEnd = scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum();
  // Near the end of the page there may be less to give, so being scrolled as far as possible
  // counts as well.
  EXPECT_TRUE(room >= 260 || atEnd) << room;
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// A click into a field already wholly in sight must not move the page: the next click would land
// where the page used to be.
TEST_F(ContactScreenTest, ClickingIntoAFieldInSightDoesNotScroll) {
  open(true, {1280, 748});
  auto* scroll = findAs<QScrollArea>(screen(), "contact_scroll");
  // On a page that cannot scroll, the checks below would pass whatever a click did.
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls at this size";
  QWidget* send = findByKey(screen(), "send_message");
  // The button's place is the yardstick: it is what the user would aim at next.
  const QPoint sendAt = send->mapTo(scroll->viewport(), QPoint(0, 0));
  for (ContactField* field : std::initializer_list<ContactField*>{
           screen()->nameField(), screen()->emailField(), screen()->messageField()}) {
    QWidget* input = field->input();
    // The rule holds only for fields wholly in sight, so this has to be true before each click.
    ASSERT_TRUE(scroll->viewport()->rect().contains(
        QRect(input->mapTo(scroll->viewport(), QPoint(0, 0)), input->size())));
    tap(input);
    flushEvents();
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << field->objectName().toStdString();
    EXPECT_EQ(send->mapTo(scroll->viewport(), QPoint(0, 0)), sendAt);
  }
}

TEST_F(ContactScreenTest, MessageFieldIsSixLinesAndGrows) {
  open();
  QWidget* input = screen()->messageField()->input();
  const int empty = input->height();
  EXPECT_GE(empty, 6 * input->fontMetrics().lineSpacing());
  // Fourteen line ends make fifteen lines, the last one empty, well over the six the field starts
  // with.
  screen()->messageField()->textEdit()->setPlainText(QString("line\n").repeated(14));
  flushEvents();
  EXPECT_GT(input->height(), empty);
}

}  // namespace
}  // namespace korvane
