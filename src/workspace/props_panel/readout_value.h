// The value of a readout row in the parameter lists: one monospaced text in one of the readout
// styles and a colour, both set again at every redraw.
#pragma once

#include <QLabel>
#include <QRgb>
#include <QString>

namespace korvane {

enum class ReadoutStyle {
  value,      // 12, voltages, currents, nameplate values
  state,      // 11, contact, timer and sensor states
  contacts,   // 10, contact listings of relays, always grey
  large,      // 16 bold, meter readings
  nameplate,  // 12 bold, a fixed type name
  energy,     // 13 bold, an energy meter's count
  reading     // 20 bold, a display's reading
};

struct ReadoutSpec {
  QString text;
  ReadoutStyle style = ReadoutStyle::value;
  QRgb color = 0xFF1E293B;
  friend bool operator==(const ReadoutSpec&, const ReadoutSpec&) = default;
};

class ReadoutValue : public QLabel {
  Q_OBJECT

 public:
  static constexpr QRgb kContactsColor = 0xFF94A3B8;

  explicit ReadoutValue(double textScale = 1, QWidget* parent = nullptr);
  void set(const ReadoutSpec& spec);
  const ReadoutSpec& spec() const { return spec_; }

 private:
  double textScale_;
  ReadoutSpec spec_;
  bool styled_ = false;
};

}  // namespace korvane
