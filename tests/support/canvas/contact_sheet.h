// Contact sheets for renderer tests: components painted into a grid of captioned cells, saved
// as one PNG to look at.
#pragma once

#include <QImage>
#include <QString>
#include <string_view>
#include <vector>

#include "engine/models/component.h"

namespace korvane::testing {

struct SheetCell {
  CompInstance component;
  double t = 0;     // the canvas clock handed to the renderer
  QString caption;  // under the picture; the type id when empty
};

struct SheetOptions {
  int columns = 8;
  double scale = 2;       // world units to sheet pixels
  bool terminals = true;  // the terminal dots over the body, as the canvas draws them
  // A picture larger than this (world units) is drawn shrunk to fit, its caption saying by how
  // much, so one panel does not blow every cell up.
  double maxCellW = 180;
  double maxCellH = 140;
};

// A catalogue component of `typeId` at (0, 0), optionally in a state word, for a cell.
SheetCell catalogCell(std::string_view typeId, std::string_view state = {}, double t = 0,
                      const QString& caption = {});

// Cells as wide and high as the largest picture (up to the options' limits), in rows of
// `columns`, on white.
QImage renderContactSheet(const std::vector<SheetCell>& cells, const SheetOptions& options = {});

// Renders the sheet into the screenshot folder as <name>.png; returns the path ("" on failure).
QString saveContactSheet(const std::vector<SheetCell>& cells, const QString& name,
                         const SheetOptions& options = {});

}  // namespace korvane::testing
