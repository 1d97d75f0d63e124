// The rows of the live simulation panel: the network's wire counts, the running sources, the
// loads with their currents and the faults, from one published scene. What they say is a pure
// function of the scene (simRowsOf); the widgets only draw it.
#pragma once

#include <QRgb>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "state/shared_parts.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/sim_panel.h"
#include "workspace/sim_row.h"

namespace korvane {

struct Scene;

struct SimSepSpec {
  QString title;
  friend bool operator==(const SimSepSpec&, const SimSepSpec&) = default;
};
struct SimRowSpec {
  QString label;
  QString value;
  SimRowV severity;
  friend bool operator==(const SimRowSpec&, const SimRowSpec&) = default;
};
struct SimFaultSpec {
  QString message;
  QString level;  // "err" or "warn"
  friend bool operator==(const SimFaultSpec&, const SimFaultSpec&) = default;
};
using SimRowsEntry = std::variant<SimSepSpec, SimRowSpec, SimFaultSpec>;

// Network (live and dead wires), then Sources, Loads and Faults, each only when it has lines.
std::vector<SimRowsEntry> simRowsOf(const Scene& scene);

// The label of the scene's component with that id, cut to its first 18 characters; the id when
// the scene has no such component.
QString compName(const Scene& scene, const std::string& id);
// A source's supply text: "12V DC" for a battery, the output for a PSU ("24V DC"), else the
// voltage and phase count ("380V 3Ph").
QString sourceLabel(const CompInstance& c);

// A section title in small spaced capitals.
class SimSep : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 8.5;
  static constexpr double kPadX = 12;
  static constexpr double kPadTop = 8;
  static constexpr double kPadBottom = 3;
  static constexpr QRgb kColor = 0xFF64748B;

  explicit SimSep(QString title, QWidget* parent = nullptr);
  const QString& title() const { return title_; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont titleFont() const;
  QString title_;
};

// One fault's message, red for "err", amber otherwise; long messages wrap.
class SimFaultRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 9.5;
  static constexpr double kPadX = 12;
  static constexpr double kPadY = 4;

  SimFaultRow(QString message, QString level, QWidget* parent = nullptr);
  const QString& message() const { return message_; }
  const QString& level() const { return level_; }
  QRgb color() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont messageFont() const;
  QString message_;
  QString level_;
};

// The panel's body: the rows of a scene in a column that scrolls beyond 320 logical pixels (or
// the height given). A later scene updates the rows in place, keyed by section and label: a row
// whose line stays keeps its widget and repaints only when its value or severity changes.
class SimRows : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr double kMaxHeight = 320;
  static constexpr double kPadBottom = 4;

  explicit SimRows(const Scene& scene, QWidget* parent = nullptr, double maxHeight = kMaxHeight);
  // The panel's body of these rows, `maxHeight` high at most.
  static SimRowsView view(double maxHeight = kMaxHeight);

  void setScene(const Scene& scene);
  const std::vector<SimRowsEntry>& entries() const { return entries_; }
  // The column the rows stand in.
  KeyedColumn* column() const { return column_; }
  // The column's own height at a width, before the cap.
  int contentHeight(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  // Up and Down move the rows by a row, PageUp and PageDown by what shows, Home and End to
  // either end.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the rows were made from: a scene of the very same components (shared with the one they
  // were made from), the same loads' currents to the bit, wire counts and faults has the same
  // rows, so a tick that changed none of them makes none.
  struct MadeFrom {
    SharedParts<CompInstance> components;
    std::vector<std::pair<std::string, std::uint64_t>> amps;
    std::size_t liveWires = 0;
    std::size_t wires = 0;
    std::vector<SimFault> faults;
  };
  static MadeFrom madeFrom(const Scene& scene);
  bool sameMaking(const Scene& scene) const;

  std::vector<SimRowsEntry> entries_;
  std::optional<MadeFrom> madeFrom_;
  double maxHeight_;
  KeyedColumn* column_ = nullptr;
  QWidget* ringLayer_ = nullptr;  // over the rows, for the keyboard's focus ring
};

}  // namespace korvane
