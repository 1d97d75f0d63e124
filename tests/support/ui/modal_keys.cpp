/*
 * Opens one dialog three times from a temporary button and compares focus, ring and answer with
 * what the caller expects. Each round keeps the task that opening returns, sends keys while the
 * dialog is up, then takes the answer from the task, which must happen after the key that closes
 * it. The pointer round goes through openByPointerTabAndEnter(), which reports failures itself but
 * hands nothing back, so its caller looks at the dialog and the task afterwards.
 */
#include "support/ui/modal_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>

#include "support/qt/run_sync.h"
#include "support/ui/tab_walk.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane::testing {

namespace {

std::string focusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : "(nothing)";
}

bool ringOn(QWidget* w) {
  const KeyboardTap* tap = KeyboardTap::of(w);
  return tap && tap->ringShown();
}

// Takes the last of the host's modals as the top one; null when there is no host or nothing is
// open.
ModalRoute* topRoute(QWidget* window) {
  OverlayHost* host = OverlayHost::of(window);
  if (!host) host = window->findChild<OverlayHost*>();  // deeper in an AppWindow
  if (!host) return nullptr;
  const auto routes = host->modals();
  return routes.empty() ? nullptr : routes.back();
}

// Moves the task out, so each task can be answered once. A dialog that never closes fails the test
// at runSync()'s default five seconds instead of hanging it.
QString answered(QCoro::Task<QString>& task) {
  flushEvents();
  return runSync(std::move(task));
}

}  // namespace

void checkModalByKeyboard(QWidget* window, const ModalByKeyboard& modal) {
  SCOPED_TRACE(modal.name);
  // Owned here although the window is its parent, so the button also goes when an ASSERT below
  // returns early.
  auto opener = std::make_unique<QPushButton>("Ask", window);
  opener->setObjectName("opener");
  opener->setGeometry(10, 10, 80, 30);
  opener->show();
  KeyboardTap::attach(opener.get());

  {
    SCOPED_TRACE("answered by keyboard");
    opener->setFocus(Qt::TabFocusReason);
    auto task = modal.open(opener.get());
    flushEvents();
    ModalRoute* route = topRoute(window);
    ASSERT_TRUE(route);
    QWidget* card = route->card();
    ASSERT_TRUE(card);
    EXPECT_EQ(focusName(), modal.first.toStdString());
    QWidget* first = QApplication::focusWidget();
    if (KeyboardTap::of(first)) {
      EXPECT_TRUE(ringOn(first));
    }

    // One lap: every stop lies in the dialog and shows the ring, and the lap closes.
    constexpr std::size_t kMostStops = 24;
    const std::vector<TabStop> lap = walkTabs(kMostStops);
    // A walk that fills all 24 places is taken as one that never closed, so a dialog may have at
    // most 23 stops.
    ASSERT_LT(lap.size(), kMostStops) << "Tab never came back round";
    std::vector<std::string> names;
    for (const TabStop& stop : lap) {
      ASSERT_TRUE(stop.widget) << "the focus left the dialog";
      names.push_back(stop.widget->objectName().toStdString());
      EXPECT_TRUE(card->isAncestorOf(stop.widget)) << names.back();
      // A line edit is let through without a tap; any other stop must have one, and its ring is
      // then checked.
      EXPECT_TRUE(stop.hasTap || qobject_cast<QLineEdit*>(stop.widget.data()))
          << names.back() << " shows no ring";
      if (stop.hasTap) {
        EXPECT_TRUE(stop.ringShown) << names.back();
      }
    }
    EXPECT_EQ(lap.back().widget, first) << "the lap does not pass the first stop";
    // Shift+Tab goes the other way round the same lap.
    pressKey(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), lap.back().widget);

    // Bounded by one lap, so a wrong answerKey ends in the ASSERT below and not in an endless
    // loop.
    for (std::size_t i = 0; i < lap.size() && focusName() != modal.answerKey.toStdString(); ++i) {
      pressKey(Qt::Key_Tab);
    }
    ASSERT_EQ(focusName(), modal.answerKey.toStdString());
    pressKey(static_cast<Qt::Key>(modal.key));
    EXPECT_EQ(answered(task).toStdString(), modal.answer.toStdString());
    EXPECT_EQ(QApplication::focusWidget(), opener.get());
    EXPECT_TRUE(ringOn(opener.get()));
  }
  {
    SCOPED_TRACE("left with Esc");
    opener->setFocus(Qt::TabFocusReason);
    auto task = modal.open(opener.get());
    flushEvents();
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(answered(task).toStdString(), modal.dismissed.toStdString());
    EXPECT_EQ(QApplication::focusWidget(), opener.get());
  }
  {
    SCOPED_TRACE("opened by the pointer");
    // Empty until the callback runs: an ASSERT in the helper returns only from the helper,
    // possibly before the dialog was opened, hence the check on the task further down.
    std::optional<QCoro::Task<QString>> task;
    openByPointerTabAndEnter(
        opener.get(), [&](QWidget* at) { task.emplace(modal.open(at)); }, modal.firstTab,
        modal.first);
    // A route can still be listed while it closes, so isClosing() is asked too. Esc is sent so
    // that the wait for the answer need not run into its timeout.
    if (topRoute(window) && !topRoute(window)->isClosing()) {
      ADD_FAILURE() << "Enter on " << modal.firstTab.toStdString() << " left the dialog open";
      pressKey(Qt::Key_Escape);
    }
    ASSERT_TRUE(task);
    EXPECT_EQ(answered(*task).toStdString(), modal.firstTabAnswer.toStdString());
  }
}

void openByPointerTabAndEnter(QWidget* opener, const std::function<void(QWidget* opener)>& open,
                              const QString& firstTab, const QString& start) {
  tap(opener);  // the pointer takes over: no ring anywhere
  ASSERT_FALSE(ringOn(opener));
  open(opener);
  flushEvents();
  ModalRoute* route = topRoute(opener->window());
  ASSERT_TRUE(route);
  QWidget* focus = QApplication::focusWidget();
  // Checked before any key is sent, as Tab and Enter go to whatever holds the focus, which could
  // be the page behind the dialog.
  ASSERT_TRUE(focus && route->card()->isAncestorOf(focus)) << focusName();
  if (!start.isEmpty()) {
    EXPECT_EQ(focusName(), start.toStdString()) << "as the dialog opened";
  }
  EXPECT_FALSE(ringOn(focus)) << focusName();
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(focusName(), firstTab.toStdString());
  EXPECT_TRUE(ringOn(QApplication::focusWidget())) << focusName();
  pressKey(Qt::Key_Return);
  flushEvents();
}

}  // namespace korvane::testing
