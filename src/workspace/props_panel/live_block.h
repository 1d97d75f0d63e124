// The properties panel's measured readings: the dark live block shown while the simulation runs
// (live state, current, power, utilisation, terminal voltages), the breaker and fuse status
// lines of the parameter lists, and a motor's estimated full-load current. Each reading is a
// pure function of the component and the latest solve to a list of display elements; the
// widgets below only draw such a list.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "workspace/props_panel/keyed_column.h"

class QVariantAnimation;

namespace korvane {

inline constexpr QRgb kLiveGreen = 0xFF22C55E;
inline constexpr QRgb kLiveAmber = 0xFFF59E0B;
inline constexpr QRgb kLiveRed = 0xFFEF4444;

enum class WarnV { ok, warn, err, neutral };

// One line: a label (in capitals) at the left, a value at the right in `color`.
struct LiveRowSpec {
  QString label;
  QString value;
  QRgb color;
  friend bool operator==(const LiveRowSpec&, const LiveRowSpec&) = default;
};
// A bar filled to `value` per cent.
struct BarSpec {
  double value;
  QRgb color;
  friend bool operator==(const BarSpec&, const BarSpec&) = default;
};
// One chip per live terminal: its id and its voltage text ("230V").
struct LiveChip {
  QString terminal;
  QString volts;
  friend bool operator==(const LiveChip&, const LiveChip&) = default;
};
struct ChipsSpec {
  std::vector<LiveChip> chips;
  friend bool operator==(const ChipsSpec&, const ChipsSpec&) = default;
};
// A status message in a coloured box.
struct WarnSpec {
  QString text;
  WarnV variant;
  friend bool operator==(const WarnSpec&, const WarnSpec&) = default;
};
using LiveElement = std::variant<LiveRowSpec, BarSpec, ChipsSpec, WarnSpec>;

// The live block's elements in order: POWER (live or dead); with a power entry CURRENT and
// POWER, and, when the component has a numeric "rating", a utilisation bar and row; with live
// terminals, their chips.
std::vector<LiveElement> buildLive(const CompInstance& c, const SolveResult& result);

// Appends a breaker's or fuse's status while running and measured: the message, and while
// current flows a load bar and the LOAD row. The rating is the numeric "rating" or 16.
void addBreakerStatus(std::vector<LiveElement>& out, const CompInstance& c,
                      const SolveResult& result, bool running, bool isFuse = false);

// The breaker status at its tallest while the run goes on: for each message it can show, that
// message with the bar and LOAD row (empty when `addBreakerStatus` shows nothing).
std::vector<std::vector<LiveElement>> breakerStatusRoom(const CompInstance& c,
                                                        const SolveResult& result, bool running,
                                                        bool isFuse = false);

// The live block as tall as it gets while the run goes on: the POWER row, the CURRENT, POWER
// and utilisation rows once the component has had a power entry (`hadPower`), and a chip for
// every terminal, as though all were live (a dead one with a three-digit voltage).
std::vector<LiveElement> liveRoom(const CompInstance& c, const std::vector<LiveElement>& shown,
                                  bool hadPower);

// The height `elements` take one under another, `spacing` pixels apart, in a column `width`
// pixels wide, drawn by their widgets at the scale of `at` and with `textScale`.
int elementsHeight(const std::vector<LiveElement>& elements, int width, int spacing,
                   const QWidget* at, double textScale);

// A motor's full-load current in amperes with one decimal, from its kW, V, cosφ and eff (each
// a number in its properties, else the catalogue's or a fixed default). A zero voltage gives a
// current that is not finite.
double calcMotorFLA(const CompInstance& c);

// A numeric property; absent when missing or not a number (a hand-edited document may hold
// a text).
std::optional<double> numberProp(const Json& props, const std::string& key);

// Keyed items that draw `elements` in a KeyedColumn, keyed by `prefix`, the element's kind and
// its rank among that kind, so that a bar survives the redraws of every tick and animates.
std::vector<KeyedItem> liveElementItems(const QString& prefix, std::vector<LiveElement> elements,
                                        double textScale = 1);

// ---- widgets ----

// Blank room under a column of elements that makes it as tall as the tallest of its reserved
// layouts: while the readings change from tick to tick, what stands below them keeps its place.
class LiveRoom : public QWidget {
  Q_OBJECT

 public:
  // `spacing`: the logical gap between the column's elements.
  explicit LiveRoom(double spacing = 0, double textScale = 1, QWidget* parent = nullptr);
  void set(std::vector<std::vector<LiveElement>> reserved, std::vector<LiveElement> shown);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  double spacing_;
  double textScale_;
  std::vector<std::vector<LiveElement>> reserved_;
  std::vector<LiveElement> shown_;
};

// A thin grey track whose filled part covers value/100 of the width; a new value slides there
// over 300 ms.
class P3Bar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 4;
  static constexpr int kMoveMs = 300;
  static constexpr QRgb kTrack = 0xFFE0E3E8;

  explicit P3Bar(BarSpec spec, QWidget* parent = nullptr);
  void set(BarSpec spec);
  const BarSpec& spec() const { return spec_; }
  // The filled fraction now drawn, 0 to 1.
  double shownFraction() const { return shown_; }
  // Clamped to 0..100, NaN as 0, as a fraction.
  static double fractionOf(double value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BarSpec spec_;
  double shown_;
  QPointer<QVariantAnimation> move_;
};

// Label at the left in small grey monospace, value at the right in semi-bold monospace.
class LiveRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kLabelPx = 9;
  static constexpr double kValuePx = 10;
  static constexpr QRgb kLabelColor = 0xFF64748B;

  LiveRow(LiveRowSpec spec, double textScale = 1, QWidget* parent = nullptr);
  void set(LiveRowSpec spec);
  const LiveRowSpec& spec() const { return spec_; }
  QSize sizeHint() const override;
  // The height of a row at the scale of `at`, whatever it says.
  static int rowHeight(const QWidget* at, double textScale);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QFont valueFont() const;
  LiveRowSpec spec_;
  double textScale_;
};

// The live terminals' chips, wrapped across the width.
class LiveChips : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 4;
  static constexpr double kFontPx = 9;
  static constexpr QRgb kTerminalColor = 0xFF94A3B8;
  static constexpr QRgb kFill = 0x14FFFFFF;

  LiveChips(ChipsSpec spec, double textScale = 1, QWidget* parent = nullptr);
  void set(ChipsSpec spec);
  const ChipsSpec& spec() const { return spec_; }
  // The chips' boxes at a width, in this widget's pixels.
  std::vector<QRectF> chipRects(int width) const;
  // The boxes of `spec`'s chips at the scale of `at`.
  static std::vector<QRectF> chipRects(const ChipsSpec& spec, int width, const QWidget* at,
                                       double textScale);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont chipFont() const;
  ChipsSpec spec_;
  double textScale_;
};

// A status message in a small rounded box coloured by its variant; long text wraps.
class P3Warn : public QWidget {
  Q_OBJECT

 public:
  struct Colors {
    QRgb text, fill, border;
  };
  static constexpr double kFontPx = 10;
  static constexpr double kPadX = 8;
  static constexpr double kPadY = 6;
  static constexpr double kRadius = 6;
  static Colors colorsOf(WarnV variant);

  P3Warn(WarnSpec spec, double textScale = 1, QWidget* parent = nullptr);
  void set(WarnSpec spec);
  const WarnSpec& spec() const { return spec_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // The height of a box of `text` at a width, at the scale of `at`.
  static int boxHeight(const QString& text, int width, const QWidget* at, double textScale);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont textFont() const;
  WarnSpec spec_;
  double textScale_;
};

// The dark rounded box of the live block, its elements one under the other.
class P3Live : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kFill = 0xFF0F172A;
  static constexpr double kRadius = 8;
  static constexpr double kPad = 10;
  static constexpr double kGap = 4;

  explicit P3Live(double textScale = 1, QWidget* parent = nullptr);
  // `room`: the elements whose height the block keeps (none: only its own).
  void setElements(std::vector<LiveElement> elements, std::vector<LiveElement> room = {});
  const std::vector<LiveElement>& elements() const { return elements_; }
  KeyedColumn* column() const { return column_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double textScale_;
  KeyedColumn* column_;
  LiveRoom* room_;
  std::vector<LiveElement> elements_;
};

}  // namespace korvane
