// Drives the projects page shown in a test window as a user does: a card's menu, the buttons of
// the question it opens, and the toast that answers.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QWidget>

#include "screens/projects/project_tiles.h"
#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"

namespace korvane::testing {

class ProjectsPageDriver {
 protected:
  virtual ~ProjectsPageDriver() = default;
  // The window the page is shown in.
  virtual AppWindow& pageWindow() const = 0;

  QString toast() const {
    QWidget* shown = pageWindow().overlays()->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }
  QWidget* modalCard() const {
    const auto modals = pageWindow().overlays()->modals();
    return modals.empty() ? nullptr : modals.back()->card();
  }
  // A question that opens once a store answer came back from the thread pool (a delete first
  // asks whether the project has backups).
  QWidget* shownModalCard() const {
    waitUntil([this] { return modalCard() != nullptr; });
    return modalCard();
  }
  void chooseFromMenu(ProjectTile* tile, const QString& value) {
    // Rows that came a moment ago from the thread pool: the grid lays its cards out first, so
    // the tap lands on the menu button and not where it is about to be.
    flushEvents();
    tap(tile->menu());
    flushEvents();
    QWidget* popup = pageWindow().overlays()->popup();
    ASSERT_NE(popup, nullptr);
    tap(findByKey(popup, "menu_" + value));
    flushEvents();
  }
  void tapButton(const QString& key) {
    QWidget* card = shownModalCard();
    ASSERT_NE(card, nullptr);
    QWidget* button = findByKey(card, key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    tap(button);
    flushEvents();
  }
};

}  // namespace korvane::testing
