// The one look of a row in a select's menu, for every select of the program: the chosen row
// carries a bar and a semi-bold label in the accent colour on a pale blue fill, the others a
// lighter fill under the pointer (a deeper one while pressed). The labels of all rows start
// after the bar's room, so they stand in one column.
#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QWidget;

namespace korvane {

struct MenuRowLook {
  const char* family;
  double fontPx;
  int weight;   // of an unchosen row's label; a chosen one is at least semi-bold
  double padX;  // logical pixels before the bar and after the label
};

struct MenuRowState {
  bool chosen = false;
  bool hovered = false;
  bool pressed = false;
};

inline constexpr double kMenuRowBarWidth = 3;
inline constexpr double kMenuRowBarHeight = 14;
inline constexpr double kMenuRowBarGap = 8;

QFont menuRowFont(const QWidget* row, const MenuRowLook& look, bool chosen);
// Where the label starts, in the row's device pixels.
double menuRowTextLeft(const QWidget* row, const MenuRowLook& look);
// Whether the row's width cuts `label` (it is then drawn with an ellipsis).
bool menuRowCutsLabel(const QWidget* row, const MenuRowLook& look, const QString& label,
                      bool chosen);
void paintMenuRow(QPainter& p, const QWidget* row, const MenuRowLook& look, const QString& label,
                  MenuRowState state);

}  // namespace korvane
