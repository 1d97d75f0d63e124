// A text whose glyphs show a gradient (the dashboard's welcome name): laid out white in its
// style, then the gradient is drawn over the laid-out box with source-in blending, so only the
// glyphs take it. An elided line keeps the whole gradient from its first letter to the ellipsis.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

// The lines of `text` wrapped to `width` in `font`, at most `maxLines` of them; a last line
// that leaves text out ends in an ellipsis.
QStringList layoutTextLines(const QString& text, const QFont& font, double width,
                            std::optional<int> maxLines);

class GradientText : public QWidget {
 public:
  GradientText(QString text, tokens::TextStyle style, std::optional<int> maxLines = std::nullopt,
               std::optional<LinearGradientSpec> gradient = std::nullopt,
               QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }

  // The lines as laid out at the present width, and the box they fill (widget pixels).
  QStringList lines() const;
  QRectF textBox() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_() const;
  QRectF boxFor(const QStringList& lines) const;

  QString text_;
  tokens::TextStyle style_;
  std::optional<int> maxLines_;
  LinearGradientSpec gradient_;
};

}  // namespace korvane
