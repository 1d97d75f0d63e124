// The user-started check for a newer Windows version and the four dialogs that tell its outcome:
// up to date, update available, update required, or check failed. Updating opens the manifest's
// download link in the browser; nothing is downloaded here.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/app_version_reader.h"
#include "services/update_checker.h"
#include "workspace/dialogs/update_flow_options.h"

namespace korvane {

class BoxShadowEffect;
class UrlLauncher;

// A row of buttons at the right, 8 px apart, that stacks them (still at the right) when they do
// not fit side by side.
class WrapButtonRow : public QWidget {
 public:
  static constexpr double kGap = 8;

  explicit WrapButtonRow(const std::vector<QWidget*>& buttons, QWidget* parent = nullptr);

  bool wrapped() const { return wrapped_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;

 private:
  bool fits(int width) const;
  void place();

  std::vector<QWidget*> buttons_;
  bool wrapped_ = false;
};

// The shell's small dialog card: white, 400 wide, a thin border, radius 22, the tile-hover
// shadow; the title, the message and the buttons, left-aligned.
class UpdateFlowModal : public QWidget {
 public:
  static constexpr double kWidth = 400;
  static constexpr double kRadius = 22;

  UpdateFlowModal(const QString& title, const QString& message,
                  const std::vector<QWidget*>& actions, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void applyScale();

  BoxShadowEffect* shadow_ = nullptr;
};

// The dialogs' quiet text button ("Dismiss", "Later"): runs `onTap`.
QWidget* flowDismissButton(const QString& label, std::function<void()> onTap);

inline constexpr char kNoUpdateService[] =
    "This copy of Korvane has no update service: download new versions from where you got it.";

// The message of each outcome; the part naming the running version only when it is known.
struct UpdateFlowTexts {
  QString title;
  QString message;
};
UpdateFlowTexts updateFlowTexts(const UpdateResult& outcome, const AppVersion& current);

// Reads the running version, asks the update service and shows the outcome's dialog while
// `context` is there. Completes once the dialog is up; nobody waits for the dialogs.
QCoro::Task<void> runPlatformUpdateCheck(QWidget* context, UpdateFlowOptions options = {});

// The outcome's dialog over the window of `context`; returns once it is up.
void showUpdateFlowResult(QWidget* context, const UpdateResult& outcome, const AppVersion& current,
                          UrlLauncher* launcher = nullptr);

}  // namespace korvane
