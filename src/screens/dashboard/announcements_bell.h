// The dashboard's bell: a badge with the count of unseen announcements, and a panel under it
// listing the visible ones, newest first, each dismissable. Opening the panel marks them seen.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/notifier.h"
#include "services/announcements.h"

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace korvane {

class AppPrefsNotifier;
class Clock;

// One announcement in the panel: title, body (at most 3 lines), age and a close button.
class AnnouncementRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBodyMaxLines = 3;

  AnnouncementRow(Announcement announcement, QString age, std::function<void()> onDismiss,
                  QWidget* parent = nullptr);

  const Announcement& announcement() const { return announcement_; }
  QStringList bodyLines() const;  // as laid out at the present width
  QString age() const { return age_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout {
    QStringList title;
    QStringList body;
    double height;
  };
  Layout layoutFor(double width) const;
  double textWidth(double width) const;

  Announcement announcement_;
  QString age_;
  QWidget* close_;
};

class AnnouncementsBell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAnimMs = 200;
  static constexpr double kSlideFraction = 0.06;
  static constexpr double kMaxPanelWidth = 400;
  static constexpr double kPanelWidthFraction = 0.85;
  static constexpr double kPanelHeightFraction = 0.6;

  // `clock` dates the rows' ages (the system's when none); it must outlive the bell.
  AnnouncementsBell(AppPrefsNotifier& prefs, QString appVersion, const Clock* clock = nullptr,
                    QWidget* parent = nullptr);
  ~AnnouncementsBell() override;

  void setAppVersion(const QString& version);
  QString appVersion() const { return appVersion_; }

  int unseenCount() const;
  QWidget* panel() const { return panel_; }  // from opening until its exit has run
  bool settled() const { return settled_; }

  void toggle();

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AnnouncementList visible() const;
  void open();
  void close();
  void refresh();
  void updateBadge();
  void rebuildBody();
  void placePanel();
  void setSettled(bool settled);
  void applyMotion();
  void runAnim(double to, std::function<void()> onEnd);

  AppPrefsNotifier* prefs_;
  QString appVersion_;
  const Clock* clock_;
  QLabel* badge_;
  QPointer<QWidget> panel_;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  double anim_ = 0;  // 0 closed .. 1 open
  QPointer<QVariantAnimation> animation_;
  bool settled_ = false;
  bool pressed_ = false;
  QPoint panelPos_;
  Subscription prefsSub_;
  Subscription listSub_;
};

}  // namespace korvane
