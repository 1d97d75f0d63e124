// The properties panel's one-line entry for a number or a text. It keeps no model state: it
// shows the value it is given and hands what the user typed to its callback on Enter, on its
// "✓" button and whenever it loses the focus. The identity key (component id, ":", property
// key) is its object name: the panel redraws often, and a field keeps its typed text and caret
// only while it is redrawn under the same key.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/timer_source.h"

class QLabel;
class QLineEdit;

namespace korvane {

class PropTextField : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 11;
  static constexpr double kRangeFontPx = 10;
  static constexpr double kConfirmSize = 28;
  static constexpr double kPadX = 8;
  static constexpr double kPadY = 7;
  static constexpr double kRadius = 5;
  static constexpr double kGap = 6;

  struct Config {
    QString key;    // the identity key, e.g. "12:rating"
    QString value;  // the property in plain text form
    bool numeric = false;
    QString hint;   // shown in an empty text field; empty for none
    QString range;  // shown under a focused field after "Range: "; empty for none
    std::function<void(const QString& text)> onCommit;
    // Enter's two commits go here instead when set (the focus loss that follows still commits
    // through onCommit): the label field sends them to another component than its focus loss.
    std::function<void(const QString& text)> onSubmit;
    // Whether a focus loss puts the given value back after the frame when the text differs.
    bool restoreAfterBlur = true;
  };

  // `timers` runs the after-frame check of a focus loss; it must outlive the field.
  explicit PropTextField(Config config, TimerSource& timers = TimerSource::system(),
                         QWidget* parent = nullptr);
  ~PropTextField() override;

  // The panel's redraw. Under the same key a changed value replaces the text, focused or not;
  // under another key the field starts afresh: unfocused, showing the value, committing nothing.
  void setConfig(Config config);
  const Config& config() const { return config_; }

  QLineEdit* input() const { return input_; }
  QWidget* confirmButton() const { return confirm_; }
  QLabel* rangeLabel() const { return rangeLabel_; }

  // Keeps only 0-9, "." and "-", as the numeric field does with what is typed or pasted.
  static QString numericOnly(const QString& text);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyLooks();
  void focusChanged();
  void submit();
  void filterTyped(const QString& text);
  void showFocusParts();

  Config config_;
  TimerSource& timers_;
  QWidget* box_ = nullptr;
  QLineEdit* input_ = nullptr;
  QWidget* confirm_ = nullptr;
  QLabel* rangeLabel_ = nullptr;
  bool focused_ = false;
  bool listening_ = true;  // false once the field is being destroyed or starts afresh
  int generation_ = 0;     // a new key voids the after-frame checks of the old one
};

}  // namespace korvane
