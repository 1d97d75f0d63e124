// The properties panel's select: one line with the chosen option's label and a chevron, and a
// menu of DropItem rows that opens in the window's overlay, fading and unfolding downwards. It
// keeps no model state: it shows the value it is given and hands a choice to its callback.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/timer_source.h"
#include "workspace/props_panel/frame_animation.h"

namespace korvane {

class OverlayHost;

struct SelOption {
  QString value;
  QString label;
};

class SelDropdown : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMenuMs = 150;
  static constexpr int kBorderMs = 100;
  static constexpr double kMenuGap = 4;  // between the field and the menu, overlay pixels
  static constexpr double kFontPx = 11;
  static constexpr double kChevron = 16;
  static constexpr double kPadX = 8;
  static constexpr double kPadY = 7;
  static constexpr double kRadius = 5;
  static constexpr double kMenuRadius = 8;

  struct Config {
    QString value;                   // the chosen option's value
    std::vector<SelOption> options;  // never empty
    std::function<void(const QString& value)> onChanged;
  };

  // `timers` drives the animations and the after-frame work; it must outlive the field.
  explicit SelDropdown(Config config, TimerSource& timers = TimerSource::system(),
                       QWidget* parent = nullptr);
  ~SelDropdown() override;

  // The panel's redraw: a changed value while a menu is shown rebuilds the menu after the frame.
  void setConfig(Config config);
  const Config& config() const { return config_; }

  // The label of the option with the value, else the value itself.
  QString shownText() const;
  // Whether the field's width cuts that label (then it is its tooltip).
  bool cut() const;
  bool isOpen() const { return open_; }
  // The menu on screen, also while it plays its exit; nullptr when none.
  QWidget* menu() const { return menu_; }
  // How far the menu has unfolded and faded in, eased: 0 hidden, 1 fully shown.
  double menuProgress() const { return unfold_.value(); }
  // Opens the menu, or closes it when open. Does nothing before the field is laid out.
  void toggle();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont textFont() const;
  QRectF textRect() const;
  void refreshTip();
  void open();
  void playExit(std::function<void()> remove);
  void removeMenuNow();
  void fillMenu();
  void choose(const QString& value);

  Config config_;
  TimerSource& timers_;
  bool open_ = false;
  bool disposing_ = false;
  QPointer<QWidget> menu_;
  QPointer<OverlayHost> host_;
  std::function<void()> removeMenu_;  // set while the menu plays its exit
  FrameAnimation unfold_;
  FrameAnimation border_;
};

}  // namespace korvane
