// The properties panel's parameter rows: text, select and number, each an editor in the panel's
// row frame, committing through the controller.
#include <QString>
#include <utility>

#include "canvas/component_render/primitives.h"
#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "state/sim_controller.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"

namespace korvane {

namespace {

// The instance id is part of the key, so the same property on two components gives two different
// row keys: id "a" with key "x" gives "a:x".
QString rowKey(const CompInstance& c, const std::string& key) {
  return QString::fromStdString(c.id + ":" + key);
}

// A missing property gives nullopt, while one stored as empty text gives an empty string. numRow
// needs that difference to decide whether to fall back to the catalog.
std::optional<QString> storedText(const Json& props, const std::string& key) {
  const auto it = props.find(key);
  if (it == props.end()) return std::nullopt;
  return QString::fromStdString(textForm(*it));
}

// A row whose control is made once and given a new configuration at every redraw.
template <typename Control>
KeyedItem editorRow(QString key, QString label, QString unit, double textScale,
                    std::function<Control*()> make, typename Control::Config config) {
  // The first closure builds the row, the second refreshes it. Label, unit and text scale are used
  // only when building, so a refresh changes nothing but the control's configuration.
  return {key,
          [make = std::move(make), label = std::move(label), unit = std::move(unit), textScale] {
            return p3Row(label, unit, make(), textScale);
          },
          [config = std::move(config)](QWidget* row) {
            // Both casts are unchecked: the row must come from the closure above, with the same
            // Control type.
            static_cast<Control*>(static_cast<P3Row*>(row)->control())->setConfig(config);
          }};
}

}  // namespace

// A key without a ratio range gives an empty string.
QString PropsPanel::rangeText(std::string_view key) {
  const auto range = ratioSettingRange(key);
  if (!range) return {};
  return QString::fromStdString(textForm(Json(range->lo)) + " – " + textForm(Json(range->hi)));
}

// Returns nullopt for text that is not accepted as a number, which numRow uses to drop the entry.
std::optional<double> PropsPanel::parseNumberEntry(const QString& text) {
  return render::parseWholeNumber(text.toStdString());
}

KeyedItem PropsPanel::txtRow(const CompInstance& c, const std::string& key, const QString& label,
                             const QString& hint) {
  PropTextField::Config config;
  config.key = rowKey(c, key);
  config.value = storedText(c.props, key).value_or(QString());
  config.hint = hint;
  // The id and key are captured by value because the commit runs later, when the reference c may
  // no longer be valid.
  config.onCommit = [this, id = c.id, key](const QString& text) {
    controller_.setProp(id, key, text.toStdString());
  };
  // Both closures get copies of config. Moving it here would be risky, since config.key is read in
  // the same call and argument order is unspecified.
  return editorRow<PropTextField>(
      config.key, label, {}, textScale(),
      [this, config] { return new PropTextField(config, timers_); }, config);
}

KeyedItem PropsPanel::selRow(const CompInstance& c, const std::string& key, const QString& label,
                             std::vector<SelOption> options) {
  SelDropdown::Config config;
  // Copied before options is moved into the config below; an empty list gives an empty string.
  const QString first = options.empty() ? QString() : options.front().value;
  config.value = storedText(c.props, key).value_or(first);
  // With options "a" and "b" and a stored "x", the dropdown shows "a" while the property still
  // holds "x". An empty list also passes this test, leaving the value empty.
  if (std::none_of(options.begin(), options.end(),
                   [&](const SelOption& o) { return o.value == config.value; })) {
    config.value = first;  // shown only; the stored value stays until a choice
  }
  config.options = std::move(options);
  config.onChanged = [this, id = c.id, key](const QString& value) {
    controller_.setProp(id, key, value.toStdString());
  };
  const QString rowId = rowKey(c, key);
  return editorRow<SelDropdown>(
      rowId, label, {}, textScale(),
      [this, config, rowId] {
        // The row key goes on the widget as its object name, as this config is not given a key.
        auto* select = new SelDropdown(config, timers_);
        select->setObjectName(rowId);
        return select;
      },
      config);
}

KeyedItem PropsPanel::numRow(const CompInstance& c, const std::string& key, const QString& label,
                             const QString& unit) {
  PropTextField::Config config;
  config.key = rowKey(c, key);
  config.numeric = true;
  config.range = rangeText(key);
  std::optional<QString> shown = storedText(c.props, key);
  // The instance's own value wins, even when it is empty text; only a missing property takes the
  // catalog definition's value, and if that is missing too the field is empty.
  if (!shown) {
    if (const CompDef* def = kCatalog.find(c.defId)) shown = storedText(def->props, key);
  }
  config.value = shown.value_or(QString());
  config.onCommit = [this, id = c.id, key](const QString& text) {
    // Text that does not parse leaves the property as it was. A parsed entry is stored as a JSON
    // number, unlike the strings txtRow commits.
    if (const auto number = parseNumberEntry(text)) controller_.setProp(id, key, Json(*number));
  };
  return editorRow<PropTextField>(
      config.key, label, unit, textScale(),
      [this, config] { return new PropTextField(config, timers_); }, config);
}

}  // namespace korvane
