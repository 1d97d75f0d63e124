// The application's light theme: the colour scheme as a palette, the dialog styles and the ten
// text styles by role. The shell's "ss01"/"cv11" font features cannot be set with Qt 6.4 and are
// left out; there is one theme only, so a change of theme never has to be animated.
#pragma once

#include <QFont>
#include <QPalette>
#include <QRgb>

#include "ui/theme/tokens.h"

class QWidget;

namespace korvane {

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineMedium,
  headlineSmall,
  titleMedium,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelMedium,
};
inline constexpr int kTextRoleCount = 10;

// The light colour scheme; surface and background are the same white.
struct ColorScheme {
  QRgb scaffold;
  QRgb primary;
  QRgb onPrimary;
  QRgb secondary;
  QRgb onSecondary;
  QRgb error;
  QRgb onError;
  QRgb surface;
  QRgb onSurface;
};

struct DialogTheme {
  QRgb background;
  tokens::TextStyle title;
  tokens::TextStyle content;
  QRgb textColor;  // of the title and the content
};

namespace ShellTheme {

const tokens::TextStyle& textStyle(TextRole role);
// The role's font at `scale` times its logical size.
QFont font(TextRole role, double scale = 1.0);
const ColorScheme& colorScheme();
const DialogTheme& dialog();
// The colour scheme: scaffold, primary, secondary, error and surface with their "on" colours.
QPalette palette();
// Gives `root` the palette and the body text (body medium) as its default font.
void apply(QWidget* root);

}  // namespace ShellTheme

}  // namespace korvane
