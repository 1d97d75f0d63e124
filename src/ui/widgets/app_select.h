// The shell's one-line select: a white bordered box with the current label and a chevron, and a
// menu of labelled values that opens in the window's overlay layer, 40 pixels below the box's
// top, at least as wide as the box and wide enough for its longest item (within the window).
// Choosing an item calls the owner back; dismissing calls nothing. The box fills a width its
// parent imposes, else it is as wide as its content; a box that cuts its text ends it in an
// ellipsis and shows the whole text as its tooltip. A box that `showsWhole` asks its layout for
// room for its longest label, so no pick is ever cut.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

struct AppSelectOptions {
  double height = 40;                  // of the box, logical pixels
  double fontSize = 16;                // of the box's text
  std::optional<double> menuFontSize;  // of the menu items; the box's size when absent
  double itemHeight = 40;              // of one menu item
  bool showsWhole = false;             // the box is never narrower than its longest label
};

// The value-free part: labels, the shown index, the box and its menu.
class AppSelectBase : public QWidget {
 public:
  static constexpr double kMenuOffset = 40;  // from the box's top, whatever its height
  static constexpr double kPadding = 12;
  static constexpr double kGap = 8;
  static constexpr double kChevron = 20;
  static constexpr double kRadius = 8;

  // The text in the box: the label of the current item, "" when no item matches.
  QString shownText() const;
  QStringList labels() const { return labels_; }
  int currentIndex() const { return current_; }
  const AppSelectOptions& options() const { return options_; }

  // Opens the menu (a press on the box does the same); the open menu, or nullptr.
  void openMenu();
  QWidget* menu() const { return menu_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The box's width that shows its longest label in full, device pixels.
  int widestWidth() const;

 protected:
  AppSelectBase(AppSelectOptions options, QWidget* parent);

  void setEntries(QStringList labels, int current);
  // The item at `index` was chosen in the menu.
  virtual void chosen(int index) = 0;

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();
  QFont boxFont() const;
  int frameWidth() const;
  QRectF textRect() const;
  void refreshTip();

  AppSelectOptions options_;
  QStringList labels_;
  int current_ = -1;
  QPointer<QWidget> menu_;
};

// A select of values of type T (compared with ==). The owner sets the new value after the
// callback, as with every control of the kit.
template <typename T>
class AppSelect : public AppSelectBase {
 public:
  struct Item {
    T value;
    QString label;
  };

  AppSelect(T value, std::vector<Item> items, std::function<void(const T&)> onChanged,
            AppSelectOptions options = {}, QWidget* parent = nullptr)
      : AppSelectBase(options, parent),
        value_(std::move(value)),
        items_(std::move(items)),
        onChanged_(std::move(onChanged)) {
    refreshEntries();
  }

  const T& value() const { return value_; }
  void setValue(T value) {
    value_ = std::move(value);
    refreshEntries();
  }
  void setItems(std::vector<Item> items) {
    items_ = std::move(items);
    refreshEntries();
  }
  const std::vector<Item>& items() const { return items_; }

 protected:
  void chosen(int index) override {
    if (onChanged_ && index >= 0 && index < int(items_.size())) onChanged_(items_[index].value);
  }

 private:
  void refreshEntries() {
    QStringList labels;
    int current = -1;
    for (int i = 0; i < int(items_.size()); ++i) {
      labels << items_[i].label;
      if (current < 0 && items_[i].value == value_) current = i;
    }
    setEntries(std::move(labels), current);
  }

  T value_;
  std::vector<Item> items_;
  std::function<void(const T&)> onChanged_;
};

}  // namespace korvane
