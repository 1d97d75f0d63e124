// One line of text runs that never wraps: the runs share a baseline (so they align at their
// bottoms) and shrink together to fit the width instead of being cut.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/theme/tokens.h"

namespace korvane {

class FitText : public QWidget {
  Q_OBJECT

 public:
  struct Run {
    QString text;
    tokens::TextStyle style;  // logical pixels
    QColor color;
  };

  explicit FitText(std::vector<Run> runs, double lineHeight = 0, QWidget* parent = nullptr);

  void setRuns(std::vector<Run> runs);
  const std::vector<Run>& runs() const { return runs_; }
  // The runs' text joined, as it reads.
  QString text() const;
  // The factor the runs are drawn at (1 when they fit), for the present width.
  double fitScale() const;
  // The width the runs take at their full size, in device pixels.
  double naturalWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Run> runs_;
  double lineHeight_;  // a multiple of the largest size; 0 for the faces' own
};

}  // namespace korvane
