// A one-line plain-text label that, when its width cuts the text, ends it in an ellipsis and
// shows the whole text as its tooltip. It may shrink to the ellipsis alone.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

namespace korvane {

class ElidedLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString shownText READ shownText)

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  // Hides QLabel::setText so the tooltip follows the text.
  void setText(const QString& text);
  // The last `chars` characters stay whole when the text is cut: the ellipsis then stands
  // between the start and them ("Pump control… (2)"). 0, the default, cuts at the end.
  void setKeptEnd(int chars);
  int keptEnd() const { return keptEnd_; }
  // Among names listed side by side, one that shares its start with another ("Panel" and
  // "Panel (2)") keeps the end where it parts from its nearest twin, whenever a cut would leave
  // only the start they share. The text itself may stand among `names`.
  void setDistinctAmong(const QStringList& names);
  // Whether the present width cuts the text.
  bool elided() const;
  // The text as drawn: the whole text, or its start and an ellipsis.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshTip();
  void findDistinctEnd();
  // The end kept whole at the present width.
  int keptEndNow() const;

  int keptEnd_ = 0;
  QStringList neighbours_;
  int sharedStart_ = 0;
  int distinctEnd_ = 0;
};

}  // namespace korvane
