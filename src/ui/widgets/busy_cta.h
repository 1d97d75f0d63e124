// The busy look that callers of the two call-to-action buttons give them: while an action runs,
// the button shows the caller's busy label (such as "Signing in…"), fades to 0.65 over 150 ms
// and ignores the pointer.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace korvane {

class CtaButton;

class BusyCta : public QWidget {
 public:
  static constexpr double kBusyOpacity = 0.65;
  static constexpr int kFadeMs = 150;

  // Takes `button`; `busyLabel` is shown in place of its label while busy.
  BusyCta(CtaButton* button, QString busyLabel, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool busy() const { return busy_; }
  void setBusyLabel(const QString& label);

  CtaButton* button() const { return button_; }
  double opacity() const;

 private:
  CtaButton* button_;
  QString busyLabel_;
  QString idleLabel_;
  QPointer<QVariantAnimation> fade_;
  bool busy_ = false;
};

}  // namespace korvane
