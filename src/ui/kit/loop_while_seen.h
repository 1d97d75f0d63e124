// Keeps a looping animation or ticker running only while its widget can be seen. A loop that
// nobody sees still wakes the processor every frame; this one pauses when its widget is hidden
// (its page covered by another route included), scrolled out of its viewport, or its window is
// minimised, and resumes on the widget's next paint, which the window system asks for as soon
// as the widget shows again, or when its window is restored.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <functional>

class QVariantAnimation;
class QWidget;

namespace korvane {

class LoopWhileSeen : public QObject {
 public:
  // Told true to run the loop, false to hold it.
  using Switch = std::function<void(bool run)>;

  // Pauses and resumes `loop` (started by its owner) for `widget`, checking at each of its
  // frames. Both belong to the widget; so does the watcher, which goes with the loop.
  LoopWhileSeen(QWidget* widget, QVariantAnimation* loop);
  // For a loop of another kind: its owner calls frame() at each of its frames.
  LoopWhileSeen(QWidget* widget, Switch onSwitch);

  // How far the loop paints past the widget's rectangle (a glow that spills over its box), in
  // device-independent pixels: a widget out of view with its spill still showing keeps running.
  void setReach(QMargins reach) { reach_ = reach; }

  // Whether any of `widget`'s rectangle (grown by `reach`) is on screen now: the widget and its
  // ancestors are shown, the window is neither minimised nor unexposed, and no ancestor clips
  // it away (a scroll viewport, say).
  static bool canBeSeen(const QWidget* widget, QMargins reach = {});

  // A frame of the loop: holds it when its widget went out of sight.
  void frame();
  // The widget was painted (called by the watcher on its paint events; by hand where something
  // else paints for the widget, a graphics effect say): a held loop runs again.
  void painted();

  bool running() const { return running_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setRunning(bool run);

  QPointer<QWidget> widget_;
  QPointer<QWidget> window_;  // the widget's window, watched for its state changes
  Switch onSwitch_;
  QMargins reach_;
  bool running_ = true;
};

}  // namespace korvane
