// A line of text that acts as a link on the account pages: brand blue, the click cursor, and a
// press released on it runs the action; so do Enter and Space once Tab has reached it.
#pragma once

#include <QLabel>
#include <functional>

namespace korvane {

class TextLink : public QLabel {
 public:
  TextLink(const QString& text, double fontPx, int weight, std::function<void()> onTap,
           QWidget* parent = nullptr);

  // Stands as a text button beside other buttons: `height` high (logical pixels), with room on
  // both sides, its focus ring their rounded frame of corner radius `radius`.
  void setButtonFrame(double height, double radius);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  double fontPx_;
  bool pressed_ = false;
};

}  // namespace korvane
