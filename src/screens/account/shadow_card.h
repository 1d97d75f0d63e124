// The white card of the account pages and their dialogs: rounded, a one-pixel line around it,
// the shell's elegant shadow, and an inner margin. Its layout's margins leave room for the
// shadow plus that inner margin. A press on the card where no control takes it takes the
// keyboard focus away from the fields.
#pragma once

#include <QWidget>
#include <optional>

namespace korvane {

class ShadowCard : public QWidget {
  Q_OBJECT

 public:
  ShadowCard(double radius, double padding, QWidget* parent = nullptr);
  // The card's own box inside the widget (the rest is the shadow's room).
  QRectF cardRect() const { return contentsRect(); }
  // Fixes the card's own width (logical pixels); the widget adds the shadow's room to it.
  void setCardWidth(double width);
  // Limits the card's own width (logical pixels) the same way.
  void setMaxCardWidth(double width);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void applyScale();

  double radius_;
  double padding_;
  std::optional<double> cardWidth_;
  std::optional<double> maxCardWidth_;
};

}  // namespace korvane
