// A column of widgets that a panel redraws from a list of keyed items: an item whose key was
// already shown keeps its widget, which is only refreshed, so a redraw ten times a second
// recreates nothing and an editor keeps its typed text and focus while its key stays.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace korvane {

struct KeyedItem {
  QString key;
  std::function<QWidget*()> make;
  std::function<void(QWidget*)> refresh;  // may be empty: the widget shows what it was made with
};

class KeyedColumn : public QWidget {
 public:
  explicit KeyedColumn(QWidget* parent = nullptr);

  void setItems(std::vector<KeyedItem> items);
  // The widget shown for a key, or null.
  QWidget* widgetFor(const QString& key) const;
  QStringList keys() const;
  // How many widgets the column has made: a test's measure of rebuilding.
  int made() const { return made_; }
  // Whether `widget` sits in a row the column has dropped: the row loses the focus and goes
  // away, and an editor in it commits nothing on that focus loss.
  static bool isLeaving(const QWidget* widget);

 private:
  struct Shown {
    QString key;
    QPointer<QWidget> widget;
  };
  void apply(std::vector<KeyedItem> items);

  QVBoxLayout* column_;
  std::vector<Shown> shown_;
  int made_ = 0;
  bool updating_ = false;
  bool hasPending_ = false;
  std::vector<KeyedItem> pending_;
};

}  // namespace korvane
