// A plain-text label that takes as many lines as its width needs: it breaks at spaces, and
// inside a word only where the word alone is wider than the line, so no part of its text is ever
// cut off (a long name with no spaces runs on over the next lines).
#pragma once

#include <QLabel>
#include <QString>

class QTextLayout;

namespace korvane {

class WrapLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // As wide as the text on one line; any narrower width only adds lines.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // How many lines the text takes at the present width.
  int lineCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in lines of `width` pixels; the height they take.
  double layOut(QTextLayout& layout, double width) const;
};

}  // namespace korvane
