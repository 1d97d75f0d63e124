// The text pieces of a calculator page's results: the method's equation lines, the one-line
// message that stands in for the results, a hint paragraph and a headline's side note. Every
// span text is escaped and keeps its runs of spaces.
#pragma once

#include <QLabel>
#include <QWidget>
#include <vector>

#include "calculators/calc_spans.h"
#include "ui/theme/tokens.h"

namespace korvane {

// Rich text of spans in one paragraph: white space kept, wrapping, `lineHeight` a multiple of
// the font size (0 for the face's own).
QString spanParagraph(const SpanList& spans, double lineHeight = 0,
                      Qt::Alignment align = Qt::AlignLeft);

// A wrapping label of span paragraphs in a text style and colour.
class SpanLabel : public QLabel {
  Q_OBJECT

 public:
  SpanLabel(const SpanList& spans, const tokens::TextStyle& style, const QColor& color,
            double lineHeight = 0, Qt::Alignment align = Qt::AlignLeft, QWidget* parent = nullptr);
  void setSpans(const SpanList& spans);

 private:
  double lineHeight_;
  Qt::Alignment align_;
};

// The equation lines, one paragraph each, in the numeric font 14, 0D1A32, line height 1.9.
class MethodBody : public QWidget {
  Q_OBJECT

 public:
  static constexpr tokens::TextStyle kStyle{tokens::kFamilyNumbers, 14, 400};
  static constexpr QRgb kColor = 0xFF0D1A32;
  static constexpr double kLineHeight = 1.9;

  explicit MethodBody(const std::vector<SpanList>& lines = {}, QWidget* parent = nullptr);
  // Updates the lines in place.
  void setLines(const std::vector<SpanList>& lines);
  std::vector<SpanLabel*> lines() const { return lines_; }

 private:
  std::vector<SpanLabel*> lines_;
};

// The text in the interface font 14: error red, or warning amber in the warning form.
class MsgLine : public QLabel {
  Q_OBJECT

 public:
  static constexpr tokens::TextStyle kStyle{tokens::kFamilyInterface, 14, 400};

  MsgLine(const QString& text, bool warn = false, QWidget* parent = nullptr);
  bool warn() const { return warn_; }
  QColor color() const;

 private:
  bool warn_;
};

// A paragraph of hint spans in the interface font 14, slate.
class HintLine : public SpanLabel {
  Q_OBJECT

 public:
  static constexpr tokens::TextStyle kStyle{tokens::kFamilyInterface, 14, 400};
  explicit HintLine(const SpanList& spans, QWidget* parent = nullptr);
};

// A headline's side note: hint spans right-aligned in the interface font 12, slate.
class HeadlineNote : public SpanLabel {
  Q_OBJECT

 public:
  static constexpr tokens::TextStyle kStyle{tokens::kFamilyInterface, 12, 400};
  explicit HeadlineNote(const SpanList& spans, QWidget* parent = nullptr);
};

}  // namespace korvane
