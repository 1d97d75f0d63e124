/*
 * Runs one cycle for a calculator page: an edit stores its text in texts_, a choice runs its
 * handler, and both end in refresh(). That writes rewritten texts to their inputs, asks evaluate_
 * for a view, hands each binding its state from the view and rebuilds the result widgets.
 * bindings_ and texts_ are keyed by the same ids, which is how a state finds its input. While an
 * input has the focus a minimum height is held, and followFocus lets it go.
 */
#include "screens/calculators/widgets/calc_page_runner.h"

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/chip_row.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/method_panel.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/result_headline.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

CalcPageRunner::CalcPageRunner(std::function<const CalcView&()> evaluate, QWidget* parent)
    : QWidget(parent), evaluate_(std::move(evaluate)) {
  setObjectName("calc_page_runner");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* inputs = new QWidget(this);
  inputs->setObjectName("calc_inputs");
  inputsBox_ = inputs;
  inputs_ = new QVBoxLayout(inputs);
  inputs_->setContentsMargins(0, 0, 0, 0);
  inputs_->setSpacing(0);
  resultArea_ = new QWidget(this);
  resultArea_->setObjectName("calc_results");
  results_ = new QVBoxLayout(resultArea_);
  results_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(inputs);
  column->addWidget(resultArea_);
  column->addStretch(1);
  UiScale::bind(this, {.layoutSpacing = kInputsGap});
  UiScale::bind(resultArea_, {.layoutSpacing = kResultGap});
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                        [this](QWidget*, QWidget* now) { followFocus(now); });
}

// Before the children go: a field that loses the focus as it is deleted must not reach a runner
// that is no longer one.
CalcPageRunner::~CalcPageRunner() { disconnect(focusWatch_); }

LabeledField* CalcPageRunner::field(const std::string& id, const QString& label,
                                    const QString& text) {
  // The field starts with an empty callback because bindText installs the real one on its input.
  auto* field = new LabeledField(label, text, {});
  field->setObjectName(QString::fromStdString(id));
  bindText(id, field->input(), [field](const CalcInputState& state) {
    field->setInvalid(state.invalid);
    field->setDimmed(state.dimmed);
    // A state without a label leaves the present one standing, so a page that changes a label must
    // also give the one to return to.
    if (state.label) field->setLabel(calcText(*state.label));
    field->setVisible(state.shown);
  });
  return field;
}

void CalcPageRunner::bindText(const std::string& id, CalcInput* input,
                              std::function<void(const CalcInputState&)> apply) {
  // Stored at once, so the first evaluation can read the opening text before anything has been
  // edited.
  texts_[id] = input->text();
  input->setOnChanged([this, id](const QString& text) {
    texts_[id] = text;
    refresh();
  });
  bindings_[id] = {input, std::move(apply)};
}

void CalcPageRunner::bindState(const std::string& id,
                               std::function<void(const CalcInputState&)> apply) {
  // An id has one binding: registering it again replaces the earlier one. Doing so for a text
  // input would also drop its input pointer, and setText would no longer reach the box.
  bindings_[id] = {nullptr, std::move(apply)};
}

void CalcPageRunner::bindToggle(const std::string& id, SegmentedToggle* toggle) {
  bindState(id, [toggle](const CalcInputState& state) {
    if (state.items) {
      QStringList labels;
      for (const std::string& item : *state.items) labels << calcText(item);
      if (labels != toggle->labels()) toggle->setLabels(labels);
    }
    // Comes after the labels because the new selection may exist only among them: going from two
    // options to three with selection 2 needs the third label first.
    if (state.selection && *state.selection != toggle->selected()) {
      toggle->setSelected(*state.selection);
    }
    toggle->setVisible(state.shown);
  });
}

void CalcPageRunner::followIndex(const std::string& id, SegmentedToggle* toggle, const int& index) {
  // `index` is captured by reference and must outlive the binding. The state is ignored, so
  // visibility given for this id has no effect on the toggle.
  bindState(id, [toggle, &index](const CalcInputState&) {
    if (toggle->selected() != index) toggle->setSelected(index);
  });
}

ChoiceGroup* CalcPageRunner::indexChoice(const QString& name, const std::string& id,
                                         const QStringList& labels, int& index,
                                         std::function<void(int)> before,
                                         std::optional<double> minSegmentWidth) {
  auto* group = new ChoiceGroup(name, labels, index,
                                onChoice(std::function<void(int)>([&index, before](int i) {
                                  // With `index` at 0 and a pick of 1, before(1) still reads 0 and
                                  // can convert texts from the old choice to the new one; only
                                  // then does `index` become 1.
                                  if (before) before(i);
                                  index = i;
                                })),
                                minSegmentWidth);
  group->toggle()->setObjectName(QString::fromStdString(id));
  followIndex(id, group->toggle(), index);
  return group;
}

void CalcPageRunner::bindChips(ChipRow* row) { chips_ = row; }

QString CalcPageRunner::text(const std::string& id) const {
  const auto it = texts_.find(id);
  // An unknown id reads as an empty text, the same as a field left blank.
  return it == texts_.end() ? QString() : it->second;
}

std::string CalcPageRunner::textUtf8(const std::string& id) const { return text(id).toStdString(); }

void CalcPageRunner::setText(const std::string& id, const QString& text) {
  texts_[id] = text;
  // Only marks the id. Handlers run through onChoice get the refresh that shows the text; any
  // other caller must call refresh() itself.
  rewritten_.insert(id);
}

void CalcPageRunner::refresh() {
  // Only the rewritten fields take a new text: the one being typed keeps its cursor and focus.
  for (const std::string& id : rewritten_) {
    const auto it = bindings_.find(id);
    if (it != bindings_.end() && it->second.input) it->second.input->setText(texts_[id]);
  }
  rewritten_.clear();
  // Must come before the results are replaced, while height() still tells the height of the page
  // the user is looking at.
  holdHeight();
  const CalcView& view = evaluate_();
  for (const auto& [id, binding] : bindings_) binding.apply(view.inputState(id));
  if (chips_) chips_->setChips(view.chips);
  fillResults(view);
}

bool CalcPageRunner::inputsFocused() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && inputsBox_->isAncestorOf(focus);
}

void CalcPageRunner::holdHeight() {
  if (!inputsFocused()) return;
  // At another width the held height means nothing: the page lays out anew.
  if (width() != heldWidth_) heldHeight_ = 0;
  heldWidth_ = width();
  // At one width the held height only grows: after 600, results that need 540 leave it at 600, and
  // a page that reaches 650 raises it to 650.
  heldHeight_ = std::max(heldHeight_, height());
  if (minimumHeight() != heldHeight_) setMinimumHeight(heldHeight_);
}

void CalcPageRunner::followFocus(QWidget* now) {
  // Moving from one input to another keeps the hold, since the focus stays inside the inputs box.
  if (heldHeight_ == 0 || (now && inputsBox_->isAncestorOf(now))) return;
  // A window that loses the focus keeps the page as it is; the user comes back to it.
  if (!now && !isActiveWindow()) return;
  heldHeight_ = 0;
  setMinimumHeight(0);
}

void CalcPageRunner::fillResults(const CalcView& view) {
  // Painting stops while old widgets go and new ones come, so no half-filled result area shows.
  // Every way out of this function has to turn updates on again.
  setUpdatesEnabled(false);
  // takeAt gives up only the layout item; the widget stays a child of the result area and has to
  // be deleted as well. The method panel is spared so that it can be added again with its state.
  while (QLayoutItem* item = results_->takeAt(0)) {
    QWidget* w = item->widget();
    delete item;
    if (w != panel_) delete w;
  }
  if (drawingSlot_) {
    // Empties the slot completely, so the layout given to setDrawingSlot must hold nothing but the
    // drawing.
    while (QLayoutItem* item = drawingSlot_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
  }
  // A result built while the page is scaled is made outside it: it takes the page's scale
  // once it is in place.
  const auto add = [this](QWidget* w) {
    if (!w) return;
    results_->addWidget(w);
    UiScale::refresh(w);
  };
  if (!view.results) {
    // Unlike the other results, the panel survived the clearing above and must be deleted here.
    // The pointer is reset so that the next results build a new panel.
    delete panel_;
    panel_ = nullptr;
    if (view.message) add(new MsgLine(calcText(view.message->text), view.message->warning));
    setUpdatesEnabled(true);
    return;
  }
  const CalcResults& r = *view.results;
  if (r.caveat) add(new MsgLine(calcText(*r.caveat), true));
  if (drawing_) {
    QWidget* drawing = drawing_();
    if (drawing && drawingSlot_) {
      drawingSlot_->addWidget(drawing);
      UiScale::refresh(drawing);
    } else {
      add(drawing);
    }
  }
  if (r.headline) {
    std::vector<QWidget*> notes;
    for (const SpanList& note : r.headline->notes) notes.push_back(new HeadlineNote(note));
    add(new ResultHeadline(calcText(r.headline->label), calcText(r.headline->value),
                           r.headline->valueSize, r.headline->tone, std::move(notes)));
  }
  if (!r.tiles.empty()) {
    std::vector<QWidget*> tiles;
    for (const CalcResultTile& tile : r.tiles) tiles.push_back(new ResultTile(tile));
    add(new ResultGrid(tileColumns_, std::move(tiles)));
  }
  if (extras_) {
    for (QWidget* extra : extras_()) add(extra);
  }
  if (!r.method.empty() || !r.reference.empty()) {
    if (panel_) {
      panel_->setContent(r.method, r.reference);
    } else {
      panel_ = new MethodPanel(r.method, r.reference);
    }
    // A kept panel is added again as well, because the clearing loop took it out of the layout;
    // this puts it after the new widgets.
    add(panel_);
  } else {
    delete panel_;
    panel_ = nullptr;
  }
  setUpdatesEnabled(true);
}

}  // namespace korvane
