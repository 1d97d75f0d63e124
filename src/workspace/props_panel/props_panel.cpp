/*
 * Follows the scene and shows one of three bodies: a hint, the selected wire or the selected
 * component. The constructor builds all three once; afterwards onScene compares each new scene
 * with the last values it saw and redraws the header or wire body only on a difference. It then
 * refreshes the lower block of live readings, parameters and actions, which is described anew as a
 * keyed list for each scene. Button presses and label edits go to the controller and come back as
 * a new scene, so a controller call can re-enter onScene.
 */
#include "workspace/props_panel/props_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <utility>

#include "data/component_layout.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/wrap_layout.h"
#include "workspace/props_panel/live_block.h"
#include "workspace/props_panel/pbtn.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_actions.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/ptag.h"
#include "workspace/props_panel/wire_color_btn.h"

namespace korvane {

namespace {

constexpr double kSmallPx = 9;
constexpr double kBlockGap = 8;
constexpr double kActionsDivider = 20;
constexpr double kChipGap = 4;
constexpr QRgb kHairline = 0x1AE0E3E8;  // the rule colour at 10 % opacity

QLabel* textLabel(const QString& text, const tokens::TextStyle& style, QRgb color,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Ids, wire ends and captions are shown literally; Qt's automatic detection could otherwise read
  // a text with tags in it as rich text.
  label->setTextFormat(Qt::PlainText);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, tokens::color(color));
  label->setPalette(pal);
  UiScale::bind(label, {.textStyle = style});
  return label;
}

tokens::TextStyle interfaceStyle(double px, int weight, double spacing, double textScale) {
  return {tokens::kFamilyInterface, px * textScale, weight, spacing};
}

// The result points into the scene's own list, so it must not be kept beyond the use of that
// scene. It is null both when nothing is selected and when the selected id is no longer in the
// scene.
const CompInstance* findComponent(const Scene& scene, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const CompInstance& c : scene.components) {
    if (c.id == *id) return &c;
  }
  return nullptr;
}

const WireData* findWire(const Scene& scene, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const WireData& w : scene.wires) {
    if (w.id == *id) return &w;
  }
  return nullptr;
}

QVBoxLayout* bareColumn(QWidget* owner) {
  auto* column = new QVBoxLayout(owner);
  // Clears the margins and spacing the style would add, so that the space between parts comes from
  // the explicit gaps and the scaled margins alone.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

QString endText(const WireEnd& end) { return QString::fromStdString(end.id + " : " + end.tid); }

}  // namespace

PropsPanel::PropsPanel(SimController& controller, bool mobile, TimerSource& timers, QWidget* parent)
    : QWidget(parent), controller_(controller), mobile_(mobile), timers_(timers) {
  setObjectName("props_panel");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* column = bareColumn(this);
  column->setContentsMargins(1, 0, 0, 0);  // the hairline border, painted by the panel
  auto* title = new QWidget(this);
  title->setObjectName("props_title");
  auto* titleColumn = bareColumn(title);
  auto* titleText = textLabel(QStringLiteral("PROPERTIES"), interfaceStyle(11, 600, 0.5, 1),
                              tokens::kMutedTextStrong, title);
  titleText->setObjectName("props_title_text");
  titleColumn->addWidget(titleText, 1);
  titleColumn->addWidget(ruleBand(1));
  UiScale::bind(titleText, {.textStyle = interfaceStyle(11, 600, 0.5, textScale()),
                            .contentsMargins = QMarginsF(kBodyInset, 0, kBodyInset, 0)});
  UiScale::bind(title, {.fixedHeight = kTitleHeight});
  column->addWidget(title);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("props_body");
  scroll_->setFrameShape(QFrame::NoFrame);
  // Its fields take the keyboard; the scroll area itself is no stop.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  // With no sideways scrolling the content is held to the viewport's width, so long texts have to
  // wrap or be cut.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  content->setPalette(pal);
  auto* body = bareColumn(content);
  UiScale::bind(content, {.layoutMargins = bodyPadding()});

  hint_ = new QLabel(content);
  hint_->setObjectName("props_hint");
  hint_->setWordWrap(true);
  hint_->setTextFormat(Qt::RichText);  // for the line height; the text is the panel's own
  // The label parses its text as HTML, so the hint is escaped to keep a "<" or "&" in it from
  // being taken for markup.
  hint_->setText(QStringLiteral("<p style=\"line-height:170%\">") + kHint.toHtmlEscaped() +
                 QStringLiteral("</p>"));
  QPalette muted = hint_->palette();
  muted.setColor(QPalette::WindowText, tokens::color(tokens::kMutedText));
  hint_->setPalette(muted);
  UiScale::bind(hint_, {.textStyle = interfaceStyle(11, 400, 0, textScale())});
  body->addWidget(hint_);

  wireBody_ = buildWireBody();
  body->addWidget(wireBody_);

  compBody_ = new QWidget(content);
  compBody_->setObjectName("props_component");
  auto* compColumn = bareColumn(compBody_);
  compColumn->addWidget(buildHeader());
  lower_ = new KeyedColumn(compBody_);
  lower_->setObjectName("props_lower");
  compColumn->addWidget(lower_);
  body->addWidget(compBody_);
  // Takes up the spare height, so that whichever body is visible stays at the top.
  body->addStretch(1);
  scroll_->setWidget(content);
  column->addWidget(scroll_, 1);

  // Subscribing comes last because onScene uses the widgets built above. The direct call that
  // follows draws the current scene without waiting for a change.
  sceneSub_ = controller_.notifier().addListener([this] { onScene(); });
  onScene();
}

PropsPanel::~PropsPanel() {
  // The subscription goes first, so that no scene change reaches a panel being torn down. The
  // label field is a child widget, deleted later by the base class, so its events are cut off from
  // this object here.
  sceneSub_.reset();
  if (labelField_) labelField_->input()->removeEventFilter(this);
}

QMarginsF PropsPanel::bodyPadding() const {
  // No phone layout runs on a desktop system, so there is no bottom system inset to add.
  return {kBodyInset, kBodyInset, kBodyInset, kBodyInset};
}

// Condenses the properties that count for a redraw into one number. Keys that start with "_" are
// left out, except the lamps of a tower light and the reading of an ammeter, which are mixed in
// below. Keys a, _x and b with text forms 5, 9 and 7 join to "a:5|b:7", so a change of _x alone
// causes no redraw.
std::size_t PropsPanel::hashProps(const CompInstance* c) {
  if (!c) return 0;
  std::string joined;
  bool first = true;
  for (const auto& [key, value] : c->props.items()) {
    if (key.starts_with('_')) continue;
    // The exchange returns true for the first kept key only, so a skipped key leaves no stray
    // separator.
    if (!std::exchange(first, false)) joined += '|';
    joined += key + ':' + textForm(value);
  }
  std::size_t hash = std::hash<std::string>{}(joined);
  if (c->defId == "tower_l" || c->defId == "tower_dc") {
    const auto lamps = c->props.find("_lamps");
    if (lamps != c->props.end() && lamps->is_object()) {
      hash ^= std::hash<std::string>{}(lamps->dump());
    }
  }
  if (c->defId == "ammeter") {
    const auto reading = c->props.find("_measI");
    if (reading != c->props.end() && reading->is_number()) {
      hash ^= std::hash<double>{}(reading->get<double>());
    }
  }
  return hash;
}

void PropsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // The colour carries its own alpha, 0x1A or 26 of 255, which fromRgba keeps; building a QColor
  // directly from the QRgb would make it opaque.
  p.fillRect(0, 0, 1, height(), QColor::fromRgba(kHairline));
}

// ---- following the scene ----

void PropsPanel::onScene() {
  {
    const Scene& scene = controller_.notifier().scene();
    const CompInstance* c = findComponent(scene, scene.selectedId);
    // These three tests single out a selection change during an edit: the new scene is already
    // here, but lastSelectedId_ and the field still belong to the old component.
    if (scene.selectedId != lastSelectedId_ && labelFocused_ && editedId_) {
      // The selection moves while a label is being typed: the typed text belongs to the
      // component being edited, so it is stored before the field shows the new selection.
      const auto edited = std::exchange(editedId_, std::nullopt);
      // editedId_ was emptied before this call because setLabel can publish a scene and re-enter
      // onScene. The nested run then finds no edit to store and goes on to the new selection
      // instead of committing a second time.
      commitLabel(edited, labelField_->input()->text());
      // The commit published a new scene, which a nested call has followed.
      if (&scene != &controller_.notifier().scene()) return;
    }
    // The first pass counts as a change even if nothing is selected, so that one body is chosen at
    // the start.
    bool changed = !built_;
    if (scene.selectedWireId != lastWireId_) {
      lastWireId_ = scene.selectedWireId;
      changed = true;
    }
    if (!scene.selectedWireId) {
      lastWireColor_.reset();
    } else {
      const WireData* w = findWire(scene, scene.selectedWireId);
      std::optional<std::string> color;
      // A selected wire that is gone leaves the colour empty, which differs from the colour seen
      // before and so counts as a change.
      if (w) color = w->color;
      if (color != lastWireColor_) {
        lastWireColor_ = color;
        changed = true;
      }
    }
    if (scene.selectedId != lastSelectedId_) {
      lastSelectedId_ = scene.selectedId;
      editedId_.reset();
      // The label is loaded only when the selection moves. A redraw for another reason, such as a
      // change of state during a run, leaves half-typed text alone.
      loadLabel(c);
      lastState_ = c ? std::optional<std::string>(c->state) : std::nullopt;
      lastEnergized_ = c && c->energized;
      changed = true;
    } else if (c && (std::optional<std::string>(c->state) != lastState_ ||
                     c->energized != lastEnergized_)) {
      lastState_ = c->state;
      lastEnergized_ = c->energized;
      changed = true;
    }
    if (scene.running != lastRunning_) {
      lastRunning_ = scene.running;
      changed = true;
    }
    // When the selected component disappears while its id stays selected, c is null and the hash
    // falls to 0. That differs from a non-zero lastHash_ and leads to the redraw that brings up
    // the hint.
    const std::size_t hash = hashProps(c);
    if (hash != lastHash_) {
      lastHash_ = hash;
      changed = true;
    }
    if (changed) redraw(scene);
    // Runs even without a change, since live readings can move while everything compared above
    // stays equal. It must follow redraw, because it reads the body chosen there.
    refreshLower(scene);
  }
}

void PropsPanel::redraw(const Scene& scene) {
  built_ = true;
  ++headerRedraws_;
  buildBody(scene);
}

void PropsPanel::buildBody(const Scene& scene) {
  // A wire wins over a component when both are selected. A wire id that is no longer found falls
  // through to the component, and from there to the hint. Each body is filled before it is shown.
  if (const WireData* w = findWire(scene, scene.selectedWireId)) {
    refreshWireBody(*w);
    return showBody(Body::wire);
  }
  const CompInstance* c = findComponent(scene, scene.selectedId);
  if (!c) return showBody(Body::hint);
  refreshHeader(*c);
  showBody(Body::component);
}

void PropsPanel::showBody(Body body) {
  // Remembered for refreshLower, which fills the lower block only under the component body.
  body_ = body;
  hint_->setVisible(body == Body::hint);
  wireBody_->setVisible(body == Body::wire);
  compBody_->setVisible(body == Body::component);
}

// ---- the header ----

QWidget* PropsPanel::buildHeader() {
  auto* header = new QWidget;
  header->setObjectName("props_header");
  auto* column = bareColumn(header);
  const double ts = textScale();

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(textLabel(QStringLiteral("COMPONENT"), interfaceStyle(kSmallPx, 600, 1.0, ts),
                           tokens::kMutedText, header));
  top->addStretch(1);
  headerId_ = textLabel({}, interfaceStyle(kSmallPx, 400, 0, ts), tokens::kMutedText, header);
  headerId_->setObjectName("props_comp_id");
  top->addWidget(headerId_);
  column->addLayout(top);
  column->addWidget(ruleBand(9));

  PropTextField::Config config;
  // One fixed key serves every component, so a new selection does not start the field afresh;
  // loadLabel has to replace the text itself.
  config.key = QStringLiteral("prop_label");
  config.hint = QStringLiteral("Component label");
  config.restoreAfterBlur = false;  // an ignored (empty) label stays as typed
  // Enter stores to the component selected now, while the other commits go to editedId_, the
  // component on which the mouse press began the edit. The two differ when the selection moves
  // before the focus is lost. With editedId_ empty, commitLabel does nothing.
  config.onSubmit = [this](const QString& text) { commitLabel(lastSelectedId_, text); };
  config.onCommit = [this](const QString& text) { commitLabel(editedId_, text); };
  labelField_ = new PropTextField(std::move(config), timers_);
  labelField_->input()->installEventFilter(this);
  column->addWidget(p3Row(QStringLiteral("Label"), {}, labelField_, ts));

  auto* status = new QHBoxLayout;
  status->setContentsMargins(0, 0, 0, 0);
  status->addWidget(textLabel(QStringLiteral("STATUS"), interfaceStyle(kSmallPx, 600, 0.4, ts),
                              tokens::kMutedText, header));
  auto* space = new QWidget(header);
  UiScale::bind(space, {.fixedWidth = 8});
  status->addWidget(space);
  tag_ = new Ptag(QStringLiteral("○ OFF"), QStringLiteral("off"), ts, header);
  status->addWidget(tag_);
  status->addStretch(1);
  column->addLayout(status);
  return header;
}

void PropsPanel::refreshHeader(const CompInstance& c) {
  headerId_->setText(QStringLiteral("#") + QString::fromStdString(c.id));
  // A trip outranks the rest: a component that is tripped and still flagged energized shows
  // TRIPPED, not ON.
  if (c.state == "trip") {
    tag_->set(QStringLiteral("⚠ TRIPPED"), QStringLiteral("trip"));
  } else if (c.energized || c.state == "on") {
    tag_->set(QStringLiteral("● ON"), QStringLiteral("on"));
  } else {
    tag_->set(QStringLiteral("○ OFF"), QStringLiteral("off"));
  }
}

void PropsPanel::loadLabel(const CompInstance* c) {
  const QString name = c ? QString::fromStdString(c->name) : QString();
  // Starts from the field's present config, so the key, the hint and both callbacks survive and
  // only the value changes.
  PropTextField::Config config = labelField_->config();
  config.value = name;
  labelField_->setConfig(std::move(config));
  // Also when the new component's name equals the old one's: typed text gives way.
  if (labelField_->input()->text() != name) labelField_->input()->setText(name);
}

void PropsPanel::commitLabel(const std::optional<std::string>& id, const QString& text) {
  if (id) controller_.setLabel(*id, text.toStdString());
}

bool PropsPanel::eventFilter(QObject* watched, QEvent* event) {
  // Watches the input without consuming anything; the event goes on to the field in each case. The
  // press notes which component the edit belongs to, and the focus events keep labelFocused_
  // current, which onScene needs to tell an unfinished edit from an idle field.
  if (labelField_ && watched == labelField_->input()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        editedId_ = lastSelectedId_;
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        labelFocused_ = event->type() == QEvent::FocusIn;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the wire body ----

QWidget* PropsPanel::buildWireBody() {
  auto* body = new QWidget;
  body->setObjectName("props_wire");
  auto* column = bareColumn(body);
  const double ts = textScale();
  column->addWidget(pgt(QStringLiteral("Wire"), ts));
  const tokens::TextStyle mono{tokens::kFamilyNumbers, 10 * ts, 400};
  wireFrom_ = textLabel({}, mono, tokens::kMutedText, body);
  wireFrom_->setObjectName("wire_from");
  wireTo_ = textLabel({}, mono, tokens::kMutedText, body);
  wireTo_->setObjectName("wire_to");
  column->addWidget(p3Row(QStringLiteral("From"), {}, wireFrom_, ts));
  column->addWidget(p3Row(QStringLiteral("To"), {}, wireTo_, ts));

  auto* chips = new QWidget(body);
  chips->setObjectName("wire_colors");
  auto* wrap = new WrapLayout(kChipGap, kChipGap, RowAlign::top, chips);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (const WireColorChoice& choice : kWireColorChoices) {
    // Built with no callback and unselected; refreshWireBody supplies both once a wire is known.
    // The chips are stored in the order of kWireColorChoices, and that function pairs the two by
    // index, so the order must stay the same.
    auto* chip = new WireColorBtn(QColor::fromRgba(choice.color), QString::fromUtf8(choice.label),
                                  false, {}, ts, timers_, chips);
    chip->setObjectName(QStringLiteral("wire_color_") + choice.name);
    wrap->addWidget(chip);
    colorBtns_.push_back(chip);
  }
  column->addWidget(chips);
  column->addWidget(gap(4));
  removeWire_ = new Pbtn(QStringLiteral("✕ Remove Wire"), {}, BtnV::dng, ts, timers_, body);
  removeWire_->setObjectName("btn_remove_wire");
  column->addWidget(removeWire_);
  return body;
}

void PropsPanel::refreshWireBody(const WireData& wire) {
  wireFrom_->setText(endText(wire.from));
  wireTo_->setText(endText(wire.to));
  for (std::size_t i = 0; i < colorBtns_.size(); ++i) {
    const std::string name = kWireColorChoices[i].name;
    colorBtns_[i]->setSelected(wire.color == name);
    // The id and the name are captured by value, because the wire belongs to a scene that the next
    // change replaces. Each refresh installs new callbacks, so a chip acts on the wire now shown.
    colorBtns_[i]->setOnTap([this, id = wire.id, name] { controller_.setWireColor(id, name); });
  }
  removeWire_->set(
      removeWire_->label(), [this, id = wire.id] { controller_.removeWire(id); }, BtnV::dng);
}

// ---- the lower block ----

void PropsPanel::refreshLower(const Scene& scene) {
  if (body_ != Body::component) {
    // Hidden with the component body; emptied so that no editor outlives its component.
    if (!lower_->keys().isEmpty()) lower_->setItems({});
    // The return also skips the hadPowerId_ update below, which takes place only while a component
    // is shown.
    return;
  }
  ++lowerRedraws_;
  // Looked up again by the id the header shows: gone, the block is empty.
  const CompInstance* c = findComponent(scene, lastSelectedId_);
  std::vector<KeyedItem> items;
  // The power rows keep their room for the rest of the run once the component has had them.
  if (!c || !scene.running || (hadPowerId_ && *hadPowerId_ != c->id)) hadPowerId_.reset();
  if (c && scene.running) {
    // Once component "7" has had a power entry, hadPowerId_ stays "7" through later results
    // without one, and liveRoom is still told to keep the space. Stopping the run or showing
    // another component clears it.
    if (scene.result.compPower().find(c->id)) hadPowerId_ = c->id;
    std::vector<LiveElement> elements = buildLive(*c, scene.result);
    std::vector<LiveElement> room = liveRoom(*c, elements, hadPowerId_.has_value());
    // Keyed by the component, so that another component's bars start at their own values.
    const double ts = textScale();
    // An item is a key, a function that makes the widget and one that brings it up to date. A gap
    // has nothing to update, so its last part is empty.
    items.push_back({QStringLiteral("gap:live"), [] { return gap(kBlockGap); }, {}});
    items.push_back({QStringLiteral("live:") + QString::fromStdString(c->id),
                     [ts] { return new P3Live(ts); },
                     [elements = std::move(elements), room = std::move(room)](QWidget* w) {
                       // The cast relies on the factory beside it making a P3Live for this key;
                       // the two must be changed together.
                       static_cast<P3Live*>(w)->setElements(elements, room);
                     }});
  }
  if (c) {
    items.push_back({QStringLiteral("gap:params"), [] { return gap(kBlockGap); }, {}});
    for (KeyedItem& item : buildParams(*c, scene.result, scene.running)) {
      items.push_back(std::move(item));
    }
    items.push_back({QStringLiteral("gap:actions"), [] { return gap(kBlockGap); }, {}});
    for (KeyedItem& item : buildActions(*c, scene.running)) items.push_back(std::move(item));
  }
  lower_->setItems(std::move(items));
}

KeyedItem PropsPanel::panelButton(const QString& key, QString label, std::function<void()> run,
                                  BtnV look) {
  const double ts = textScale();
  // The factory makes a blank button, and the updater sets caption, callback and look together. A
  // button kept under its key thus changes from "Blow Fuse" to "Reset Fuse" without being rebuilt,
  // and holds no callback of an earlier component.
  return {key, [this, ts] { return new Pbtn({}, {}, BtnV::normal, ts, timers_); },
          [label = std::move(label), run = std::move(run), look](QWidget* w) {
            static_cast<Pbtn*>(w)->set(label, run, look);
          }};
}

std::vector<KeyedItem> PropsPanel::buildActions(const CompInstance& c, bool running) {
  std::vector<KeyedItem> items;
  const double ts = textScale();
  items.push_back(
      {QStringLiteral("pgt:Actions"), [ts] { return pgt(QStringLiteral("Actions"), ts); }, {}});
  auto addButton = [&](const QString& key, const PanelAction& action) {
    std::function<void()> run;
    if (action.call) {
      // Copies of the operation and the id go into the callback, since both the action list and
      // the component can be gone when the button is pressed. Without an operation, run stays
      // empty and the button is inert.
      run = [this, call = action.call, id = c.id] { call(controller_, id); };
    }
    items.push_back(panelButton(key, action.label, std::move(run), action.look));
  };
  int n = 0;
  for (const PanelAction& action : typeActions(c, running)) {
    if (action.hold) {
      // The id is part of this key because PbtnHold takes it when made and the item has no
      // updater; another component therefore needs a widget of its own. The numbered buttons can
      // share keys between components, as their updater replaces the callback.
      items.push_back({QStringLiteral("hold:") + QString::fromStdString(c.id),
                       [this, ts, id = c.id] { return new PbtnHold(id, ts, timers_); },
                       {}});
    } else {
      addButton(QStringLiteral("act:%1").arg(n++), action);
    }
  }
  items.push_back({QStringLiteral("divider"), [] { return ruleBand(kActionsDivider); }, {}});
  // The count starts again at 0; the "edit:" prefix keeps these keys apart from the "act:" ones,
  // so edit:0 is the rotate button whatever number of type buttons came before.
  n = 0;
  for (const PanelAction& action : editActions())
    addButton(QStringLiteral("edit:%1").arg(n++), action);
  return items;
}

}  // namespace korvane
