// A sideways strip that scrolls without a bar and by whole items: it rests only where an item
// begins, its end stops short of an item it would cut, and the wheel, the keyboard's focus and
// its end cues move it an item or a page at a time. While its content is wider than the strip,
// a narrow margin at each end holds a chevron where more lies beyond that end; a click on one
// moves the strip a page that way. The margins keep the cues off the content, so nothing in the
// strip is ever hidden under them.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <optional>
#include <vector>

namespace korvane {

class WholeItemStrip : public QScrollArea {
 public:
  static constexpr double kCueWidth = 16;  // logical pixels, each end's margin

  WholeItemStrip(const char* key, QWidget* parent);

  // It asks for its content's width and gives all of it up before anything else of its row
  // shrinks.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

  // Parts of the content (at any depth) shown whole or not at all.
  void keepWhole(const std::vector<QWidget*>& items);
  // A page towards the end (+1) or the start (-1): the first item that the strip cuts or hides
  // at that end comes whole into view.
  void page(int direction);
  // The least move by whole items that shows `item` whole; none where it shows already. An
  // item kept whole does this itself as it takes the keyboard's focus, and the strip goes back
  // where it stood when the focus leaves it for a control outside.
  void bringIntoView(QWidget* item);

  // The cues at the start and the end; each shows while more lies beyond its end.
  QWidget* startCue() const { return startCue_; }
  QWidget* endCue() const { return endCue_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Tab moves the focus on and leaves the scrolling to the focus's own handler: the scroll
  // area's would move by pixels.
  bool focusNextPrevChild(bool next) override;

 private:
  struct Span {
    int left = 0;
    int right = 0;
  };
  // Where the strip stands, in its content's pixels: the items left to right, the content's
  // width, what the strip shows between its cues, and where it may rest.
  struct Stops {
    std::vector<Span> items;
    int content = 0;
    int view = 0;
    // Each item's left edge as the strip rests there: the middle of the gap before it, 0 for
    // the first. Only up to the first from which the rest of the content fits.
    std::vector<int> rests;
    // The end of what the strip shows resting at `value`, short of an item it would cut.
    int shownEnd(int value) const;
    // The rest after or before `value`, or `value` itself at the end.
    int next(int value, int direction) const;
  };
  Stops stops() const;
  Span spanOf(const QWidget* item) const;
  // Rests at `value`, with the end margin that hides what it would cut.
  void moveTo(int value);
  // Back to a rest after anything else moved the strip or changed its content.
  void settle();
  // The cues' room and looks after the strip, its content or its offset changed.
  void followCues();

  // Where the strip stood as the focus came into it, until the pointer moves it.
  std::optional<int> restBeforeFocus_;
  int cueMargin_ = 0;
  int wheelTurn_ = 0;  // the part of a notch not yet moved, in eighths of a degree
  bool moving_ = false;
  std::vector<QPointer<QWidget>> items_;
  QWidget* startCue_ = nullptr;
  QWidget* endCue_ = nullptr;
  QPointer<QWidget> watchedContent_;
};

}  // namespace korvane
