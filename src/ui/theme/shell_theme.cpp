/*
 * Turns the design tokens into what Qt widgets take: a QFont for a text role and a QPalette from
 * the colour scheme. The tables are constant, so the accessors can hand out references that stay
 * valid, while fonts and palettes are built anew on each call. apply() puts both on a root widget.
 */
#include "ui/theme/shell_theme.h"

#include <QWidget>
#include <array>
#include <utility>

#include "ui/theme/fonts.h"

namespace korvane {

namespace {

// By TextRole.
constexpr std::array<tokens::TextStyle, kTextRoleCount> kTextStyles{{
    tokens::kDisplayLarge,
    tokens::kDisplayMedium,
    tokens::kDisplaySmall,
    tokens::kHeadlineMedium,
    tokens::kHeadlineSmall,
    tokens::kTitleMedium,
    tokens::kBodyLarge,
    tokens::kBodyMedium,
    tokens::kBodySmall,
    tokens::kLabelMedium,
}};

// Filled by position, and every field is a QRgb: the order must follow ColorScheme, as a swap
// would still compile.
const ColorScheme kScheme{tokens::kScaffold,  tokens::kPrimary,     tokens::kOnPrimary,
                          tokens::kSecondary, tokens::kOnSecondary, tokens::kError,
                          tokens::kOnError,   tokens::kSurface,     tokens::kOnSurface};

const DialogTheme kDialog{tokens::kDialogBackground, tokens::kDialogTitle, tokens::kDialogContent,
                          tokens::kDialogText};

}  // namespace

namespace ShellTheme {

// The role's number is the index, so the table and the enum must keep the same order; at() throws
// for a value outside it.
const tokens::TextStyle& textStyle(TextRole role) { return kTextStyles.at(std::size_t(role)); }

QFont font(TextRole role, double scale) { return fonts::make(textStyle(role), scale); }

const DialogTheme& dialog() { return kDialog; }

const ColorScheme& colorScheme() { return kScheme; }

QPalette palette() {
  const ColorScheme& c = kScheme;
  const std::pair<QPalette::ColorRole, QRgb> roles[] = {
      {QPalette::Window, c.scaffold},       {QPalette::AlternateBase, c.scaffold},
      {QPalette::Base, c.surface},          {QPalette::Button, c.surface},
      {QPalette::ToolTipBase, c.surface},   {QPalette::WindowText, c.onSurface},
      {QPalette::Text, c.onSurface},        {QPalette::ButtonText, c.onSurface},
      {QPalette::ToolTipText, c.onSurface}, {QPalette::Highlight, c.primary},
      {QPalette::Link, c.primary},          {QPalette::HighlightedText, c.onPrimary},
  };
  QPalette p;
  // Setting a role without a colour group covers active, inactive and disabled alike, so disabled
  // text keeps the normal colour.
  for (const auto& [role, rgb] : roles) p.setColor(role, tokens::color(rgb));
  return p;
}

// `root` must not be null.
void apply(QWidget* root) {
  root->setPalette(palette());
  root->setFont(font(TextRole::bodyMedium));
}

}  // namespace ShellTheme

}  // namespace korvane
