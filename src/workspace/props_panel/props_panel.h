// The properties panel: the right-hand column of the simulator page that shows and edits what is
// selected on the canvas (nothing, one component or one wire). It follows the controller's
// published scene, keeps no circuit data of its own and sends every edit to the controller. Its
// header (with the label field) is redrawn only when what it shows changed; the lower block
// (live readings, parameters, actions) follows every notification, updating its widgets in
// place.
#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "engine/models/wire.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/pbtn.h"
#include "workspace/props_panel/sel_dropdown.h"

class QLabel;
class QScrollArea;

namespace korvane {

class PropTextField;
class Ptag;
class SimController;
struct Scene;
class WireColorBtn;

struct WireColorChoice {
  const char* name;
  QRgb color;
  const char* label;
};
inline constexpr WireColorChoice kWireColorChoices[] = {
    {"default", 0xFF64748B, "Default"}, {"brown", 0xFF92400E, "Brown"},
    {"blue", 0xFF1D4ED8, "Blue"},       {"green", 0xFF15803D, "Green"},
    {"red", 0xFFDC2626, "Red"},         {"yellow", 0xFFCA8A04, "Yellow"},
    {"black", 0xFF111827, "Black"}};

class PropsPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMobileTextScale = 1.2;
  static constexpr double kBodyInset = 11;
  static constexpr double kTitleHeight = 32;
  static inline const QString kHint =
      QStringLiteral("Click a component to view and edit its properties.");

  // `mobile`: inside the phone properties sheet, with text 1.2 times larger. `timers` drives the
  // controls' animations and after-frame steps; both it and the controller outlive the panel.
  PropsPanel(SimController& controller, bool mobile = false,
             TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);
  ~PropsPanel() override;

  SimController& controller() { return controller_; }
  bool mobile() const { return mobile_; }
  double textScale() const { return mobile_ ? kMobileTextScale : 1.0; }
  // The body's insets in logical pixels.
  QMarginsF bodyPadding() const;

  // ---- the parameter rows ----
  // Each is one labelled row (P3Row) whose control is keyed by the component id, ":" and the
  // property key, so the rows of another component start fresh; the item is keyed the same.
  // A free-text row: the property's text form ("" when absent); a commit stores the text as typed.
  KeyedItem txtRow(const CompInstance& c, const std::string& key, const QString& label,
                   const QString& hint = {});
  // A select: the property's text form, else (absent or matching no option) the first option
  // for display only; a choice stores the option's value text.
  KeyedItem selRow(const CompInstance& c, const std::string& key, const QString& label,
                   std::vector<SelOption> options);
  // A number: the property's text form, else the type's catalogue default, else ""; a commit
  // that reads as a number stores it as a double (the controller holds a ratio setting to its
  // range), anything else stores nothing.
  KeyedItem numRow(const CompInstance& c, const std::string& key, const QString& label,
                   const QString& unit);
  // A full-width panel button keyed `key`; without `run` it is inert.
  KeyedItem panelButton(const QString& key, QString label, std::function<void()> run, BtnV look);
  // The "Parameters" section of a component: its title, then the rows of the component's type
  // (or a note that there are none); rows marked for the running simulation only while running.
  std::vector<KeyedItem> buildParams(const CompInstance& c, const SolveResult& result,
                                     bool running);

  // "lo – hi" for a key with a range, else empty.
  static QString rangeText(std::string_view key);
  // A number entry: an optional sign, digits with an optional point and exponent, nothing else.
  static std::optional<double> parseNumberEntry(const QString& text);

  // The hash of a component's settings that decides, with the selection, state and running
  // flag, whether the header is redrawn: 0 for none.
  static std::size_t hashProps(const CompInstance* c);

  // What the tests look at.
  enum class Body { hint, wire, component };
  Body body() const { return body_; }
  PropTextField* labelField() const { return labelField_; }
  KeyedColumn* lowerBlock() const { return lower_; }
  int headerRedraws() const { return headerRedraws_; }
  int lowerRedraws() const { return lowerRedraws_; }
  const std::optional<std::string>& editedComponentId() const { return editedId_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void onScene();
  void redraw(const Scene& scene);
  void buildBody(const Scene& scene);
  void showBody(Body body);
  QWidget* buildHeader();
  void refreshHeader(const CompInstance& c);
  QWidget* buildWireBody();
  void refreshWireBody(const WireData& wire);
  void refreshLower(const Scene& scene);
  std::vector<KeyedItem> buildActions(const CompInstance& c, bool running);
  void commitLabel(const std::optional<std::string>& id, const QString& text);
  void loadLabel(const CompInstance* c);

  SimController& controller_;
  bool mobile_;
  TimerSource& timers_;
  Subscription sceneSub_;

  QScrollArea* scroll_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* wireBody_ = nullptr;
  QWidget* compBody_ = nullptr;
  KeyedColumn* lower_ = nullptr;
  Body body_ = Body::hint;
  bool built_ = false;

  // Header.
  QLabel* headerId_ = nullptr;
  PropTextField* labelField_ = nullptr;
  Ptag* tag_ = nullptr;

  // Wire body.
  QLabel* wireFrom_ = nullptr;
  QLabel* wireTo_ = nullptr;
  std::vector<WireColorBtn*> colorBtns_;
  Pbtn* removeWire_ = nullptr;

  // What the panel saw at the last notification.
  bool labelFocused_ = false;
  std::optional<std::string> editedId_;
  std::optional<std::string> lastSelectedId_;
  // The selected component once the live block has shown its power entry in this run.
  std::optional<std::string> hadPowerId_;
  std::optional<std::string> lastWireId_;
  std::optional<std::string> lastWireColor_;
  bool lastRunning_ = false;
  std::optional<std::string> lastState_;
  bool lastEnergized_ = false;
  std::size_t lastHash_ = 0;

  int headerRedraws_ = 0;
  int lowerRedraws_ = 0;
};

}  // namespace korvane
