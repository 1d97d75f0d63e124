// The frame of every calculator page: a "Calculator" breadcrumb that leads back, then a white
// card with the calculator's header (gradient tile with its icon, title, subtitle) above the
// page's body. The page scrolls vertically; its column is centred and at most 960 wide, its
// margins included. On a phone-sized screen the spacing tightens and a swipe from the left
// edge goes back like the breadcrumb.
#pragma once

#include <QWidget>
#include <functional>

#include "calculators/calc_registry.h"

class QLabel;
class QVBoxLayout;
class QScrollArea;

namespace korvane {

class CalcScreen;
class EdgeSwipeBack;

// Back from a calculator page: pops when the router can, else goes to the calculator index.
void calcBack(const QWidget* context);

// The glyph, then "Calculator"; slate, ink while the pointer is over it; a tap anywhere on it,
// its margins included, runs the back action.
class CalcCrumb : public QWidget {
  Q_OBJECT

 public:
  static constexpr char32_t kIcon = 0xF14F;
  static constexpr QMarginsF kPadding{2, 6, 6, 6};

  CalcCrumb(std::function<void()> onTap, QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  bool compact() const;
  QColor color() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont iconFont() const;
  QFont textFont() const;

  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
};

// The 56 × 56 gradient tile with the icon in white, beside the title over the subtitle.
class CalcHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTile = 56;
  static constexpr double kTileRadius = 16;
  static constexpr double kIconPx = 28;
  static constexpr double kTileGap = 16;
  static constexpr double kLineGap = 4;

  explicit CalcHeader(const CalcMeta& meta, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  QWidget* tile() const { return tile_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();

  QWidget* tile_;
  QLabel* glyph_;
  QVBoxLayout* texts_;
  QLabel* title_;
  QLabel* subtitle_;
};

class CalcScaffold : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMaxWidth = 960;
  static constexpr double kHeaderGap = 20;
  static constexpr double kCardRadius = 20;

  // Spacing of the normal and the compact frame, logical pixels.
  struct Spacing {
    double side;
    double top;
    double bottom;
    double crumbGap;     // between the breadcrumb and the card
    double cardPadding;  // inside the card
  };
  static constexpr Spacing kNormal{24, 24, 40, 12, 28};
  static constexpr Spacing kCompact{16, 12, 24, 8, 18};

  CalcScaffold(const CalcMeta& meta, QWidget* body, QWidget* parent = nullptr);

  // Frames `page` with its body: the scaffold fills the page.
  static CalcScaffold* frame(CalcScreen* page, QWidget* body);

  const CalcMeta& meta() const { return *meta_; }
  QWidget* body() const { return body_; }
  CalcCrumb* crumb() const { return crumb_; }
  CalcHeader* header() const { return header_; }
  QWidget* card() const { return card_; }
  QScrollArea* scrollArea() const { return scroll_; }
  EdgeSwipeBack* edgeSwipe() const { return swipe_; }
  bool compact() const;
  void back();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A page opened from its tile by the keyboard starts in its first field.
  void focusFirstField();

  const CalcMeta* meta_;
  QWidget* body_;
  CalcCrumb* crumb_;
  CalcHeader* header_;
  QWidget* card_;
  QScrollArea* scroll_;
  EdgeSwipeBack* swipe_;
};

}  // namespace korvane
