#include "workspace/props_panel/keyed_column.h"

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

constexpr char kLeaving[] = "keyed_column_leaving";

}  // namespace

KeyedColumn::KeyedColumn(QWidget* parent) : QWidget(parent) {
  setObjectName("keyed_column");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addStretch(1);  // items keep their own heights, from the top
}

void KeyedColumn::setItems(std::vector<KeyedItem> items) {
  pending_ = std::move(items);
  hasPending_ = true;
  // A widget going away may commit what it holds, which publishes a scene and asks for a
  // redraw from inside this one: that redraw runs once this one is over.
  if (updating_) return;
  updating_ = true;
  while (std::exchange(hasPending_, false)) apply(std::exchange(pending_, {}));
  updating_ = false;
}

void KeyedColumn::apply(std::vector<KeyedItem> items) {
  std::vector<Shown> next;
  next.reserve(items.size());
  for (KeyedItem& item : items) {
    auto it = std::find_if(shown_.begin(), shown_.end(),
                           [&](const Shown& s) { return s.widget && s.key == item.key; });
    QWidget* w = nullptr;
    if (it != shown_.end()) {
      w = it->widget;
      it->widget = nullptr;
    } else {
      w = item.make();
      ++made_;
      // A row is built before it has a parent, so its inner widgets took the scale of nowhere
      // and only the row itself would hear of the move: the whole row takes the column's scale
      // here, before it is laid out and shown.
      w->setParent(this);
      UiScale::refresh(w);
    }
    if (item.refresh) item.refresh(w);
    next.push_back({item.key, w});
  }
  std::vector<Shown> leaving = std::exchange(shown_, std::move(next));
  // A widget may be the one whose tap led here: it goes once its event is over. One holding the
  // focus lets it go first, so the focus does not pass on to a neighbour; it is marked before,
  // so that what it holds is dropped, not committed.
  for (Shown& old : leaving) {
    if (!old.widget) continue;
    old.widget->setProperty(kLeaving, true);
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == old.widget || old.widget->isAncestorOf(focus))) focus->clearFocus();
    if (!old.widget) continue;
    column_->removeWidget(old.widget);
    old.widget->hide();
    old.widget->deleteLater();
  }
  for (int i = 0; i < int(shown_.size()); ++i) {
    QWidget* w = shown_[i].widget;
    if (!w) continue;
    if (column_->indexOf(w) != i) {
      column_->removeWidget(w);
      column_->insertWidget(i, w);
    }
    w->show();
  }
}

bool KeyedColumn::isLeaving(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kLeaving).toBool()) return true;
  }
  return false;
}

QWidget* KeyedColumn::widgetFor(const QString& key) const {
  for (const Shown& s : shown_) {
    if (s.key == key) return s.widget;
  }
  return nullptr;
}

QStringList KeyedColumn::keys() const {
  QStringList out;
  for (const Shown& s : shown_) out << s.key;
  return out;
}

}  // namespace korvane
