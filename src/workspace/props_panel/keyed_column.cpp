#include "workspace/props_panel/keyed_column.h"

#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

KeyedColumn::KeyedColumn(QWidget* parent) : QWidget(parent) {
  setObjectName("keyed_column");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addStretch(1);  // items keep their own heights, from the top
}

void KeyedColumn::setItems(std::vector<KeyedItem> items) {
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
    }
    if (item.refresh) item.refresh(w);
    next.push_back({item.key, w});
  }
  // A widget may be the one whose tap led here: it goes once its event is over.
  for (Shown& old : shown_) {
    if (!old.widget) continue;
    old.widget->hide();
    column_->removeWidget(old.widget);
    old.widget->deleteLater();
  }
  for (int i = 0; i < int(next.size()); ++i) {
    QWidget* w = next[i].widget;
    if (column_->indexOf(w) != i) {
      column_->removeWidget(w);
      column_->insertWidget(i, w);
    }
    w->show();
  }
  shown_ = std::move(next);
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
