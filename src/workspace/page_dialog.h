// The simulator page's own small dialogs: a white card with a title, a plain-text message and a
// row of buttons at its right, shown through the overlay's modal presenter.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace korvane {

struct PageDialogButton {
  QString key;  // objectName, for tests and checks
  QString label;
  bool primary = false;  // the filled look; the others are flat
  std::function<void()> onTap;
  bool safe = false;  // the answer that loses nothing: the dialog's focus starts on it
};

// The card; `key` becomes its objectName.
QWidget* makePageDialogCard(const QString& key, const QString& title, const QString& message,
                            std::vector<PageDialogButton> buttons);

}  // namespace korvane
