// The workspace's project dialogs share this kit: the card frame with its title bar, the button,
// the name field with its label and hint, the yes/no question and the error alert. Each dialog is
// shown through showKModal and closes itself through its ModalContext.
#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/storage/save_storage.h"
#include "ui/overlay/modal.h"

class QVariantAnimation;

namespace korvane {

// The frame: a white card 420 logical pixels wide with a title bar and its close cross, a line,
// the body (which may shrink when the screen is short), and, when given, a line and the footer.
// A frame built without a close action has no cross: the title stands alone in its bar.
// A press on the card where no control takes it takes the focus from the field; presses never
// reach the barrier.
class KModal : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 420;
  static constexpr double kRadius = 14;

  // `onClose` runs for the close cross: the dialog closes with no value; without one there is no
  // cross. The body and the footer (which may be null) become the card's children.
  KModal(const QString& title, QWidget* body, QWidget* footer, std::function<void()> onClose,
         QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void applyScale();
};

enum class MBtnVariant { normal, pri, dng };

// The kit's button: a rounded face whose colours follow the hover over 120 ms. Without a tap
// action it looks the same and does nothing; only the cursor (an arrow) tells.
class MBtn : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHoverMs = 120;

  MBtn(const QString& label, MBtnVariant variant, std::function<void()> onTap = {},
       QWidget* parent = nullptr);

  // None makes the button inert.
  void setOnTap(std::function<void()> onTap);
  bool hasAction() const { return bool(onTap_); }
  MBtnVariant variant() const { return variant_; }
  bool hovered() const { return hovered_; }

  // The colours as painted now; the pri fill is its gradient, reported as its start colour.
  QColor fillColor() const;
  QColor borderColor() const;
  QColor labelColor() const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void setHovered(bool hovered);
  QFont labelFont() const;

  MBtnVariant variant_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  double hoverT_ = 0;  // 0 at rest, 1 hovered
  QPointer<QVariantAnimation> hoverAnimation_;
};

// The one-line name field: the dialog owns it as its text controller. Filled, with a rounded
// outline that turns brand blue while focused; Enter calls the submit action with the text.
class MInp : public QLineEdit {
  Q_OBJECT

 public:
  MInp(const QString& hint, std::function<void(const QString&)> onSubmit,
       QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void applyScale();
};

// The label above a field (11 px, weight 600) and the hint below one (10 px), both secondary.
class MLbl : public QLabel {
 public:
  explicit MLbl(const QString& text, QWidget* parent = nullptr);
};
class MHint : public QLabel {
 public:
  explicit MHint(const QString& text, QWidget* parent = nullptr);
};

// The answer that changes nothing ("m_btn_cancel"): the dialog's focus starts on it.
MBtn* cancelButton(std::function<void()> onTap, const QString& label = QStringLiteral("Cancel"));

// A row that pushes its buttons to the right, 8 px apart: the dialogs' footers and answers.
QWidget* buttonRow(const std::vector<QWidget*>& buttons);

// The thin line between a card's parts and between rows of a list.
class ModalRule : public QWidget {
 public:
  explicit ModalRule(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A body part as tall as its content but at most `maxHeight` logical pixels, scrolling beyond.
class CappedScroll : public QScrollArea {
 public:
  CappedScroll(QWidget* content, double maxHeight, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* e) override;

 private:
  double maxHeight_;
};

// A yes/no question: the message (or "This cannot be undone." without one) above the cancel and
// confirm buttons. The confirm button is pri when `primary`, else dng.
struct ConfirmModal {
  static constexpr char kDefaultMessage[] = "This cannot be undone.";

  QString title;
  QString confirmLabel;
  std::optional<QString> message;
  QString cancelLabel = QStringLiteral("Cancel");
  bool primary = false;
  bool closeCross = true;  // false: the title bar holds only the title

  // The view: confirm closes with true, cancel with false.
  QWidget* build(ModalContext<bool> ctx) const;
};

// "Error", the message, and one "OK" that closes with no value.
struct AlertModal {
  QString message;

  QWidget* build(ModalContext<bool> ctx) const;
};

// Asks over the window of `context`: true or false from the buttons, none from the cross or the
// barrier (which every caller takes as no).
QCoro::Task<std::optional<bool>> confirm(QWidget* context, ConfirmModal modal);
// Shows the alert over the window of `context`; completes once it has closed.
QCoro::Task<void> alert(QWidget* context, QString message);

// What the open dialog shows: the list fetched before it opened, replaced by a fresh listing after
// a delete.
class OpenModalState {
 public:
  explicit OpenModalState(QList<ProjectMeta> projects) : projects_(std::move(projects)) {}

  const QList<ProjectMeta>& projects() const { return projects_; }
  void replaceProjects(QList<ProjectMeta> projects) { projects_ = std::move(projects); }

 private:
  QList<ProjectMeta> projects_;
};

}  // namespace korvane
