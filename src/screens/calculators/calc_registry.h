// Page dispatch of the calculator registry: the page that shows each entry. The entries
// themselves (CalcMeta, kCalcRegistry, calcMetaFor) are the pure registry's.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "calculators/calc_registry.h"

namespace korvane {

// Set on the window while a tile opens its page from the keyboard: that page starts in its first
// field. Opened by the pointer, it takes no focus (a text caret would look like a keyboard focus
// the user never moved).
inline constexpr char kCalcOpenedByKey[] = "korvane_calc_opened_by_key";

// Every calculator page: holds its registry entry (a reference, never a copy).
class CalcScreen : public QWidget {
  Q_OBJECT

 public:
  explicit CalcScreen(const CalcMeta& meta, QWidget* parent = nullptr)
      : QWidget(parent), meta_(&meta) {}
  const CalcMeta& meta() const { return *meta_; }

 private:
  const CalcMeta* meta_;
};

// The page of the entry `id`, or nothing for an identifier without an entry (nothing is
// created then). An entry whose page has not landed gets ComingSoonCalcScreen.
std::unique_ptr<CalcScreen> buildCalcScreen(std::string_view id);

// The entry's glyph in the bundled icon face.
QString calcGlyph(const CalcMeta& meta);

}  // namespace korvane
