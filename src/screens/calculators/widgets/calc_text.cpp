/*
 * Turns span lists into rich-text paragraphs and shows them in labels. spanParagraph builds the
 * HTML; SpanLabel stores the line height and alignment, so that later span lists are wrapped the
 * same way as the first. MethodBody stacks such labels and reuses them when its lines change,
 * while MsgLine shows plain text instead.
 */
#include "screens/calculators/widgets/calc_text.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

QString spanParagraph(const SpanList& spans, double lineHeight, Qt::Alignment align) {
  QString style = "white-space:pre-wrap;margin:0;";
  // A factor of 1.9 gives line-height:190%; zero or less adds no rule.
  if (lineHeight > 0) style += QString("line-height:%1%;").arg(qRound(lineHeight * 100));
  // Any alignment without the AlignRight bit, centred included, comes out as left.
  const QString alignment = (align & Qt::AlignRight) ? "right" : "left";
  return QString("<p align=\"%1\" style=\"%2\">%3</p>")
      .arg(alignment, style, spansToStyledText(spans));
}

SpanLabel::SpanLabel(const SpanList& spans, const tokens::TextStyle& style, const QColor& color,
                     double lineHeight, Qt::Alignment align, QWidget* parent)
    : QLabel(parent), lineHeight_(lineHeight), align_(align) {
  setTextFormat(Qt::RichText);  // our own spans, escaped by spansToStyledText
  setWordWrap(true);
  setAlignment(align | Qt::AlignTop);
  setStyleSheet("background: transparent; color: " + color.name(QColor::HexArgb) + ";");
  UiScale::bind(this, {.textStyle = style});
  setSpans(spans);
}

void SpanLabel::setSpans(const SpanList& spans) {
  setText(spanParagraph(spans, lineHeight_, align_));
}

MethodBody::MethodBody(const std::vector<SpanList>& lines, QWidget* parent) : QWidget(parent) {
  setObjectName("method_body");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setLines(lines);
}

// Labels past the new count are deleted from the end, shared positions take the new spans and the
// rest are appended: going from 3 lines to 5 keeps 3 labels and adds 2. Deleting a label also
// takes it out of the layout, so a pointer got earlier from lines() may dangle after this call.
void MethodBody::setLines(const std::vector<SpanList>& lines) {
  while (lines_.size() > lines.size()) {
    delete lines_.back();
    lines_.pop_back();
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < lines_.size()) {
      lines_[i]->setSpans(lines[i]);
      continue;
    }
    auto* line =
        new SpanLabel(lines[i], kStyle, tokens::color(kColor), kLineHeight, Qt::AlignLeft, this);
    line->setObjectName("method_line");
    layout()->addWidget(line);
    lines_.push_back(line);
  }
}

MsgLine::MsgLine(const QString& text, bool warn, QWidget* parent)
    : QLabel(text, parent), warn_(warn) {
  setObjectName("msg_line");
  // Markup characters in a message show literally.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setStyleSheet(labelColorStyle(color().rgba()));
  UiScale::bind(this, {.textStyle = kStyle});
}

QColor MsgLine::color() const {
  return tokens::color(warn_ ? tokens::kWarnAmber : tokens::kErrorRed);
}

HintLine::HintLine(const SpanList& spans, QWidget* parent)
    : SpanLabel(spans, kStyle, tokens::color(tokens::kInkSecondary), 0, Qt::AlignLeft, parent) {
  setObjectName("hint_line");
}

HeadlineNote::HeadlineNote(const SpanList& spans, QWidget* parent)
    : SpanLabel(spans, kStyle, tokens::color(tokens::kInkSecondary), 0, Qt::AlignRight, parent) {
  setObjectName("headline_note");
}

}  // namespace korvane
