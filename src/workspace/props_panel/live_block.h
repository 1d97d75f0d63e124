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
  void setElements(std::vector<LiveElement> elements);
  const std::vector<LiveElement>& elements() const { return elements_; }
  KeyedColumn* column() const { return column_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double textScale_;
  KeyedColumn* column_;
  std::vector<LiveElement> elements_;
};

}  // namespace korvane
