// An index-based toggle over the shell's AppToggleGroup: 40 high, 16 each side of a label,
// labels of size 15 and weight 600, the selected one white on the accent-to-bright gradient,
// the others slate. Too narrow for its segments it shows a drop-down of the labels; either way a
// pick reports the position of the picked label, also when it is the selected one.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane {

class AppToggleGroup;

class SegmentedToggle : public QWidget {
  Q_OBJECT

 public:
  SegmentedToggle(QStringList labels, int selected, std::function<void(int)> onChanged,
                  std::optional<double> minWidth = std::nullopt, QWidget* parent = nullptr);

  int selected() const { return selected_; }
  void setSelected(int index);
  QStringList labels() const { return labels_; }
  // New labels rebuild the group; the selection is kept by position.
  void setLabels(QStringList labels);
  AppToggleGroup* group() const { return group_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  void rebuild();
  void picked(const QString& label);

  QStringList labels_;
  int selected_;
  std::function<void(int)> onChanged_;
  std::optional<double> minWidth_;
  AppToggleGroup* group_ = nullptr;
};

}  // namespace korvane
