// The unsaved-changes question as a card of its own: title, message and the three answers, in a
// row at the right when the window is wide enough, else stacked with Save on top. System back
// while it is open answers Cancel.
#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/overlay/modal.h"
#include "workspace/dialogs/unsaved_changes.h"

class QBoxLayout;

namespace korvane {

class BoxShadowEffect;

// One of the question's buttons, painted to the shell's look at the widget's UI scale.
class UnsavedChangesButton : public QAbstractButton {
 public:
  enum class Kind { text, outlined, primary };
  static constexpr double kHeight = 36;
  static constexpr double kInset = 16;
  static constexpr double kRadius = 8;

  UnsavedChangesButton(Kind kind, const QString& text, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();

  Kind kind_;
};

class UnsavedChangesDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 420;
  static constexpr double kRadius = 14;
  // Below this window width (logical pixels) the buttons stack.
  static constexpr double kRowMinWindowWidth = 360;

  explicit UnsavedChangesDialog(ModalContext<UnsavedChangesResult> context);

  bool stacked() const { return stacked_; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followWindowWidth();
  void arrangeButtons(bool stacked);

  ModalContext<UnsavedChangesResult> context_;
  QBoxLayout* buttonBox_ = nullptr;
  UnsavedChangesButton* cancel_ = nullptr;
  UnsavedChangesButton* discard_ = nullptr;
  UnsavedChangesButton* save_ = nullptr;
  BoxShadowEffect* shadow_ = nullptr;
  QPointer<QWidget> window_;  // the dialog's route, which covers the window
  bool stacked_ = false;
  bool arranged_ = false;
};

// Presents the question over the window of `context`; none when the barrier was tapped.
QCoro::Task<std::optional<UnsavedChangesResult>> showUnsavedChangesDialog(QWidget* context);

}  // namespace korvane
