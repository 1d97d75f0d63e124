// Writes the gallery screenshots (fonts, tokens, icons, a modal, a toast, the UI scale) that a
// person looks at; the checks here only make sure each one was drawn and saved.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::grabToPng;

// The mask drops the alpha byte and the field is padded to six digits: 0xFF0000FF becomes 0x0000FF
// and prints as "#0000FF".
QString hex(QRgb c) { return QString("#%1").arg(c & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

QLabel* label(const QString& text, const QFont& font, QRgb color = tokens::kBodyText) {
  auto* l = new QLabel(text);
  // Plain text keeps QLabel from guessing that a string with tags in it is rich text.
  l->setTextFormat(Qt::PlainText);
  l->setFont(font);
  QPalette p = l->palette();
  // QLabel draws plain text in the palette's WindowText colour, so no style sheet is needed.
  p.setColor(QPalette::WindowText, tokens::color(color));
  l->setPalette(p);
  return l;
}

QWidget* whitePage(QLayout* layout) {
  auto* page = new QWidget;
  // Without this, a page placed inside a window would not paint its own Window colour.
  page->setAutoFillBackground(true);
  QPalette p = page->palette();
  p.setColor(QPalette::Window, Qt::white);
  page->setPalette(p);
  // Installing the layout makes its widgets children of the page. The page itself has no parent,
  // so the caller must give it an owner.
  page->setLayout(layout);
  return page;
}

void expectShot(QWidget* w, const char* name) {
  const QString path = grabToPng(w, name);
  // A fatal assertion in a helper returns from the helper only; the calling test goes on. The
  // check below reads the file back to prove that it decodes as an image.
  ASSERT_FALSE(path.isEmpty()) << name;
  EXPECT_FALSE(QImage(path).isNull());
}

// A white rounded card with a title, a line of text and a button, drawn to the UI scale.
class SampleCard : public QWidget {
 public:
  explicit SampleCard(const QString& title, const QString& text) {
    auto* layout = new QVBoxLayout(this);
    auto* t = new QLabel(title, this);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    auto* button = new QPushButton("Save", this);
    for (auto* l : {t, body}) l->setTextFormat(Qt::PlainText);
    layout->addWidget(t);
    layout->addWidget(body);
    layout->addWidget(button, 0, Qt::AlignRight);
    // Sizes are handed to UiScale instead of being set on the widgets, so that a factor set on a
    // container, as in OneSampleAtThreeFactors, can change them.
    UiScale::bind(t, {.textStyle = tokens::kDialogTitle});
    UiScale::bind(body, {.textStyle = tokens::kDialogContent});
    UiScale::bind(button, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, 12, 500},
                           .fixedSize = QSizeF(80, 30)});
    UiScale::bind(
        this, {.fixedWidth = 300, .layoutMargins = QMarginsF(20, 18, 20, 18), .layoutSpacing = 10});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(tokens::kRule), 1));
    p.setBrush(Qt::white);
    // The radius is asked for at each paint and not stored, so it follows the scale in force at
    // that moment.
    const double r = UiScale::pxF(this, 12);
    // A 1 px pen is centred on its path. With a width of 300 the path runs from 0.5 to 299.5, so
    // the stroke covers 0 to 300; without the inset its outer half would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  }
};

class Gallery : public testing::WidgetTest {};

TEST_F(Gallery, FamiliesAndWeights) {
  // The layout has no widget yet, so the labels added to it stay without a parent until whitePage
  // installs it.
  auto* layout = new QVBoxLayout;
  // The symbol and the emoji are missing from Inter, as the font tests check, so its rows also
  // show the fallback families at work.
  const QString sample = QString::fromUtf8(" — Korvane 0123 Ω ⧉ ⚡😀");
  struct Family {
    const char* name;
    std::vector<int> weights;
  };
  // Weights are listed per family because the sets differ; the heading family, for one, has no
  // 500.
  const Family families[] = {
      {tokens::kFamilyInterface, {100, 200, 300, 400, 500, 600, 700, 800, 900}},
      {tokens::kFamilyNumbers, {100, 200, 300, 400, 500, 600, 700, 800}},
      {tokens::kFamilyHeading, {100, 200, 300, 400, 600, 700, 800}},
      {tokens::kFamilyShell, {200, 300, 400, 500, 600, 700, 800}},
      {tokens::kFamilyCanvasDefault, {400, 700}},
      {tokens::kFamilyCanvasMonospace, {400, 700}},
      {tokens::kFamilySymbols, {400}},
  };
  for (const auto& f : families) {
    for (int weight : f.weights) {
      layout->addWidget(label(QString("%1 %2").arg(f.name).arg(weight) + sample,
                              fonts::make(f.name, 15, weight)));
    }
  }
  QString glyphs;
  for (const auto& icon : icons::materialIcons()) glyphs += QChar(icon.glyph);
  layout->addWidget(label("Material Icons:", fonts::make(tokens::kFamilyInterface, 15)));
  layout->addWidget(label(glyphs, icons::font(22)));
  // Owning the page is enough: deleting it also deletes the layout and the labels.
  std::unique_ptr<QWidget> page(whitePage(layout));
  expectShot(page.get(), "gallery_fonts");
}

TEST_F(Gallery, Tokens) {
  struct Swatch {
    const char* name;
    QRgb color;
  };
  const Swatch swatches[] = {
      {"selection", tokens::kSelection},
      {"error border", tokens::kErrorBorder},
      {"powered load", tokens::kPoweredLoad},
      {"live", tokens::kLive},
      {"dead wire", tokens::kDeadWire},
      {"slate 50", tokens::kSlate50},
      {"slate 200", tokens::kSlate200},
      {"slate 400", tokens::kSlate400},
      {"slate 600", tokens::kSlate600},
      {"slate 900", tokens::kSlate900},
      {"grey 300", tokens::kGrey300},
      {"grey 600", tokens::kGrey600},
      {"grey 900", tokens::kGrey900},
      {"L1", tokens::kPhaseL1},
      {"L2", tokens::kPhaseL2},
      {"L3", tokens::kPhaseL3},
      {"N", tokens::kPhaseN},
      {"PE", tokens::kPhasePE},
      {"accent", tokens::kAccent},
      {"body text", tokens::kBodyText},
      {"muted", tokens::kMutedText},
      {"muted strong", tokens::kMutedTextStrong},
      {"rule", tokens::kRule},
      {"field fill", tokens::kFieldFill},
      {"danger", tokens::kDanger},
      {"danger fill", tokens::kDangerFill},
      {"ink", tokens::kInk},
      {"ink secondary", tokens::kInkSecondary},
      {"line", tokens::kLine},
      {"brand blue", tokens::kBrandBlue},
      {"sky blue", tokens::kSkyBlue},
      {"error red", tokens::kErrorRed},
      {"scaffold", tokens::kScaffold},
      {"secondary", tokens::kSecondary},
      {"theme error", tokens::kError},
      {"modal barrier", tokens::kModalBarrier},
  };
  auto* grid = new QGridLayout;
  int i = 0;
  for (const auto& s : swatches) {
    auto* chip = new QLabel;
    chip->setFixedSize(36, 24);
    QPixmap pm(36, 24);
    // A new QPixmap holds undefined pixels. The white base also lets a translucent colour blend as
    // it would on a white page.
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.fillRect(pm.rect(), tokens::color(s.color));
    p.setPen(tokens::color(tokens::kRule));
    // With a 1 px pen, drawRect() reaches one pixel past the rectangle's width and height.
    // Shrinking 36x24 to 35x23 keeps the right and bottom edges inside the chip.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    // The painter has to let go of the pixmap before the label takes a copy of it.
    p.end();
    chip->setPixmap(pm);
    // Four swatches to a row, each using two columns, chip then caption. For i = 5 that is row 1,
    // with the chip in column 2 and the caption in column 3.
    grid->addWidget(chip, i / 4, (i % 4) * 2);
    // The caption leaves out alpha, so a translucent colour is labelled with its RGB part only.
    grid->addWidget(label(QString("%1 %2").arg(s.name, hex(s.color)),
                          fonts::make(tokens::kFamilyInterface, 12, 500)),
                    i / 4, (i % 4) * 2 + 1);
    ++i;
  }
  auto* layout = new QVBoxLayout;
  layout->addLayout(grid);
  struct Style {
    const char* name;
    tokens::TextStyle style;
  };
  for (const auto& s :
       {Style{"Display large", tokens::kDisplayLarge},
        Style{"Display medium", tokens::kDisplayMedium},
        Style{"Display small", tokens::kDisplaySmall},
        Style{"Headline medium", tokens::kHeadlineMedium},
        Style{"Headline small", tokens::kHeadlineSmall},
        Style{"Title medium", tokens::kTitleMedium}, Style{"Body large", tokens::kBodyLarge},
        Style{"Body medium", tokens::kBodyMedium}, Style{"Body small", tokens::kBodySmall},
        Style{"Label medium", tokens::kLabelMedium}}) {
    layout->addWidget(label(s.name, fonts::make(s.style), tokens::kInk));
  }
  std::unique_ptr<QWidget> page(whitePage(layout));
  expectShot(page.get(), "gallery_tokens");
}

TEST_F(Gallery, Icons) {
  auto* grid = new QGridLayout;
  int i = 0;
  for (const auto& icon : icons::outlineIcons()) {
    auto* glyph = label(icons::text(icon.codePoint), icons::font(28), tokens::kAccent);
    // The order matters: toUpper() runs after the code is filled in and before the name is, so
    // "U+f35e" becomes "U+F35E" while the material name keeps its case.
    auto* name = label(QString("U+%1\n%2")
                           .arg(static_cast<uint>(icon.codePoint), 4, 16)
                           .toUpper()
                           .arg(icon.material),
                       fonts::make(tokens::kFamilyNumbers, 10), tokens::kInkSecondary);
    // Eight icons to a line, each line taking two grid rows, glyph above name. For i = 10 the
    // glyph is at row 2, column 2 and the name at row 3, column 2.
    grid->addWidget(glyph, (i / 8) * 2, i % 8, Qt::AlignCenter);
    grid->addWidget(name, (i / 8) * 2 + 1, i % 8, Qt::AlignCenter);
    ++i;
  }
  grid->setSpacing(10);
  std::unique_ptr<QWidget> page(whitePage(grid));
  expectShot(page.get(), "gallery_icons");
}

class GalleryWindow : public Gallery {
 protected:
  void SetUp() override {
    // Runs first so that the animation factor is already 0 when the window is built and shown.
    Gallery::SetUp();
    window = std::make_unique<AppWindow>();
    window->setPage(whitePage(new QVBoxLayout));
    window->resize(960, 600);
    window->show();
  }
  std::unique_ptr<AppWindow> window;
};

TEST_F(GalleryWindow, ModalOverItsBarrier) {
  auto task = showKModal<bool>(window->zoomRoot(), [](ModalContext<bool>) {
    return new SampleCard("Save project", "Give the circuit a name to keep it in your projects.");
  });
  expectShot(window.get(), "gallery_modal");
  // Closing without a value completes the task with nullopt, which the next line expects.
  window->overlays()->modals().front()->pop();
  EXPECT_EQ(testing::runSync(std::move(task)), std::nullopt);

  // Half-way through the entrance: the card's snapshot at half opacity, slightly enlarged.
  anim::setDurationFactor(1);
  auto entering = showKModal<bool>(window->zoomRoot(), [](ModalContext<bool>) {
    return new SampleCard("Save project", "Give the circuit a name to keep it in your projects.");
  });
  ModalRoute* route = window->overlays()->modals().back();
  // At factor 1 there is a running transition to hold. Pausing it and setting the time by hand
  // makes the shot show the 90 ms state however slowly the test runs.
  route->transition()->pause();
  route->transition()->setCurrentTime(90);
  expectShot(window.get(), "gallery_modal_entrance_90ms");
  // Back to 0 before the pop, so that closing the modal does not wait for an animation in real
  // time.
  anim::setDurationFactor(0);
  route->pop();
  testing::runSync(std::move(entering));
}

TEST_F(GalleryWindow, Toast) {
  auto* toast = new QWidget;
  auto* row = new QHBoxLayout(toast);
  // The icon is given by its outline code point, which icons::text() turns into the material glyph
  // that icons::font() can draw.
  row->addWidget(label(icons::text(0xF1EE), icons::font(16), tokens::kBrandBlue));
  row->addWidget(label("Project saved", fonts::make(tokens::kFamilyShell, 14, 500), tokens::kInk));
  row->addStretch();
  // The toast has to fill its own background, or whatever lies under it would show through between
  // the labels.
  toast->setAutoFillBackground(true);
  QPalette p = toast->palette();
  p.setColor(QPalette::Window, Qt::white);
  toast->setPalette(p);
  toast->setFixedHeight(48);
  window->overlays()->showToast(toast);
  expectShot(window.get(), "gallery_toast");
}

TEST_F(Gallery, OneSampleAtThreeFactors) {
  auto* row = new QHBoxLayout;
  for (double factor : {0.75, 1.0, 1.25}) {
    auto* container = new QWidget;
    auto* inner = new QVBoxLayout(container);
    inner->addWidget(
        label(QString("factor %1").arg(factor), fonts::make(tokens::kFamilyNumbers, 12)));
    inner->addWidget(new SampleCard("Save project", "Give the circuit a name."));
    // Takes up spare height so that the caption and the card keep their own heights at the top.
    inner->addStretch();
    // Each container gets its own factor, which is how three scales can stand side by side on one
    // page.
    UiScale::setFactor(container, factor);
    row->addWidget(container, 0, Qt::AlignTop);
  }
  std::unique_ptr<QWidget> page(whitePage(row));
  QPalette p = page->palette();
  // Replaces the white set by whitePage; on white, the white cards would stand out by their thin
  // border alone.
  p.setColor(QPalette::Window, tokens::color(tokens::kScaffold));
  page->setPalette(p);
  expectShot(page.get(), "gallery_scale");
}

}  // namespace
}  // namespace korvane
