// Screenshots of the shell's kit: the page visuals and the select, switch and toggle-group
// controls in their states, at interface zoom 100 % and 125 %, for a person to look at. The
// checks only make sure each picture was drawn and saved.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <memory>

#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/animated_hero_icon.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/edge_fade_scroll.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/gradient_text.h"
#include "ui/widgets/hero_gradient_background.h"

namespace korvane {
namespace {

// Builds pages of widgets in fixed states and saves them as pictures at zoom 1.0 and 1.25. The
// page builders return a widget without a parent, which windowWith then puts in an application
// window, sizes, zooms and shows before the test grabs it. Hovered and pressed looks come from
// events sent while a page is being built, before it has a window. The controls page also hands
// back one of its selects, because that menu can be opened only once the window is there, and a
// second picture is taken with it open.
void hover(QWidget* w) {
  QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(w, &e);
}

QLabel* caption(const QString& text) {
  auto* l = new QLabel(text);
  // Keeps the label from guessing that a caption is rich text.
  l->setTextFormat(Qt::PlainText);
  // Binding the text style lets the caption grow with the zoom. The style sheet below sets only
  // the colour and leaves the font alone.
  UiScale::bind(l, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, 11, 500}});
  l->setStyleSheet("color: #596475");
  return l;
}

// Every page visual in its states, over the hero glow.
QWidget* visualsPage() {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(40, 40, 40, 40);
  grid->setHorizontalSpacing(40);
  grid->setVerticalSpacing(18);
  int row = 0;
  // The caption must go in first, since adding the widget moves the row on. Left alignment keeps a
  // widget at its own width instead of stretching it over the cell, so rows that show an imposed
  // width wrap the widget in a fixed-width holder.
  auto add = [&](const QString& what, QWidget* w, Qt::Alignment align = Qt::AlignLeft) {
    grid->addWidget(caption(what), row, 0);
    grid->addWidget(w, row++, 1, align);
  };
  add("primary 44, elegant", new GradientPrimaryCta({.label = "Sign in"}));
  add("primary 42, icons, tile hover",
      new GradientPrimaryCta({.label = "Get started",
                              .leadingIcon = CtaIcon{icons::text(0xF262)},
                              .trailingIcon = CtaIcon{icons::text(0xF155)},
                              .height = 42,
                              .shadow = AppShellTheme::shadowTileHover()}));
  auto* hovered = new GradientPrimaryCta({.label = "Update", .height = 36});
  hover(hovered);
  add("primary 36, hovered", hovered);
  auto* pressed = new GradientPrimaryCta({.label = "Pressed"});
  // No release follows, so the button is still held down when the picture is taken.
  QTest::mousePress(pressed, Qt::LeftButton);
  add("primary, pressed", pressed);
  add("outline 44", new OutlineCta({.label = "Use as a guest"}));
  auto* outlineHover = new OutlineCta({.label = "Check for updates", .height = 42});
  hover(outlineHover);
  add("outline 42, hovered", outlineHover);
  auto* narrow = new QWidget;
  // The holder has no margins, so the outline button gets exactly 200 pixels and has to cut its
  // label.
  narrow->setFixedWidth(200);
  auto* narrowLayout = new QVBoxLayout(narrow);
  narrowLayout->setContentsMargins(0, 0, 0, 0);
  narrowLayout->addWidget(new OutlineCta({.label = "A very long label that cannot fit"}));
  add("outline in 200 px", narrow);
  auto* busy = new BusyCta(new GradientPrimaryCta({.label = "Sign in"}), "Signing in…");
  busy->setBusy(true);
  add("primary, busy", busy);
  auto* wide = new QWidget;
  wide->setFixedWidth(360);
  auto* wideLayout = new QVBoxLayout(wide);
  wideLayout->setContentsMargins(0, 0, 0, 0);
  wideLayout->addWidget(new GradientPrimaryCta({.label = "Create account"}));
  add("primary, parent width 360", wide);
  add("gradient text", new GradientText("Welcome back, Alexandra", tokens::kDisplaySmall, 1));
  auto* cut = new GradientText("Welcome back, Maximiliana Bartholomew-Worthington",
                               tokens::kDisplaySmall, 1);
  cut->setFixedWidth(300);
  add("gradient text, elided at 300", cut);
  auto* icons = new QWidget;
  auto* iconRow = new QHBoxLayout(icons);
  // Room for the logos' spill past their boxes, at the zoom.
  UiScale::bind(icons, {.layoutMargins = QMarginsF(20, 20, 20, 20), .layoutSpacing = 56});
  // Each value is a share of the pulse length, turned into a phase in milliseconds. 0 is the
  // start, 0.03 falls in the short opening flash, and 0.3 and 0.7 fall in the long fade.
  for (double v : {0.0, 0.03, 0.3, 0.7}) {
    auto* icon = new AnimatedHeroIcon;
    icon->pulse()->setPhase(int(v * AnimatedHeroIcon::kPulseMs));
    iconRow->addWidget(icon);
  }
  // No logo is loaded from this path, so the picture shows the pulse around an empty middle.
  auto* unloaded = new AnimatedHeroIcon(80, TimerSource::system(), ":/assets/missing.svg");
  unloaded->pulse()->setPhase(600);
  iconRow->addWidget(unloaded);
  add("hero icon: v 0, 0.03, 0.3, 0.7; not loaded", icons);
  // The counter now points past the last row. Giving that empty row the spare height keeps the
  // real rows packed at the top.
  grid->setRowStretch(row, 1);
  return new HeroGradientBackground(content);
}

// The edge fade over a scrolling list, over the hero glow.
QWidget* fadePage() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(24, 0, 24, 0);
  // Fourteen rows of 30 pixels make 420 before any spacing, more than the 300 of the fade box, so
  // the list has to scroll and its lower edge cuts through content.
  for (int i = 1; i <= 14; ++i) {
    auto* l = new QLabel(QString("Row %1 of the scrolling page").arg(i));
    UiScale::bind(l, {.textStyle = tokens::kBodyLarge});
    l->setStyleSheet("color: #071123; background: #DAEDFF");
    l->setFixedHeight(30);
    column->addWidget(l);
  }
  column->addWidget(new GradientPrimaryCta({.label = "Send message"}));
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  // A filled viewport would hide the hero glow between the rows.
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget, because QScrollArea turns on background filling for the widget it
  // is given.
  list->setAutoFillBackground(false);
  auto* fade = new EdgeFadeScroll(scroll);
  fade->setFixedSize(360, 300);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(40, 40, 40, 40);
  layout->addWidget(fade);
  // Takes the width left over, so the fade box stays at the left.
  layout->addStretch();
  return new HeroGradientBackground(page);
}

// The pointer must not be null: the select with the open-menu row is written through it. That
// select belongs to the returned page, so it can be used only while the page lives.
QWidget* controlsPage(QWidget** selectToOpen) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  page->setPalette(QPalette(QColor(0xF4, 0xF7, 0xFA)));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(32, 32, 32, 32);
  grid->setHorizontalSpacing(32);
  grid->setVerticalSpacing(16);
  int row = 0;
  auto add = [&](const QString& what, QWidget* w) {
    grid->addWidget(caption(what), row, 0);
    grid->addWidget(w, row++, 1, Qt::AlignLeft);
  };
  // Generic, so the same callback fits the selects and toggle groups, which pass a string, and the
  // switches, which pass a bool.
  auto noop = [](const auto&) {};
  using Sel = AppSelect<QString>;
  add("select 40/16", new Sel("mm2", {{"mm2", "mm²"}, {"awg", "AWG"}}, noop, {40, 16, 16, 40}));
  auto* settings = new Sel("1.0", {{"0.9", "90%"}, {"1.0", "100%"}, {"1.1", "110%"}}, noop,
                           {36, 14, std::nullopt, 34});
  *selectToOpen = settings;
  add("select 36/14 (menu open)", settings);
  // The value "x" matches no item, so the box shows no text.
  add("select, unmatched", new Sel("x", {{"a", "Alpha"}}, noop, {36, 14, std::nullopt, 34}));
  auto* bounded = new QWidget;
  bounded->setFixedWidth(150);
  auto* boundedLayout = new QVBoxLayout(bounded);
  boundedLayout->setContentsMargins(0, 0, 0, 0);
  boundedLayout->addWidget(
      new Sel("l", {{"l", "A long label in a narrow box"}}, noop, {40, 16, 16, 40}));
  add("select, bounded 150", bounded);
  auto* switches = new QWidget;
  auto* switchRow = new QHBoxLayout(switches);
  switchRow->setContentsMargins(0, 0, 0, 0);
  switchRow->addWidget(new AppSwitch(true, noop, QColor(0xDA, 0xED, 0xFF)));
  switchRow->addWidget(new AppSwitch(false, noop, QColor(0xDA, 0xED, 0xFF)));
  switchRow->addWidget(new AppSwitch(false, noop, QColor(0xDF, 0xE5, 0xED)));
  add("switch: on, off DAEDFF, off DFE5ED", switches);
  // The null callback is what makes this group read-only. The next row passes a callback that does
  // nothing and so stays interactive.
  add("toggle, read-only",
      new AppToggleGroup({"Light", "Dark"}, "Light", nullptr,
                         {.height = 32, .padding = 10, .fontSize = 14, .fontWeight = 500}));
  add("toggle, plain with callback",
      new AppToggleGroup({"Bezier", "Orthogonal"}, "Orthogonal", noop,
                         {.height = 32, .padding = 10, .fontSize = 14, .fontWeight = 500}));
  // The selected segment has a clear background so that the gradient thumb shows behind its white
  // text.
  AppToggleGroupOptions slider{.height = 40,
                               .padding = 16,
                               .fontSize = 15,
                               .fontWeight = 600,
                               .selectedBackground = Qt::transparent,
                               .selectedText = Qt::white,
                               .thumbGradient = brandGradient()};
  add("slider", new AppToggleGroup({"Single phase", "Three phase"}, "Three phase", noop, slider));
  auto* hovered = new AppToggleGroup({"AC", "DC", "Both"}, "AC", noop, slider);
  // Segment 1 is "DC". "AC" is selected and would show no hover tint.
  hover(hovered->sliderSegments()[1]);
  add("slider, hover on DC", hovered);
  // A copy, so the minimum width doesn't leak into the later rows that use the plain slider look.
  auto widened = slider;
  widened.minWidth = 300;
  add("slider, min width 300", new AppToggleGroup({"Cu", "Al"}, "Al", noop, widened));
  // "Fe" is not among the labels, so the thumb falls back to the first segment.
  add("slider, absent label", new AppToggleGroup({"Cu", "Al"}, "Fe", noop, slider));
  auto* fallback = new QWidget;
  // Too narrow for both labels with their padding, so the group turns into a select.
  fallback->setFixedWidth(160);
  auto* fallbackLayout = new QVBoxLayout(fallback);
  fallbackLayout->setContentsMargins(0, 0, 0, 0);
  fallbackLayout->addWidget(
      new AppToggleGroup({"Single phase", "Three phase"}, "Three phase", noop, slider));
  add("slider in 160 px: select", fallback);
  grid->setRowStretch(row, 1);
  // Column 2 holds no widgets and takes the spare width, which keeps the captions close to their
  // controls.
  grid->setColumnStretch(2, 1);
  return page;
}

class ShellKitGallery : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
  }
};

// A window at `zoom` showing `page`, `size` logical pixels large.
std::unique_ptr<AppWindow> windowWith(QWidget* page, QSize size, double zoom) {
  auto window = std::make_unique<AppWindow>();
  window->setPage(page);
  // The window grows with the zoom, so the page keeps the same logical room: 1000 × 960 at 1.25
  // becomes 1250 × 1200.
  window->resize(size * zoom);
  window->setZoom(zoom);
  window->show();
  return window;
}

TEST_F(ShellKitGallery, EveryElementAtTwoZooms) {
  for (double zoom : {1.0, 1.25}) {
    // Rounds before the cast, because a product just under a whole number would otherwise lose 1.
    // The result ends the file name, as in "kit_visuals_125".
    const QString pct = QString::number(int(std::lround(zoom * 100)));
    auto shoot = [&](QWidget* window, const QString& name) {
      EXPECT_FALSE(testing::grabToPng(window, name + pct).isEmpty()) << name.toStdString();
    };
    // The temporary window lives until the end of the full statement, so it is still there during
    // the grab and gone before the next page is built.
    shoot(windowWith(visualsPage(), {1000, 960}, zoom).get(), "kit_visuals_");
    shoot(windowWith(fadePage(), {480, 380}, zoom).get(), "kit_edge_fade_");
    QWidget* select = nullptr;
    // Kept in a variable because two pictures are taken of it and the select must stay alive
    // between them.
    auto controls = windowWith(controlsPage(&select), {720, 760}, zoom);
    shoot(controls.get(), "kit_controls_");
    // The page builder hands the select back as a plain widget. The cast is valid because it
    // points to an AppSelect, whatever its value type. Opening comes after the first picture, so
    // that one shows the menu closed.
    static_cast<AppSelectBase*>(select)->openMenu();
    shoot(controls.get(), "kit_controls_menu_");
  }
}

}  // namespace
}  // namespace korvane
