// The toolbar's button: a rounded face in one of four looks around a glyph and a text, or
// around the run or stop mark, reached by Tab and pressed by Enter or Space as well, and folded
// to its glyph where room is short; and the toolbar's separator.
#pragma once

#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

namespace korvane {

enum class TbVariant { normal, grn, dng, dngOutline };

// A Material glyph (as text) before a text; without its own colour the glyph takes the text's.
struct TbLabel {
  QString icon;
  QString text;
  std::optional<QRgb> iconColor;
};

// The run and stop marks, drawn 12 x 12 before their text.
enum class TbMark { run, stop };

class TbBtn : public QWidget {
  Q_OBJECT

 public:
  using Content = std::variant<TbLabel, TbMark>;

  static constexpr double kRadius = 7;
  static constexpr double kTextPx = 12;
  static constexpr double kIconPx = 16;
  static constexpr double kMarkPx = 12;
  static constexpr double kIconGap = 5;
  static constexpr double kPadX = 11;
  static constexpr double kPadY = 5;

  struct Look {
    QRgb fill;
    QRgb border;
    QRgb ink;
  };
  static Look lookOf(TbVariant variant, bool hovered);

  TbBtn(const QString& key, Content content, TbVariant variant, std::function<void()> onTap,
        QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }
  Look look() const { return lookOf(variant_, hovered_); }
  QString text() const;
  // The inner margin around the content, logical (kPadX by kPadY unless set).
  void setPadding(QSizeF logical);
  QSizeF padding() const { return padding_; }
  // Folded, a glyph's button shows the glyph alone, its text as a tooltip: where the toolbar is
  // short of room. The run and stop marks never fold.
  void setFolded(bool folded);
  bool isFolded() const { return folded_; }
  // The width the button asks for, folded or not.
  int widthFor(bool folded) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double iconWidth() const;
  bool canFold() const;

  Content content_;
  TbVariant variant_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  // Set by a click: the dialog it opens covers the button, and the Enter that comes when that
  // closes over a pointer that has not moved brings no hover fill; the next move does.
  bool waitForMove_ = false;
  QSizeF padding_{kPadX, kPadY};
  bool folded_ = false;
};

// A vertical line 1 wide and 22 high.
class TbSep : public QWidget {
 public:
  explicit TbSep(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvane
