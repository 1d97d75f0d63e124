// The desktop page's status bar: the counts of components and wires, whether the simulation runs
// (and with an error fault), and the workspace's hint.
#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>
#include <array>

#include "core/notifier.h"

namespace korvane {

class SimNotifier;
struct Scene;

struct SbarItemData {
  QRgb dot;
  QString text;
  friend bool operator==(const SbarItemData&, const SbarItemData&) = default;
};

// Components, wires and the simulation, in that order.
std::array<SbarItemData, 3> statusItems(const Scene& scene);

// A dot 6 across, a gap of 5 and the text in small grey monospace, cut with an ellipsis.
class SbarItem : public QWidget {
 public:
  explicit SbarItem(QWidget* parent = nullptr);

  void set(const SbarItemData& data);
  const SbarItemData& data() const { return data_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  SbarItemData data_{0, {}};
};

class StatusBar : public QWidget {
 public:
  static constexpr double kHeight = 26;
  static constexpr QRgb kLive = 0xFF16A34A;
  static constexpr QRgb kIdle = 0xFFC8CDD6;
  static constexpr QRgb kFault = 0xFFDC2626;

  explicit StatusBar(SimNotifier& scene, QWidget* parent = nullptr);

  SbarItem* item(std::size_t index) const { return items_[index]; }
  // The hint as drawn at its present width.
  QString shownHint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  SimNotifier& scene_;
  std::array<SbarItem*, 3> items_{};
  QWidget* hint_ = nullptr;
  Subscription sceneSub_;
};

}  // namespace korvane
