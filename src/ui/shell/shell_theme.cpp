/*
 * Turns the theme's design tokens into what Qt widgets take: fonts by text role, a palette, and
 * the colour sets for the scheme and dialogs. The tables are constants shared by the accessors,
 * which return references to them, while fonts and palettes are built anew on each call. apply()
 * puts the palette and the body font on a root widget.
 */
#include "ui/shell/shell_theme.h"

#include <QWidget>
#include <array>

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

const ColorScheme kScheme{tokens::kScaffold,  tokens::kPrimary,     tokens::kOnPrimary,
                          tokens::kSecondary, tokens::kOnSecondary, tokens::kError,
                          tokens::kOnError,   tokens::kSurface,     tokens::kOnSurface};

const DialogTheme kDialog{tokens::kDialogBackground, tokens::kDialogTitle, tokens::kDialogContent,
                          tokens::kDialogText};

}  // namespace

namespace ShellTheme {

// The role's number is the index into the table, so the table must follow the enum's order; at()
// throws for a value past its end.
const tokens::TextStyle& textStyle(TextRole role) { return kTextStyles.at(std::size_t(role)); }

QFont font(TextRole role, double scale) { return fonts::make(textStyle(role), scale); }

const DialogTheme& dialog() { return kDialog; }

const ColorScheme& colorScheme() { return kScheme; }

QPalette palette() {
  const ColorScheme& c = kScheme;
  const QColor window = tokens::color(c.scaffold), surface = tokens::color(c.surface),
               onSurface = tokens::color(c.onSurface), primary = tokens::color(c.primary),
               onPrimary = tokens::color(c.onPrimary);
  QPalette p;
  // Disabled gets the same colours as the other groups, so disabled widgets are not greyed by the
  // palette. Roles not set here stay unresolved and are still inherited.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::Base, surface);
    p.setColor(group, QPalette::Button, surface);
    p.setColor(group, QPalette::ToolTipBase, surface);
    p.setColor(group, QPalette::WindowText, onSurface);
    p.setColor(group, QPalette::Text, onSurface);
    p.setColor(group, QPalette::ButtonText, onSurface);
    p.setColor(group, QPalette::ToolTipText, onSurface);
    p.setColor(group, QPalette::Highlight, primary);
    p.setColor(group, QPalette::Link, primary);
    p.setColor(group, QPalette::HighlightedText, onPrimary);
  }
  return p;
}

// Child widgets inherit both unless they set their own, so one call on the root covers its
// subtree.
void apply(QWidget* root) {
  root->setPalette(palette());
  root->setFont(font(TextRole::bodyMedium));
}

}  // namespace ShellTheme

}  // namespace korvane
