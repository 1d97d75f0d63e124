// The pieces every calculator page arranges its choices and sections with: a choice group (a
// caption over a segmented toggle), the choice bar that wraps the groups, and a section caption.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/theme/tokens.h"

namespace korvane {

class SegmentedToggle;

// A caption's style: interface font 12, weight 700, slate at 60 %, in capitals.
inline constexpr tokens::TextStyle kChoiceCaption{tokens::kFamilyInterface, 12, 700, 0.48};
inline constexpr tokens::TextStyle kSectionCaption{tokens::kFamilyInterface, 12, 700, 0.6};

// A caption in capitals in one of the two caption styles.
class CaptionLabel : public QLabel {
  Q_OBJECT

 public:
  CaptionLabel(const QString& name, const tokens::TextStyle& style, QWidget* parent = nullptr);
};

// A choice group: the group's name in capitals and, 7 below it, a SegmentedToggle.
class ChoiceGroup : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCaptionGap = 7;

  ChoiceGroup(const QString& name, QStringList labels, int selected,
              std::function<void(int)> onChanged, std::optional<double> minWidth = std::nullopt,
              QWidget* parent = nullptr);

  SegmentedToggle* toggle() const { return toggle_; }
  QLabel* caption() const { return caption_; }

 private:
  QLabel* caption_;
  SegmentedToggle* toggle_;
};

// The page's choice groups in a wrapping row, 22 apart, 12 between rows, aligned at their
// bottoms.
class ChoiceBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 22;
  static constexpr double kRowGap = 12;

  explicit ChoiceBar(QWidget* parent = nullptr);
  template <typename W>
  W* add(W* child) {
    addChild(child);
    return child;
  }
  void addChild(QWidget* child);
};

// A section's caption, 14 above it and 10 below, for a page with several field grids.
class SectionLabel : public CaptionLabel {
  Q_OBJECT

 public:
  static constexpr QMarginsF kMargins{0, 14, 0, 10};

  explicit SectionLabel(const QString& name, QWidget* parent = nullptr);
};

}  // namespace korvane
