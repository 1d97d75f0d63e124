/*
 * Sorts component definitions into the drawer's category lists and answers which of them to show.
 * The constructor does the grouping once; after that only the active index and the query change,
 * and visible() works out its answer from them on each call. A non-empty query takes precedence
 * over the active category, which is kept and shows again once the query is cleared. The lists
 * hold plain pointers, so the definitions must outlive the state.
 */
#include "workspace/library_drawer_state.h"

#include "data/catalog/catalog.h"

namespace korvane {

// Each id is matched against a definition's category when the lists are built, so changing one
// here without the catalogue empties that list.
const std::array<LibraryCategory, 8> kLibraryCategories{{
    {"power_supply", "Sources",
     R"(<polygon points="13,2 3,14 12,14 11,22 21,10 12,10 13,2" fill="currentColor" )"
     R"(fill-opacity="0.15"/>)"},
    {"protection", "Protection",
     R"(<path d="M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z" fill="currentColor" )"
     R"(fill-opacity="0.12"/>)"},
    {"switches", "Switching",
     R"(<rect x="2" y="7" width="20" height="10" rx="5" fill="currentColor" )"
     R"(fill-opacity="0.12"/><circle cx="16" cy="12" r="3" fill="currentColor"/>)"},
    {"control", "Control Gear",
     R"(<rect x="4" y="6" width="16" height="12" rx="1.5" fill="currentColor" )"
     R"(fill-opacity="0.12"/><path d="M8 3v3M12 3v3M16 3v3M8 18v3M12 18v3M16 18v3"/>)"
     R"(<path d="M10 10h4M10 14h4" opacity="0.6"/>)"},
    {"loads", "Loads",
     R"(<path d="M9 18h6M10 22h4M12 2a7 7 0 0 0-4 12.7c.6.5 1 1.2 1 2V17h6v-.3c0-.8.4-1.5 )"
     R"(1-2A7 7 0 0 0 12 2z" fill="currentColor" fill-opacity="0.15"/>)"},
    {"sensors", "Sensing",
     R"(<circle cx="12" cy="12" r="2" fill="currentColor"/><path d="M8.5 8.5a5 5 0 0 1 7 )"
     R"(0M5.6 5.6a9 9 0 0 1 12.8 0M15.5 15.5a5 5 0 0 1-7 0M18.4 18.4a9 9 0 0 1-12.8 0" )"
     R"(opacity="0.7"/>)"},
    {"power_meters", "Metering",
     R"(<path d="M12 2a10 10 0 0 1 10 10c0 2.5-.9 4.8-2.4 6.5H4.4A10 10 0 0 1 12 2z" )"
     R"(fill="currentColor" fill-opacity="0.12"/><path d="M12 12l5-3" stroke-width="2"/>)"
     R"(<circle cx="12" cy="12" r="1.6" fill="currentColor"/>)"},
    {"others", "Accessories",
     R"(<path d="M14.7 6.3a4 4 0 0 0 5 5L21 12l-9 9-3-3 9-9 .3-1.3a4 4 0 0 0-5-5L11 4l3 )"
     R"(3-1.5 1.5L9.5 5.5 11 4" fill="currentColor" fill-opacity="0.12"/>)"},
}};

// The loop variable is a reference, so each pointer is the address of the catalogue's own element
// and not of a passing copy.
std::vector<const CompDef*> catalogEntries() {
  std::vector<const CompDef*> entries;
  entries.reserve(kCatalog.size());
  for (const CompDef& def : kCatalog) entries.push_back(&def);
  return entries;
}

QString catIconSvg(const QString& shapes, QRgb color) {
  // The mask drops the alpha byte and the padding keeps six digits: 0xFF1348D0 gives "#1348d0",
  // and 0xFF00000A gives "#00000a".
  const QString hex = QStringLiteral("#%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
  QString body = shapes;
  body.replace(QStringLiteral("currentColor"), hex);
  return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" )"
                        R"(viewBox="0 0 24 24" fill="none" stroke="%1" stroke-width="1.8" )"
                        R"(stroke-linecap="round" stroke-linejoin="round">%2</svg>)")
      .arg(hex, body);
}

// A definition whose category matches none of the ids lands in no list, so neither browsing nor
// searching shows it.
LibraryDrawerState::LibraryDrawerState(std::vector<const CompDef*> entries)
    : entries_(std::move(entries)) {
  for (const CompDef* def : entries_) {
    for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
      if (def->category == kLibraryCategories[i].id) byCat_[i].push_back(def);
    }
  }
}

// An index past the end is ignored, which keeps active_ valid for the unchecked byCat_[active_] in
// visible().
void LibraryDrawerState::setActiveCategory(std::size_t index) {
  if (index < kLibraryCategories.size()) active_ = index;
}

std::vector<const CompDef*> LibraryDrawerState::visible() const {
  if (!searching()) return byCat_[active_];
  // Both sides are lower-cased, so "RE" finds a name such as "Relay". The query is not trimmed: a
  // single space counts as a search and finds the names that contain a space.
  const QString needle = query_.toLower();
  std::vector<const CompDef*> found;
  for (const auto& list : byCat_) {
    for (const CompDef* def : list) {
      if (QString::fromStdString(def->name).toLower().contains(needle)) found.push_back(def);
    }
  }
  return found;
}

QString LibraryDrawerState::emptyText() const {
  if (!searching()) return QStringLiteral("No components");
  return QStringLiteral("No results for \"%1\"").arg(query_);
}

}  // namespace korvane
