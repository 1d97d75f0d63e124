// Shows that a sideways strip without a scroll bar holds more than it shows. While its content
// is wider than the strip, a narrow margin at each end holds a chevron where content lies
// beyond that end; a click on it asks the strip to move that way. The margins keep the cues off
// the content, so nothing in the strip is ever hidden under them.
#pragma once

#include <QWidget>
#include <functional>

class QScrollArea;

namespace korvane {

class StripEdgeCue;

class StripEdgeCues : public QObject {
 public:
  static constexpr double kWidth = 16;  // logical pixels, each end's margin

  // Watches `area` and its content. `reserve` gives the area the width of the margin at each
  // end (the area's own call is protected); `move` moves it towards the start (-1) or the end
  // (+1) as far as the strip's own rule for a page says.
  StripEdgeCues(QScrollArea* area, std::function<void(int)> reserve, std::function<void(int)> move);

  StripEdgeCue* leading() const { return leading_; }
  StripEdgeCue* trailing() const { return trailing_; }
  void move(int direction) const { move_(direction); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  QScrollArea* area_;
  std::function<void(int)> reserve_;
  std::function<void(int)> move_;
  int margin_ = 0;
  StripEdgeCue* leading_;
  StripEdgeCue* trailing_;
  QWidget* watchedContent_ = nullptr;
};

class StripEdgeCue : public QWidget {
 public:
  StripEdgeCue(QScrollArea* area, int direction, const StripEdgeCues* owner);

  int direction() const { return direction_; }  // -1 towards the start, +1 towards the end

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int direction_;
  const StripEdgeCues* owner_;
  bool pressed_ = false;
};

}  // namespace korvane
