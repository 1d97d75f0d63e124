// The collapsible "Equations & Method" panel: under a soft rule, a header row (an expander that
// turns a quarter clockwise when open, and the title) toggles an area holding the equation lines
// and the references; the area's height animates over 200 ms. Closed at first; the open state
// lasts as long as the panel does. While it opens, the page it scrolls in follows the growing
// area with the least scroll that shows it, or as much as fits with the header at the top.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "calculators/calc_spans.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace korvane {

class CiteFooter;
class MethodBody;

class MethodPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr char32_t kExpander = 0xF1FB;
  static constexpr int kDurationMs = 200;
  static constexpr double kHeaderGap = 8;
  static constexpr double kIconPx = 16;
  static constexpr double kRowPadding = 14;  // above and below the header row

  MethodPanel(const std::vector<SpanList>& lines, const SpanList& reference,
              QWidget* parent = nullptr);

  // Updates the lines and references in place, keeping the open state.
  void setContent(const std::vector<SpanList>& lines, const SpanList& reference);

  bool open() const { return open_; }
  // The expander's turn, 0 closed to 1 (a quarter turn) open.
  double turn() const { return turn_; }
  QWidget* header() const { return header_; }
  QWidget* area() const { return area_; }
  MethodBody* body() const { return body_; }
  CiteFooter* footer() const { return footer_; }
  QLabel* title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Header;
  class Expander;

  void toggle();
  void setProgress(double progress);
  // The content's height at `progress` of the opening.
  int areaHeightAt(double progress) const;
  // The scroll area the page scrolls in, found once; false when there is none.
  bool findScrollArea();
  // Aims the page's scroll at the panel as it stands at `progress` of the opening.
  void followOpening(double progress);
  // Moves the page's scroll towards the aim as far as its range allows now; once the opening is
  // over and the page has taken the whole panel, makes the last move and drops the aim.
  void scrollTowardsAim();
  // Whether the panel stands at its full height and the page's range reaches its bottom.
  bool pageHoldsPanel() const;

  bool open_ = false;
  double turn_ = 0;
  QWidget* header_;
  QWidget* expander_;
  QLabel* title_;
  QWidget* area_;
  QWidget* content_;
  MethodBody* body_;
  CiteFooter* footer_;
  QVariantAnimation* animation_ = nullptr;
  QPointer<QScrollArea> scroll_;
  std::optional<int> openingTop_;  // in the scrolled content, when the opening began
  std::optional<int> scrollAim_;
};

}  // namespace korvane
