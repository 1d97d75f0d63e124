// The full-page screens' two call-to-action buttons of one size: the primary one filled with the
// brand gradient, and the white outlined one beside it. Both take the width their parent imposes,
// else their content plus the insets, and share one input rule: a release on the button runs the
// action once, a release elsewhere or a cancelled press runs nothing.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/theme/app_shell_theme.h"

namespace korvane {

class BoxShadowEffect;

// An icon beside the primary button's label: a Material glyph in white.
struct CtaIcon {
  QString glyph;     // e.g. icons::text(0xF155)
  double size = 20;  // logical pixels
};

// The hover, press and scale state both buttons share, and their width rule.
class CtaButton : public QWidget {
 public:
  static constexpr double kPressedScale = 0.97;
  static constexpr int kTransitionMs = 150;
  static constexpr double kLabelPx = 16;
  static constexpr int kLabelWeight = 600;
  // A disabled button is drawn as faded as a busy one and takes no input.
  static constexpr double kDisabledOpacity = 0.65;

  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  double pressScale() const { return scale_; }

  QString label() const { return label_; }
  void setLabel(const QString& label);
  void setOnPressed(std::function<void()> action) { action_ = std::move(action); }

  // The busy wrapper's fade: multiplies the button's own opacity.
  void setFadeOpacity(double opacity);
  double fadeOpacity() const { return fade_; }
  // Drops a press in progress without running the action (the busy wrapper takes input away).
  void cancelPress();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  CtaButton(QString label, std::function<void()> action, double height, double radius, double inset,
            const BoxShadow& shadow, QWidget* parent);

  double height_;
  double radius_;
  double inset_;

  // Width of the row between the insets at the widget's scale (device pixels).
  virtual double contentWidth() const = 0;
  virtual void hoverChanged() {}
  virtual void applyScale();
  void setLogicalHeight(double height);
  QFont labelFont() const;
  // Sets up a painter on the widget scaled about its centre by the press scale.
  void beginScaled(QPainter& p) const;

  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  BoxShadowEffect* shadowEffect() const { return effect_; }
  virtual double paintOpacity() const { return enabledOpacity(); }
  // The fade, times the disabled look while the button is disabled.
  double enabledOpacity() const { return fade_ * (isEnabled() ? 1.0 : kDisabledOpacity); }
  void refresh();

 private:
  void animateScale(double to);

  QString label_;
  std::function<void()> action_;
  BoxShadowEffect* effect_;
  QPointer<QVariantAnimation> scaleAnimation_;
  bool hovered_ = false;
  bool pressed_ = false;
  double scale_ = 1;
  double fade_ = 1;
};

struct GradientPrimaryCtaOptions {
  QString label;
  std::optional<CtaIcon> leadingIcon;
  std::optional<CtaIcon> trailingIcon;
  std::function<void()> onPressed;
  double height = 44;  // callers pass 36, 42 or 44
  double radius = 12;
  BoxShadow shadow = AppShellTheme::shadowElegant();
};

class GradientPrimaryCta : public CtaButton {
 public:
  static constexpr double kHoverOpacity = 0.95;
  static constexpr double kInset = 32;
  static constexpr double kIconGap = 8;

  explicit GradientPrimaryCta(GradientPrimaryCtaOptions options, QWidget* parent = nullptr);

  // The opacity the whole button is drawn at: 0.95 while hovered (at once), times the fade.
  double opacity() const { return paintOpacity(); }

 protected:
  double contentWidth() const override;
  double paintOpacity() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<CtaIcon> leading_;
  std::optional<CtaIcon> trailing_;
};

struct OutlineCtaOptions {
  QString label;
  std::function<void()> onPressed;
  double height = 44;  // callers pass 42 or 44
  double radius = 12;
  double horizontalInset = 32;
};

class OutlineCta : public CtaButton {
 public:
  explicit OutlineCta(OutlineCtaOptions options, QWidget* parent = nullptr);

  // Animates to a new height over the transition.
  void setHeight(double height);

  // The fill and label colours now (they move to the hover tint over 150 ms).
  QColor fillColor() const;
  QColor textColor() const;
  // The label as drawn at the present width: elided when it does not fit.
  QString shownLabel() const;

 protected:
  double contentWidth() const override;
  void hoverChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double hoverTint_ = 0;  // 0 plain, 1 hovered
  QPointer<QVariantAnimation> tintAnimation_;
  QPointer<QVariantAnimation> heightAnimation_;
};

}  // namespace korvane
