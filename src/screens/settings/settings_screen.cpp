/*
 * Builds the scrolling settings page and the sections, rows and fields it consists of. User
 * changes go from a control straight to the preferences or the auth service; a notice from either
 * runs SettingsScreen::rebuild(), which pushes the current values back into the controls and shows
 * or hides the guest and account cards. Sizes follow the interface scale, partly through
 * UiScale::bind and partly by handling scale events. Because the zoom select changes that scale,
 * the page notes where its row lay before the new layout and scrolls it back afterwards. Sections
 * keep references to the services, which must outlive the page.
 */
#include "screens/settings/settings_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/owner_guard.h"
#include "core/task_helpers.h"
#include "platform/app_version_reader.h"
#include "screens/settings/account_creation_section.h"
#include "screens/settings/settings_account.h"
#include "screens/shared/focus_scroll_area.h"
#include "screens/shared/page_pieces.h"
#include "services/auth_service.h"
#include "services/consent_gate.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/update_flow.h"

namespace korvane {

namespace {

constexpr QRgb kTileTint = 0xFFDAEDFF;
constexpr QRgb kReadOnlyFill = 0xFFF5F7FA;
constexpr QRgb kTwoFactorOffTrack = 0xFFDFE5ED;
// Stands in the version row until a version is read, and stays if reading fails or yields an empty
// one.
constexpr char kNoVersion[] = "\u2014";

constexpr tokens::TextStyle kSectionTitle{tokens::kFamilyShell, 16, 600};
constexpr tokens::TextStyle kSectionSubtitle{tokens::kFamilyShell, 14, 400};
constexpr tokens::TextStyle kRowLabel{tokens::kFamilyShell, 14, 500};
constexpr tokens::TextStyle kComingSoon{tokens::kFamilyShell, 12, 600};
constexpr tokens::TextStyle kFieldLabel{tokens::kFamilyShell, 13, 500};
constexpr tokens::TextStyle kFieldText{tokens::kFamilyShell, 14, 400};
constexpr tokens::TextStyle kPrivacyLink{tokens::kFamilyShell, 14, 500};

// The zoom select's options, labelled as percentages.
std::vector<AppSelect<double>::Item> zoomItems() {
  std::vector<AppSelect<double>::Item> items;
  for (double step : kZoomSteps) {
    // Rounded, not cut off: 1.15 * 100 comes out just under 115 in floating point and would
    // otherwise read 114%.
    items.push_back({step, QString("%1%").arg(std::lround(step * 100))});
  }
  return items;
}

// The button has no parent yet; the caller has to add it to a layout, which takes ownership. The
// key becomes its object name.
OutlineCta* fullWidthOutline(const QString& label, std::function<void()> onPressed,
                             const char* key) {
  auto* button = new OutlineCta({.label = label, .onPressed = std::move(onPressed), .height = 44});
  button->setObjectName(key);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

// A plain-text link that runs its action on a click.
class TapLabel : public QLabel {
 public:
  TapLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
      : QLabel(text, parent), onTap_(std::move(onTap)) {}

 protected:
  // Without accepting the press, the label would not become the receiver of the release that
  // triggers the action.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the label cancels the tap.
    if (rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Every widget of the subtree leaves keyboard focus alone.
void refuseFocus(QWidget* root) {
  root->setFocusPolicy(Qt::NoFocus);
  // findChildren searches all depths but sees only widgets that exist now, so call this once the
  // control is fully built.
  for (QWidget* child : root->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

// Returns the step nearest to the value. The strict comparison keeps the earlier step on a tie:
// between steps of 1.0 and 1.5, a value of 1.25 gives 1.0 and 1.3 gives 1.5. Values beyond either
// end land on the closest step, and NaN, for which each comparison is false, gives the first. The
// list must not be empty.
double snapZoom(double value) {
  double best = kZoomSteps.front();
  for (double step : kZoomSteps) {
    if (std::abs(step - value) < std::abs(best - value)) best = step;
  }
  return best;
}

// ---- Fields

StyledTextField::StyledTextField(const QString& hintText, bool readOnly, QWidget* parent)
    : QLineEdit(parent) {
  setPlaceholderText(hintText);
  setReadOnly(readOnly);
  // Shown only, as the page's other shown-only controls: no Tab stop, which would show nothing.
  if (readOnly) setFocusPolicy(Qt::NoFocus);
  setFrame(false);
  QPalette palette = this->palette();
  // QLineEdit paints its background over what paintEvent() has drawn; a transparent base lets the
  // rounded box show through.
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, tokens::color(readOnly ? tokens::kInkSecondary : tokens::kInk));
  palette.setColor(QPalette::PlaceholderText, tokens::color(tokens::kSlate400));
  setPalette(palette);
  applyScale();
}

// Font, margins and height are computed values, so a change of scale has to work them out again.
bool StyledTextField::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QLineEdit::event(event);
}

void StyledTextField::applyScale() {
  const double s = UiScale::of(this);
  const QFont font = UiScale::font(this, kFieldText);
  setFont(font);
  const int padX = UiScale::px(this, 12);
  const int padY = UiScale::px(this, 10);
  setTextMargins(padX, 0, padX, 0);
  // The height is one text line, the padding above and below, and 2 for the border. At scale 1
  // with a line of 17 that makes 17 + 20 + 2 = 39. It is fixed here because the text margins carry
  // only the horizontal padding.
  setFixedHeight(QFontMetrics(font).height() + 2 * padY + int(std::ceil(2 * s)));
}

void StyledTextField::paintEvent(QPaintEvent* event) {
  {
    // A read-only field never shows the focus colour, even if focus is given to it from code.
    const bool focused = hasFocus() && !isReadOnly();
    const double line = UiScale::pxF(this, focused ? 1.5 : 1);
    const double r = UiScale::pxF(this, 10);
    // The painter lives in its own block so that it is finished before QLineEdit::paintEvent opens
    // another on the same widget; Qt allows one active painter per device.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(focused ? tokens::kBrandBlue : tokens::kLine), line));
    p.setBrush(isReadOnly() ? tokens::color(kReadOnlyFill) : QColor(Qt::white));
    // Half the line's width, so the thicker focus border grows inwards and is not cut at the
    // widget's edge.
    const double inset = line / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
  }
  QLineEdit::paintEvent(event);
}

// The result has no parent: whoever calls this must put it in a layout or set one.
QLineEdit* styledTextField(const QString& hintText, bool readOnly) {
  return new StyledTextField(hintText, readOnly);
}

// The layout makes the field a child of the returned box, so the two live and die together; the
// box itself still needs a parent from the caller.
QWidget* labeledField(const QString& label, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* text = makePageLabel(label, kFieldLabel, tokens::kInkSecondary, box);
  text->setObjectName("field_label");
  column->addWidget(text);
  column->addWidget(field);
  UiScale::bind(box, {.layoutSpacing = 6});
  return box;
}

// ---- Section frame

TintedGlyphTile::TintedGlyphTile(char32_t icon, double size, double glyphPx, QWidget* parent)
    : QWidget(parent), glyph_(icons::text(icon)), glyphPx_(glyphPx) {
  UiScale::bind(this, {.fixedSize = QSizeF(size, size)});
}

void TintedGlyphTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(kTileTint));
  const double r = UiScale::pxF(this, 10);
  p.drawRoundedRect(QRectF(rect()), r, r);
  // The font is worked out at each paint, so the glyph follows the scale without any stored size
  // to refresh.
  p.setFont(icons::font(glyphPx_ * UiScale::of(this)));
  p.setPen(tokens::color(tokens::kBrandBlue));
  p.drawText(rect(), Qt::AlignCenter, glyph_);
}

// Lays out a head, a divider and a body as three items of one column. The body has a layout of its
// own because its children stand 16 apart, while the outer column keeps 20 around the divider.
// Subclasses fill the body through addChild() from their constructors, which run after this one.
Section::Section(char32_t icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  auto* head = new QWidget(this);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, 0, 0, 0);
  headRow->addWidget(new TintedGlyphTile(icon, 40, 20, head), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  auto* titleLabel = makePageLabel(title, kSectionTitle, tokens::kInk, head);
  titleLabel->setObjectName("section_title");
  auto* subtitleLabel = makePageLabel(subtitle, kSectionSubtitle, tokens::kInkSecondary, head);
  subtitleLabel->setObjectName("section_subtitle");
  texts->addWidget(titleLabel);
  texts->addWidget(subtitleLabel);
  headRow->addLayout(texts, 1);
  UiScale::bind(head, {.layoutSpacing = 12});
  column->addWidget(head);
  auto* divider = new QWidget(this);
  divider->setObjectName("section_divider");
  // The line has no paint code: it is a plain widget filled with its palette's window colour. Its
  // height stays at one pixel at every scale.
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  pal.setColor(QPalette::Window, tokens::color(tokens::kLine));
  divider->setPalette(pal);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  auto* body = new QWidget(this);
  children_ = new QVBoxLayout(body);
  children_->setContentsMargins(0, 0, 0, 0);
  UiScale::bind(body, {.layoutSpacing = 16});
  column->addWidget(body);
  // The spacing puts the gaps of 20 above and below the divider.
  UiScale::bind(this, {.layoutMargins = QMarginsF(kPadding, kPadding, kPadding, kPadding),
                       .layoutSpacing = 20});
}

// Children appear in the order they are added, and the layout makes them children of the body.
void Section::addChild(QWidget* child) { children_->addWidget(child); }

void Section::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tokens::color(tokens::kLine), 1));
  p.setBrush(Qt::white);
  const double r = UiScale::pxF(this, kRadius);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

SRow::SRow(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  label_ = makePageLabel(label, kRowLabel, tokens::kInk, this);
  label_->setObjectName("row_label");
  // The label sits in a box whose top margin alignLabel() adjusts; the stretch beneath keeps it at
  // the top. The control is aligned to the top as well, so both are measured from the same edge.
  labelBox_ = new QWidget(this);
  auto* labelColumn = new QVBoxLayout(labelBox_);
  labelColumn->setContentsMargins(0, 0, 0, 0);
  labelColumn->addWidget(label_);
  labelColumn->addStretch(1);
  row->addWidget(labelBox_, 1);
  control->setParent(this);
  row->addWidget(control, 0, Qt::AlignTop);
  UiScale::bind(this, {.layoutSpacing = 12});
  alignLabel();
}

bool SRow::event(QEvent* event) {
  // A LayoutRequest arrives when a child's size needs change, such as a control that has become
  // taller, and a scale change alters the font too; either can shift the label's line.
  if (event->type() == QEvent::LayoutRequest || isScaleEvent(event)) alignLabel();
  return QWidget::event(event);
}

// Centres the label's first line on the control, so a label that wraps grows downwards instead of
// moving up. With a control 36 high and a line of 17, the top margin is (36 - 17) / 2 = 9 in whole
// pixels; a line taller than the control gets 0.
void SRow::alignLabel() {
  QWidget* proper = control_;
  // A shown-only control carries a note underneath; measuring the wrapper would pull the label
  // down towards the note.
  if (auto* comingSoon = dynamic_cast<ComingSoonControl*>(control_)) proper = comingSoon->control();
  const int height =
      std::clamp(proper->sizeHint().height(), proper->minimumHeight(), proper->maximumHeight());
  const int line = QFontMetrics(label_->font()).height();
  const int top = std::max(0, (height - line) / 2);
  // Setting margins asks for a new layout, whose LayoutRequest calls this method again; skipping
  // an unchanged value ends that cycle.
  if (labelBox_->layout()->contentsMargins().top() != top)
    labelBox_->layout()->setContentsMargins(0, top, 0, 0);
}

ComingSoonControl::ComingSoonControl(QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
  setObjectName("coming_soon");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  control->setParent(this);
  // The effect is set on the control only, so the note below keeps its full colour.
  auto* faded = new QGraphicsOpacityEffect(control);
  faded->setOpacity(kOpacity);
  control->setGraphicsEffect(faded);
  // No pointer or key input reaches the control.
  control->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The mouse attribute does not stop the keyboard, so Tab and click focus are refused separately,
  // for the control and for its inner widgets.
  refuseFocus(control);
  column->addWidget(control, 0, Qt::AlignRight);
  auto* note = makePageLabel("Coming soon", kComingSoon, tokens::kBrandBlue, this);
  note->setObjectName("coming_soon_label");
  note->setWordWrap(false);
  note->setAlignment(Qt::AlignRight);
  column->addWidget(note, 0, Qt::AlignRight);
}

AccountSectionGap::AccountSectionGap(QWidget* parent) : QWidget(parent) {
  setObjectName("account_section_gap");
  UiScale::bind(this, {.fixedHeight = kHeight});
}

// Follows the guest state, as the account-creation card does, so the page has no stray gap when
// that card is hidden.
void AccountSectionGap::refresh(const AuthService& auth) { setVisible(auth.isAnonymous()); }

// ---- About

AboutSection::AboutSection(AppVersionReader& reader, UpdateCheck check, QWidget* parent)
    : Section(0xF36E, "About Korvane", "App version & updates", parent), check_(std::move(check)) {
  setObjectName("about_section");
  versionLabel_ = makePageLabel(kNoVersion, kRowLabel, tokens::kInkSecondary, nullptr);
  versionLabel_->setObjectName("version_text");
  versionLabel_->setWordWrap(false);
  addChild(new SRow("Version", versionLabel_));
  button_ = fullWidthOutline(
      "Check for updates", [this] { fireAndForget(this->check()); }, "check_for_updates");
  addChild(button_);
  // Started last because the coroutine runs at once up to its first wait and may write to
  // versionLabel_, which has to exist by then.
  fireAndForget(readVersion(&reader));
}

QString AboutSection::versionText() const { return versionLabel_->text(); }

QCoro::Task<void> AboutSection::readVersion(AppVersionReader* reader) {
  OwnerGuard guard(this);
  AppVersion version;
  try {
    auto reading = reader->read();
    version = co_await std::move(reading);
  } catch (...) {
    co_return;  // the row keeps its dash
  }
  if (!guard) co_return;
  version_ = version.version;
  buildNumber_ = version.buildNumber;
  versionLabel_->setText(version_.isEmpty() ? QString(kNoVersion)
                                            : version_ + " (build " + buildNumber_ + ")");
}

// Only the label changes here; the button stays clickable, and checking_ is what turns away a
// second check.
void AboutSection::setChecking(bool checking) {
  checking_ = checking;
  button_->setLabel(checking ? "Checking\u2026" : "Check for updates");
}

// A click during a running check returns at once. The flag is cleared on success and on an
// exception alike, or the button would ignore clicks for the rest of the page's life. The
// exception is passed on after that, and a section destroyed meanwhile is not touched.
QCoro::Task<void> AboutSection::check() {
  if (checking_) co_return;
  setChecking(true);
  OwnerGuard guard(this);
  try {
    auto running = check_(this);
    co_await std::move(running);
  } catch (...) {
    if (guard) setChecking(false);
    throw;
  }
  if (guard) setChecking(false);
}

// ---- Simulator, appearance, notifications, security

SimulatorSection::SimulatorSection(AppPrefsNotifier& prefs, QWidget* parent)
    : Section(0xF262, "Simulator", "Customize the simulation workspace", parent) {
  setObjectName("simulator_section");
  // The switch starts from the stored value and writes each change back to the preferences. The
  // handler holds them by reference, so they must outlive the section.
  labels_ = new AppSwitch(
      prefs.showComponentLabels(),
      [&prefs](bool on) { fireAndForget(prefs.setShowComponentLabels(on)); },
      tokens::color(kTileTint));
  labels_->setObjectName("show_component_labels");
  addChild(new SRow("Show component labels", labels_));
  auto* wiring =
      new AppToggleGroup({"Bezier", "Orthogonal"}, "Bezier", noop<QString>, {.height = 32});
  wiring->setObjectName("wiring_style");
  addChild(new SRow("Wiring style", new ComingSoonControl(wiring)));
}

// Called from the page's rebuild(), so a value changed elsewhere also reaches the switch.
void SimulatorSection::refresh(const AppPrefsNotifier& prefs) {
  labels_->setValue(prefs.showComponentLabels());
}

AppearanceSection::AppearanceSection(AppPrefsNotifier& prefs, double zoom, QWidget* parent)
    : Section(0xF41F, "Appearance", "Theme & editor preferences", parent) {
  setObjectName("appearance_section");
  // A phone layout gets no zoom row. setZoom() and the page's row handling therefore test the
  // pointers before using them.
  if (!isMobile(parent)) {
    zoom_ = new AppSelect<double>(
        zoom, zoomItems(),
        [&prefs](const double& value) { fireAndForget(prefs.setZoomLevel(value)); },
        {.height = 36, .fontSize = 14, .menuFontSize = 14, .itemHeight = 34});
    zoom_->setObjectName("zoom_level");
    zoomRow_ = new SRow("Zoom level", zoom_);
    addChild(zoomRow_);
  }
  auto* theme = new AppToggleGroup({"Light", "Dark"}, "Light", noop<QString>);
  theme->setObjectName("theme");
  addChild(new SRow("Theme", new ComingSoonControl(theme)));
  auto* language =
      new AppSelect<QString>(QString("en"), {{QString("en"), QString("English")}}, noop<QString>);
  language->setObjectName("language");
  addChild(new SRow("Language", new ComingSoonControl(language)));
}

void AppearanceSection::setZoom(double zoom) {
  // Setting only a different value leaves the select alone during the many rebuilds that have
  // nothing to do with zoom.
  if (zoom_ && zoom_->value() != zoom) zoom_->setValue(zoom);
}

NotificationsSection::NotificationsSection(AppPrefsNotifier& prefs, QWidget* parent)
    : Section(0xF19C, "Notifications", "Decide what we ping you about", parent) {
  setObjectName("notifications_section");
  productUpdates_ = new AppSwitch(
      prefs.productUpdatesNotifications(),
      [&prefs](bool on) { fireAndForget(prefs.setProductUpdatesNotifications(on)); },
      tokens::color(kTileTint));
  productUpdates_->setObjectName("product_updates");
  addChild(new SRow("Product updates", productUpdates_));
}

void NotificationsSection::refresh(const AppPrefsNotifier& prefs) {
  productUpdates_->setValue(prefs.productUpdatesNotifications());
}

SecuritySection::SecuritySection(AuthService& auth, QWidget* parent)
    : Section(0xF4BF, "Security", "Keep your account safe", parent) {
  setObjectName("security_section");
  auto* twoFactor = new AppSwitch(false, noop<bool>, tokens::color(kTwoFactorOffTrack));
  twoFactor->setObjectName("two_factor");
  addChild(new SRow("Two-factor auth", new ComingSoonControl(twoFactor)));
  addChild(fullWidthOutline(
      "Change password", [this, &auth] { fireAndForget(showChangePasswordModal(this, auth)); },
      "change_password"));
}

// ---- Privacy entry

PrivacySection::PrivacySection(QWidget* parent) : QWidget(parent) {
  setObjectName("privacy_section");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* link = new TapLabel(
      "Privacy options", [] { fireAndForget(ConsentGate::instance().showPrivacyOptions()); }, this);
  link->setObjectName("privacy_options");
  link->setTextFormat(Qt::PlainText);
  link->setAlignment(Qt::AlignCenter);
  link->setCursor(Qt::PointingHandCursor);
  link->setAccessibleName("Privacy options");
  link->setStyleSheet("color: #596475; text-decoration: underline;");
  // The minimum height of 44 makes the tap area taller than the line of text; the width is left to
  // the layout.
  UiScale::bind(link, {.textStyle = kPrivacyLink, .minimumSize = QSizeF(0, 44)});
  column->addWidget(link);
  link_ = link;
  refresh();
}

// Asks the consent gate whether the entry is required; if it is not, the whole section is hidden
// and takes no space.
void PrivacySection::refresh() {
  required_ = ConsentGate::instance().privacyOptionsRequired();
  setVisible(required_);
}

// ---- The page

SettingsScreen::SettingsScreen(SettingsScreenDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName("/settings");
  AppPrefsNotifier& prefs = *deps_.prefs;
  AuthService& auth = *deps_.auth;
  AppVersionReader* reader = deps_.version;
  // A reader passed in stays the caller's; otherwise the page owns one. The default update check
  // below captures the plain pointer, so the reader must not be replaced while the page lives.
  if (!reader) {
    ownReader_ = std::make_unique<BuildAppVersionReader>();
    reader = ownReader_.get();
  }
  // Must come before the About section is made, since that receives its own copy of the function.
  if (!deps_.checkForUpdates) {
    deps_.checkForUpdates = [reader](QWidget* context) {
      return runPlatformUpdateCheck(context, {.reader = reader});
    };
  }

  column_ = new QWidget;
  column_->setObjectName("settings_column");
  auto* col = new QVBoxLayout(column_);
  col->setSpacing(0);
  auto* heading = makePageLabel("Settings", tokens::kHeadlineMedium, tokens::kInk, column_);
  heading->setObjectName("settings_heading");
  auto* intro = makePageLabel("Manage your account, app preferences and security.",
                              tokens::kBodyMedium, tokens::kInkSecondary, column_);
  intro->setObjectName("settings_intro");
  const bool phone = isMobile(this);
  // The gaps are widgets, because spacing added to a layout is a fixed number of pixels and would
  // not follow a later change of scale.
  auto gap = [col, this](double logical) {
    auto* spacer = new QWidget(column_);
    UiScale::bind(spacer, {.fixedHeight = logical});
    col->addWidget(spacer);
  };
  col->addWidget(heading);
  gap(4);
  col->addWidget(intro);
  gap(phone ? 24 : 32);
  creation_ = new AccountCreationSection(auth, deps_.go, column_);
  col->addWidget(creation_);
  gap_ = new AccountSectionGap(column_);
  col->addWidget(gap_);
  // Made in the order shown, which is the order Tab follows.
  auto* about = new AboutSection(*reader, deps_.checkForUpdates, column_);
  auto* profile = new ProfileSection(auth, prefs, column_);
  simulator_ = new SimulatorSection(prefs, column_);
  appearance_ = new AppearanceSection(prefs, shownZoom(), column_);
  notifications_ = new NotificationsSection(prefs, column_);
  auto* security = new SecuritySection(auth, column_);
  for (QWidget* section : std::initializer_list<QWidget*>{about, profile, simulator_, appearance_,
                                                          notifications_, security}) {
    col->addWidget(section);
    // Each section is followed by its 24; the extra 4 after the loop makes 28 between the last
    // section and the sign-out button.
    gap(24);
  }
  gap(4);
  col->addWidget(new SignOutButton(auth, prefs, deps_.go, column_));
  deleteAccount_ = new DeleteAccountButton(auth, prefs, deps_.go, column_);
  col->addWidget(deleteAccount_);
  col->addWidget(new PrivacySection(column_));
  UiScale::bind(column_,
                {.layoutMargins = phone ? QMarginsF(24, 24, 24, 24) : QMarginsF(24, 40, 24, 40)});

  auto* content = new QWidget;
  content->setObjectName("settings_content");
  auto* centred = new QHBoxLayout(content);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->addStretch(1);
  // With stretches of 1, 100 and 1 the column gets nearly the full width: of 408 it takes 400 and
  // each side 4. Once its maximum is reached, the remaining width is split evenly and centres it.
  centred->addWidget(column_, 100, Qt::AlignTop);
  centred->addStretch(1);
  column_->setMaximumWidth(UiScale::px(this, kMaxWidth));

  auto* scroll = new FocusScrollArea(this);
  scroll_ = scroll;
  // No Tab stop of its own: Tab goes to the controls, and the page scrolls to each.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setObjectName("settings_scroll");
  scroll->setFrameShape(QFrame::NoFrame);
  // The content takes the viewport's width, so text wraps to it; that is why no horizontal bar is
  // needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll->setWidget(content);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(scroll);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, tokens::color(tokens::kScaffold));
  setPalette(pal);

  QScrollBar* bar = scroll->verticalScrollBar();
  // A new scale changes the content's height and with it the bar's range, which is the moment the
  // row's new position is known.
  connect(bar, &QScrollBar::rangeChanged, this, [this] { placeZoomRow(); });
  // Scrolling by the user drops the held position, or the next change of range would pull the page
  // back. The flag exempts the scrolling done by placeZoomRow().
  connect(bar, &QScrollBar::valueChanged, this, [this] {
    if (!placingZoomRow_) zoomRowTop_.reset();
  });

  // Brings the controls up to date once by hand, as the listeners added below only report later
  // changes.
  rebuild();
  prefsSub_ = prefs.addListener([this] { rebuild(); });
  authSub_ = auth.addListener([this] { rebuild(); });
}

SettingsScreen::~SettingsScreen() = default;

double SettingsScreen::shownZoom() const { return snapZoom(deps_.prefs->zoomLevel()); }

// Runs on every notice from the preferences or the auth service, so it only pushes values into
// existing widgets and creates none. Fields being typed in, the scroll position and the focus thus
// survive it.
void SettingsScreen::rebuild() {
  AppPrefsNotifier& prefs = *deps_.prefs;
  const double shown = shownZoom();
  creation_->refresh();
  gap_->refresh(*deps_.auth);
  simulator_->refresh(prefs);
  appearance_->setZoom(shown);
  notifications_->refresh(prefs);
  deleteAccount_->refresh();
  // A stored level between the steps becomes the step the page shows, once the frame is up.
  if (shown != prefs.zoomLevel() && !zoomWritePending_) {
    zoomWritePending_ = true;
    afterNextFrame(
        this,
        [this] {
          zoomWritePending_ = false;
          // Worked out again, because the level may have changed between the request and the
          // frame; a level that is a step by now is not written.
          const double step = shownZoom();
          if (step != deps_.prefs->zoomLevel()) fireAndForget(deps_.prefs->setZoomLevel(step));
        },
        deps_.timers ? *deps_.timers : TimerSource::system());
  }
}

// Called before the page's widgets take the new scale, so the row still lies where the user saw
// it; a row out of view holds nothing.
void SettingsScreen::holdZoomRow() {
  QWidget* row = appearance_->zoomRow();
  if (!row || !row->isVisible()) return;
  // Measured in the viewport's coordinates, that is, as a distance from the visible top edge
  // rather than from the start of the content.
  const QRect inView(row->mapTo(scroll_->viewport(), QPoint(0, 0)), row->size());
  if (!scroll_->viewport()->rect().intersects(inView)) return;
  zoomRowTop_ = inView.top();
}

// The row's top where it was, moved up as far as it takes to show the whole (taller) row.
void SettingsScreen::placeZoomRow() {
  QWidget* row = appearance_->zoomRow();
  if (!zoomRowTop_ || !row) return;
  const int viewHeight = scroll_->viewport()->height();
  // A row held at 300 in a view 400 high stays at 300 while it is 60 tall; grown to 120, it moves
  // up to 280 so that its lower edge still shows. A row taller than the view is placed at 0.
  const int top = std::max(0, std::min(*zoomRowTop_, viewHeight - row->height()));
  const int inContent = row->mapTo(scroll_->widget(), QPoint(0, 0)).y();
  placingZoomRow_ = true;
  // A row at 900 in the content that should appear at 300 needs a scroll value of 600. setValue()
  // emits valueChanged before it returns, so the flag around it is enough to keep zoomRowTop_ for
  // further range changes of the same layout.
  scroll_->verticalScrollBar()->setValue(inContent - top);
  placingZoomRow_ = false;
}

bool SettingsScreen::event(QEvent* event) {
  // Has to come first: the width set below already changes the layout, and the old position would
  // be lost.
  if (isScaleEvent(event)) holdZoomRow();
  // Qt sends Polish before the widget is first shown, when it may have a different scale from the
  // one it had in the constructor.
  if (isScaleEvent(event) || event->type() == QEvent::Polish) {
    column_->setMaximumWidth(UiScale::px(this, kMaxWidth));
  }
  return QWidget::event(event);
}

void SettingsScreen::mousePressEvent(QMouseEvent* event) {
  // A tap beside the controls ends the typing in a field.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace korvane
