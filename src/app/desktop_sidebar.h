// The tab frame's left sidebar on the desktop: the logo header, the four navigation entries and
// the sign-out entry. Fully open on every page but the simulator page, where it is an icon rail
// that opens after the pointer has rested on it for a moment and closes as soon as it leaves.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/shell_navigation.h"
#include "core/timer_source.h"

class QGraphicsOpacityEffect;
class QSvgRenderer;
class QVBoxLayout;

namespace korvane {

class AppPrefsNotifier;
class AuthService;
class NavigationShell;
class ShellLogo;

// What the frame's controls need beyond the router.
struct ShellServices {
  AppPrefsNotifier* prefs = nullptr;
  AuthService* auth = nullptr;
  TimerSource* timers = nullptr;  // none: the system's
};

// One row of the sidebar: an icon and, as the sidebar opens, its label. None of the toolkit's
// hover or press tints: the row paints its own states, and a focus ring when Tab reaches it.
class SidebarEntry : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kHeight = 40;
  static constexpr double kRadius = 14;
  static constexpr double kIconPx = 16;
  static constexpr double kIconLeft = 12;  // centres the icon in the 40-wide collapsed row
  static constexpr double kLabelGap = 12;

  // How far the label shows: 0 (the icon alone, centred) to 1 (the label after the icon).
  void setReveal(double reveal);
  double reveal() const { return reveal_; }
  bool hovered() const { return hovered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  SidebarEntry(char32_t icon, const QString& label, QWidget* parent);

  virtual QColor background() const = 0;
  virtual QColor foreground() const = 0;
  virtual void hoverChanged() {}

  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();

  QString icon_;
  double reveal_ = 1;
  bool hovered_ = false;
};

class SidebarNavItem final : public SidebarEntry {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedFill = 0xFFE8EFFF;
  static constexpr QRgb kHoverFill = 0xFFF3F6FF;
  static constexpr QRgb kSelectedInk = 0xFF072869;

  SidebarNavItem(const NavDef& entry, QWidget* parent = nullptr);

  const NavDef& entry() const { return entry_; }
  void setSelected(bool selected);
  bool selected() const { return selected_; }

  QColor background() const override;
  QColor foreground() const override;

 private:
  NavDef entry_;
  bool selected_ = false;
};

class SidebarSignOut final : public SidebarEntry {
  Q_OBJECT

 public:
  static constexpr int kHoverMs = 150;
  static constexpr double kHoverAlpha = 0x14 / 255.0;

  explicit SidebarSignOut(QWidget* parent = nullptr);

  QColor background() const override;
  QColor foreground() const override;

 protected:
  void hoverChanged() override;

 private:
  double tint_ = 0;  // 0 plain, 1 hovered
  QPointer<QVariantAnimation> tintAnimation_;
};

// The sidebar's top, all of it one tap target: the wordmark when open, the application icon when
// closed, cross-faded, sliding between the left and the centre.
class SidebarLogoHeader final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kHeight = 64;
  static constexpr double kLogoHeight = 36;
  static constexpr double kIconSize = 32;
  static constexpr double kPadding = 16;
  static constexpr int kFadeMs = 150;

  SidebarLogoHeader(std::shared_ptr<QSvgRenderer> appIcon, QWidget* parent = nullptr);

  // The wordmark (open) or the icon (closed); the switch cross-fades.
  void setShowLogo(bool logo, bool animate = true);
  // 0: the picture at the left; 1: centred.
  void setCentring(double centring);
  double logoOpacity() const { return logoOpacity_; }
  ShellLogo* logo() const { return logo_; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  void setLogoOpacity(double opacity);

  std::shared_ptr<QSvgRenderer> appIcon_;
  ShellLogo* logo_;
  QGraphicsOpacityEffect* logoFade_;
  QPointer<QVariantAnimation> fade_;
  bool showLogo_ = true;
  double logoOpacity_ = 1;
  double centring_ = 0;
};

class DesktopSidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kExpandedWidth = 256;
  static constexpr double kCollapsedWidth = 64;
  static constexpr int kResizeMs = 200;
  static constexpr int kHoverDelayMs = 200;
  static constexpr QMarginsF kEntriesPadding{12, 8, 12, 8};
  static constexpr QMarginsF kSignOutPadding{12, 8, 12, 16};
  static constexpr double kEntryGap = 4;

  DesktopSidebar(NavigationShell& shell, ShellServices services, QWidget* parent = nullptr);
  ~DesktopSidebar() override;

  // The frame tells it whether the simulator page is on screen; without `animate` the sidebar
  // takes its new width at once (the frame's first page).
  void setOnSimulator(bool onSimulator, bool animate = true);
  bool onSimulator() const { return onSimulator_; }
  bool expandedFlag() const { return expanded_; }
  // Open: anywhere but the simulator page, or there while the flag is set.
  bool expandedDisplay() const { return !onSimulator_ || expanded_; }
  // The width now, in logical pixels (it moves over 200 ms after a change).
  double logicalWidth() const { return width_; }

  // A pending opening is replaced by one 200 ms from now; it acts only while the sidebar lives.
  void scheduleExpand();
  // Cancels a pending opening and closes at once.
  void collapseNow();

  SidebarLogoHeader* header() const { return header_; }
  SidebarSignOut* signOutEntry() const { return signOut_; }
  std::vector<SidebarNavItem*> items() const { return items_; }

 protected:
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setExpanded(bool expanded);
  void updateDisplay(bool animate);
  void applyWidth(double logicalWidth);
  void applyPadding();
  void updateSelection();
  void tapHeader();
  void tapEntry(const NavDef& entry);
  void tapSignOut();

  QPointer<NavigationShell> shell_;
  ShellServices services_;
  TimerSource& timers_;
  std::shared_ptr<QSvgRenderer> appIcon_;
  SidebarLogoHeader* header_;
  QVBoxLayout* entries_;
  std::vector<SidebarNavItem*> items_;
  QVBoxLayout* bottom_;
  SidebarSignOut* signOut_;
  TimerHandle expandTimer_;
  QPointer<QVariantAnimation> resize_;
  bool onSimulator_ = false;
  bool expanded_ = false;
  double width_ = kExpandedWidth;
};

// The sidebar's sign-out: clears the stored account, returns to a guest session and goes to the
// landing page; a failure is shown as an error toast "Could not sign out: ..." and the user
// stays.
QCoro::Task<void> signOutToLanding(QPointer<QWidget> context, AppPrefsNotifier* prefs,
                                   AuthService* auth);

}  // namespace korvane
