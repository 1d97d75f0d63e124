/*
 * Builds the panel's small layout pieces from ordinary Qt box layouts, with their sizes handed to
 * UiScale in logical pixels. Captions share one muted, eliding label, and dividers share one
 * painted rule widget. The factory functions return widgets without a parent, so the caller must
 * put them into a layout or otherwise take ownership.
 */
#include "workspace/props_panel/props_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/elided_label.h"

namespace korvane {

namespace {

// Cut with an ellipsis (the whole text its tooltip) where the column is narrower than the text.
QLabel* mutedLabel(const QString& text, double px, int weight, double spacing, double textScale,
                   QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, tokens::color(tokens::kMutedText));
  label->setPalette(pal);
  // The caller's text scale multiplies the font size only; the letter spacing is passed on as
  // given.
  UiScale::bind(label, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, px * textScale,
                                                       weight, spacing}});
  return label;
}

// A hairline across the band's middle; one device pixel at any scale.
class Rule : public QWidget {
 public:
  explicit Rule(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName("rule");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The line sits at half the height, rounded down: a band 9 pixels high draws it at y = 4.
    QPainter(this).fillRect(0, height() / 2, width(), 1, tokens::color(tokens::kRule));
  }
};

}  // namespace

P3Row::P3Row(const QString& label, const QString& unit, QWidget* control, double textScale,
             QWidget* parent)
    : QWidget(parent), control_(control) {
  setObjectName("p3row");
  // The properties keep the label and unit as given, since the visible label is upper-cased.
  setProperty("label", label);
  setProperty("unit", unit);
  auto* column = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  // The stretch of 1 gives the label the spare width and pushes the unit to the right end.
  head->addWidget(mutedLabel(upperWords(label), kFontPx, 600, 0.4, textScale, this), 1);
  if (!unit.isEmpty()) {
    head->addWidget(mutedLabel(unit, kFontPx, 400, 0, textScale, this), 0, Qt::AlignRight);
  }
  column->addLayout(head);
  // Adding the control to the layout makes it a child of the row, which then deletes it; control_
  // is a plain pointer to it.
  column->addWidget(control);
  UiScale::bind(this, {.layoutMargins = QMarginsF(0, 0, 0, kAfter), .layoutSpacing = kLabelGap});
}

P3Row* p3Row(const QString& label, const QString& unit, QWidget* control, double textScale) {
  return new P3Row(label, unit, control, textScale);
}

QWidget* pgt(const QString& title, double textScale) {
  auto* box = new QWidget;
  box->setObjectName("pgt");
  box->setProperty("title", title);
  auto* column = new QVBoxLayout(box);
  column->addWidget(mutedLabel(upperWords(title), 9, 600, 1.0, textScale, box));
  auto* rule = new Rule(box);
  UiScale::bind(rule, {.fixedHeight = 1});
  column->addWidget(rule);
  UiScale::bind(box, {.layoutMargins = QMarginsF(0, 0, 0, 7), .layoutSpacing = 4});
  return box;
}

QWidget* ruleBand(double height) {
  auto* rule = new Rule;
  UiScale::bind(rule, {.fixedHeight = height});
  return rule;
}

QWidget* gap(double height) {
  auto* space = new QWidget;
  space->setObjectName("gap");
  UiScale::bind(space, {.fixedHeight = height});
  return space;
}

}  // namespace korvane
