// The page of the Settings tab at "/settings": one scrolling column of section cards (about and
// update check, profile, simulator, appearance, notifications, security) with the account
// actions at the foot. Its controls write through the preferences notifier, and the page follows
// every change of the preferences and of the account service.
#pragma once

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/notifier.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AccountCreationSection;
class AppPrefsNotifier;
class AppSwitch;
class AppVersionReader;
class AuthService;
class DeleteAccountButton;
class OutlineCta;
class TimerSource;
template <typename T>
class AppSelect;

// The interface zoom steps the page offers, smallest first.
inline constexpr std::array<double, 5> kZoomSteps{0.75, 0.85, 1.0, 1.15, 1.25};

// The step nearest to `value`; a later step wins only when strictly nearer, so a tie keeps the
// smaller one.
double snapZoom(double value);

// A change handler that does nothing, for the controls that are not in use yet.
template <typename T>
void noop(const T&) {}

// A single-line outlined field: a thin line around it that turns brand blue and 1.5 wide while
// focused, its text inset 12 by 10; white, or light grey with grey text when read-only.
class StyledTextField : public QLineEdit {
 public:
  StyledTextField(const QString& hintText, bool readOnly, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();
};

QLineEdit* styledTextField(const QString& hintText = {}, bool readOnly = false);
// The label (13, medium, grey) over `field`, 6 apart.
QWidget* labeledField(const QString& label, QWidget* field);

// A glyph in brand blue on a rounded square tinted light blue.
class TintedGlyphTile : public QWidget {
 public:
  TintedGlyphTile(char32_t icon, double size, double glyphPx, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString glyph_;
  double glyphPx_;
};

// One section card: white, a thin border, rounded, padded 24; the head (icon tile, title over
// subtitle), a divider between gaps of 20, then the children 16 apart.
class Section : public QWidget {
 public:
  static constexpr double kPadding = 24;
  static constexpr double kRadius = 16;

  Section(char32_t icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  void addChild(QWidget* child);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* children_;
};

// A labelled row: the label takes the free width, 8 lower than the control's top, then 12 and
// the control.
class SRow : public QWidget {
 public:
  SRow(const QString& label, QWidget* control, QWidget* parent = nullptr);
  QWidget* control() const { return control_; }

 protected:
  bool event(QEvent* event) override;

 private:
  // The label's first line stands level with the middle of the control proper (a shown-only
  // control's note under it does not count), whatever the control's height and the zoom.
  void alignLabel();

  QWidget* control_;
  QLabel* label_;
  QWidget* labelBox_;
};

// A control shown but not in use: at 60 % opacity, taking no input, "Coming soon" under it.
class ComingSoonControl : public QWidget {
 public:
  static constexpr double kOpacity = 0.6;

  explicit ComingSoonControl(QWidget* control, QWidget* parent = nullptr);
  QWidget* control() const { return control_; }

 private:
  QWidget* control_;
};

// The space under the guest's account invitation: 24 high for a guest, nothing otherwise.
class AccountSectionGap : public QWidget {
 public:
  static constexpr double kHeight = 24;

  explicit AccountSectionGap(QWidget* parent = nullptr);
  void refresh(const AuthService& auth);
};

// Runs the update check for a widget of the page and completes when its dialog is up.
using UpdateCheck = std::function<QCoro::Task<void>(QWidget* context)>;

class AboutSection : public Section {
 public:
  AboutSection(AppVersionReader& reader, UpdateCheck check, QWidget* parent = nullptr);

  // The "Version" row: "<version> (build <n>)", or "—" until the reader answers.
  QString versionText() const;
  bool checking() const { return checking_; }
  // The button's action: one check at a time.
  QCoro::Task<void> check();

 private:
  QCoro::Task<void> readVersion(AppVersionReader* reader);
  void setChecking(bool checking);

  UpdateCheck check_;
  QLabel* versionLabel_;
  OutlineCta* button_;
  QString version_;
  QString buildNumber_;
  bool checking_ = false;
};

class SimulatorSection : public Section {
 public:
  explicit SimulatorSection(AppPrefsNotifier& prefs, QWidget* parent = nullptr);
  void refresh(const AppPrefsNotifier& prefs);

 private:
  AppSwitch* labels_;
};

class AppearanceSection : public Section {
 public:
  AppearanceSection(AppPrefsNotifier& prefs, double zoom, QWidget* parent = nullptr);
  void setZoom(double zoom);
  QWidget* zoomRow() const { return zoomRow_; }

 private:
  AppSelect<double>* zoom_ = nullptr;  // none in the phone layout
  QWidget* zoomRow_ = nullptr;
};

class NotificationsSection : public Section {
 public:
  explicit NotificationsSection(AppPrefsNotifier& prefs, QWidget* parent = nullptr);
  void refresh(const AppPrefsNotifier& prefs);

 private:
  AppSwitch* productUpdates_;
};

class SecuritySection : public Section {
 public:
  explicit SecuritySection(AuthService& auth, QWidget* parent = nullptr);
};

// The entry to the advertising consent's privacy options, which only mobile builds ask for:
// nothing while the consent service does not require it (always on this build).
class PrivacySection : public QWidget {
 public:
  explicit PrivacySection(QWidget* parent = nullptr);
  bool required() const { return required_; }
  void refresh();

 private:
  QWidget* link_;
  bool required_ = false;
};

struct SettingsScreenDeps {
  AppPrefsNotifier* prefs = nullptr;       // required
  AuthService* auth = nullptr;             // required
  std::function<void(const QString&)> go;  // replaces the location
  AppVersionReader* version = nullptr;     // none: the version this program was built as
  UpdateCheck checkForUpdates;             // none: the platform's update flow
  TimerSource* timers = nullptr;           // none: the system's
};

class SettingsScreen : public QWidget {
 public:
  static constexpr double kMaxWidth = 768;

  explicit SettingsScreen(SettingsScreenDeps deps, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // The zoom step the page shows for the stored level.
  double shownZoom() const;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuild();
  // A new zoom lays the page out again: the zoom row keeps its place in the view.
  void holdZoomRow();
  void placeZoomRow();

  SettingsScreenDeps deps_;
  std::unique_ptr<AppVersionReader> ownReader_;
  QWidget* column_;
  AccountCreationSection* creation_;
  AccountSectionGap* gap_;
  SimulatorSection* simulator_;
  AppearanceSection* appearance_;
  NotificationsSection* notifications_;
  DeleteAccountButton* deleteAccount_;
  QScrollArea* scroll_;
  std::optional<int> zoomRowTop_;  // in the view, until the user scrolls
  bool placingZoomRow_ = false;
  bool zoomWritePending_ = false;
  Subscription prefsSub_;
  Subscription authSub_;
};

}  // namespace korvane
