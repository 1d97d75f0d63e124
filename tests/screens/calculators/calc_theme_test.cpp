// Colour texts, styled text from spans, the dashed border and the calculator tokens, with a
// screenshot of a method panel's lines and a dashed tile at two zooms.
#include "screens/calculators/calc_theme.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "calculators/calc_format.h"
#include "screens/calculators/widgets/calc_text.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

TEST(CalcTheme, HexToColor) {
  EXPECT_EQ(hexToColor("#cccccc"), QColor(0xCC, 0xCC, 0xCC));
  EXPECT_EQ(hexToColor("#7c4a1e").rgba(), 0xFF7C4A1Eu);
  EXPECT_EQ(hexToColor("E2E8F0"), hexToColor("#E2E8F0"));
  EXPECT_EQ(hexToColor("E2E8F0").alpha(), 255);
  EXPECT_FALSE(hexToColor("#12345").isValid());
  EXPECT_FALSE(hexToColor("#12345g").isValid());
}

TEST(CalcTheme, Tokens) {
  using namespace tokens;
  EXPECT_STREQ(AppType::ui(kBodyMedium).family, "Inter");
  EXPECT_EQ(AppType::ui(kBodyMedium).size, kBodyMedium.size);
  EXPECT_STREQ(AppType::num({kFamilyShell, 26, 700}).family, "JetBrains Mono");
  EXPECT_EQ(AppType::label.size, 15);
  EXPECT_EQ(AppType::label.weight, 600);
  EXPECT_EQ(AppType::kLabelColor, 0xFF071123u);
  EXPECT_EQ(AppColors::slate2().rgb(), QColor(0x59, 0x64, 0x75).rgb());
  EXPECT_NEAR(AppColors::slate2().alphaF(), 0.60, 0.003);
  EXPECT_EQ(AppColors::borderSoft().rgb(), QColor(0xDF, 0xE5, 0xED).rgb());
  EXPECT_NEAR(AppColors::borderSoft().alphaF(), 0.55, 0.003);
  EXPECT_EQ(&AppColors::slate2(), &AppColors::slate2());  // made once
}

TEST(CalcTheme, StyledTextGivesEachRoleItsStyleAndEscapesTheText) {
  const QString html = spansToStyledText(
      joinSpans({eqPlain("P = S\u00B7cos\u03C6 < 1 & "), eqBold("9.2 k\u03A9"), citeLead()}));
  EXPECT_TRUE(
      html.startsWith(QString::fromUtf8("P = S\u00B7cos<span style=\"font-family:'Inter';"
                                        "\">\u03C6</span> &lt; 1 &amp; ")))
      << html.toStdString();
  EXPECT_TRUE(
      html.contains(QString::fromUtf8("<span style=\"font-family:'JetBrains "
                                      "Mono';font-weight:700;color:#063AD7;\">9.2\u00A0k</span>")));
  EXPECT_TRUE(html.contains(QString::fromUtf8(
      "<span style=\"font-family:'Inter';font-weight:700;color:#063AD7;\">\u03A9</span>")));
  EXPECT_TRUE(html.endsWith(
      "<span style=\"font-family:'Inter';font-weight:600;color:#596475;\">Reference: </span>"));
  EXPECT_EQ(spansToStyledText(hintText("<b>")), "&lt;b&gt;");
  EXPECT_EQ(spansToStyledText(hintBold("x")),
            "<span style=\"font-family:'Inter';font-weight:700;\">x</span>");
}

// A unit written with a slash stays on one line when its paragraph wraps.
TEST(CalcTheme, StyledTextKeepsAUnitWithASlashOnOneLine) {
  QTextDocument doc;
  doc.setDefaultFont(fonts::make(tokens::kFamilyInterface, 12));
  doc.setDocumentMargin(0);
  doc.setHtml(spanParagraph(joinSpans({hintText("J actual "), hintBold("1.25 A/mm\u00B2")})));
  const QString unit = QString::fromUtf8("A/\u2060mm\u00B2");
  ASSERT_TRUE(doc.toPlainText().contains(unit));
  // Every width from a single word up to the whole line: no line ends at the slash.
  const double full = doc.idealWidth();
  for (double width = 20; width <= full + 1; width += 1) {
    doc.setTextWidth(width);
    const QTextLayout* layout = doc.firstBlock().layout();
    const QString text = doc.firstBlock().text();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
      EXPECT_FALSE(piece.endsWith('/')) << width << ": " << piece.toStdString();
    }
  }
  EXPECT_EQ(spansToStyledText(eqPlain("I / J and 1/2")), QString::fromUtf8("I / J and 1/\u20602"));
}

// A figure and its unit stay on one line when a result paragraph wraps, also where the figure
// and the unit are spans of their own; other spaces still break.
TEST(CalcTheme, StyledTextKeepsAFigureAndItsUnitOnOneLine) {
  struct Case {
    const char* name;
    SpanList spans;
  };
  const Case cases[] = {
      {"busbar note", plainText("required CSA 769 mm\u00B2 \u00B7 provided 1200 mm\u00B2")},
      {"method line", eqLine("I = P / V = 5000 / 220 = ", "22.7 A")},
      {"across spans",
       joinSpans({eqPlain("loss = "), eqBold("12.5"), eqPlain(" W/m at 30 \u00B0C")})},
      {"greek unit", joinSpans({hintText("R = 4.7 "), hintBold("k\u03A9"), hintText(", 85 %")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    doc.setDefaultFont(fonts::make(tokens::kFamilyInterface, 12));
    doc.setDocumentMargin(0);
    doc.setHtml(spanParagraph(c.spans));
    const QString text = doc.firstBlock().text();
    // Every width from the widest piece that cannot break up to the whole line (narrower, any
    // word is cut): no line ends on a figure whose unit starts the next.
    const double full = doc.idealWidth();
    doc.setTextWidth(0);
    const double narrowest = std::ceil(doc.idealWidth());
    int breaks = 0;
    for (double width = narrowest; width <= full + 1; width += 1) {
      doc.setTextWidth(width);
      const QTextLayout* layout = doc.firstBlock().layout();
      breaks = std::max(breaks, layout->lineCount() - 1);
      for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        const QChar next = text.at(layout->lineAt(i + 1).textStart());
        EXPECT_FALSE(!piece.isEmpty() && piece.back().isDigit() &&
                     (next.isLetter() || next == u'%' || next == QChar(0x00B0)))
            << width << ": " << piece.toStdString() << " | " << QString(next).toStdString();
      }
    }
    EXPECT_GT(breaks, 0) << "the text still wraps";
  }
  EXPECT_EQ(keptTogether("12 A/mm2, 1 / 2"), QString::fromUtf8("12\u00A0A/\u2060mm2, 1 / 2"));
}

TEST(DashedBorder, DashesOfFiveWithGapsOfFourAlongTheInsetOutline) {
  const QSizeF box(100, 40);
  // Inset 2: a 96 × 36 rectangle with corners of 14.
  const double expected = 2 * (96 - 28) + 2 * (36 - 28) + 2 * std::numbers::pi * 14;
  EXPECT_NEAR(DashedBorderPainter::outlineLength(box), expected, 1e-9);
  const QList<QPainterPath> dashes = DashedBorderPainter::dashes(box);
  ASSERT_EQ(dashes.size(), static_cast<qsizetype>(std::ceil(expected / 9)));
  // The first dash starts on the top edge right of the corner and runs 5 along it.
  EXPECT_EQ(dashes.front().elementAt(0), QPointF(16, 2));
  EXPECT_NEAR(dashes.front().length(), 5, 1e-9);
  for (qsizetype i = 0; i + 1 < dashes.size(); ++i) {
    EXPECT_NEAR(dashes[i].length(), 5, 0.01) << i;  // arcs are traced in short chords
    const QRectF bounds = dashes[i].boundingRect();
    EXPECT_GE(bounds.left(), 2 - 1e-9);
    EXPECT_GE(bounds.top(), 2 - 1e-9);
    EXPECT_LE(bounds.right(), 98 + 1e-9);
    EXPECT_LE(bounds.bottom(), 38 + 1e-9);
  }
  // The last dash stops where the contour ends.
  const double lastStart = (dashes.size() - 1) * 9.0;
  EXPECT_NEAR(dashes.back().length(), std::min(5.0, expected - lastStart), 0.01);
  // The second dash starts 9 along the top edge: a gap of 4.
  EXPECT_EQ(dashes[1].elementAt(0), QPointF(25, 2));
}

TEST(DashedBorder, ACornerTakesAtMostHalfOfAShortBox) {
  // 20 high, inset to 16: the corners shrink to 8 and the contour stays closed.
  const QSizeF box(60, 20);
  EXPECT_NEAR(DashedBorderPainter::outlineLength(box),
              2 * (56 - 16) + 2 * (16 - 16) + 2 * std::numbers::pi * 8, 1e-9);
  EXPECT_TRUE(DashedBorderPainter::dashes(QSizeF(3, 3)).size() <= 1);
}

TEST(DashedBorder, RepaintsOnAColourChangeOnly) {
  const DashedBorderPainter blue(tokens::withOpacity(tokens::kBrandBlue, 0.25));
  EXPECT_FALSE(
      DashedBorderPainter(tokens::withOpacity(tokens::kBrandBlue, 0.25)).shouldRepaint(blue));
  EXPECT_TRUE(DashedBorderPainter(tokens::color(tokens::kBrandBlue)).shouldRepaint(blue));
}

// A computed tile's dashed border and a few method lines, as the calculator pages will draw them.
class PatternSample : public QWidget {
 public:
  PatternSample() {
    auto* column = new QVBoxLayout(this);
    lines_ = new QLabel(this);
    lines_->setTextFormat(Qt::RichText);
    QString html;
    for (const SpanList& line :
         {joinSpans({eqPlain("P = V \u00D7 I \u00D7 cos\u03C6 = " + numText(230) + " \u00D7 " +
                             numText(50) + " \u00D7 " + numText(0.8) + " = "),
                     eqBold(fmtN(9200) + " W")}),
          joinSpans({eqPlain("R = V / I = "), eqBold(eng(4700))}),
          joinSpans({eqPlain("\u00B5 = "), eqBold(fmt(1.234e-7) + " \u03A9\u00B7m")})}) {
      html += "<div>" + spansToStyledText(line) + "</div>";
    }
    html += "<div>" + spansToStyledText(joinSpans({citeLead(), hintText("IEC 60038")})) + "</div>";
    lines_->setText(html);
    column->addWidget(lines_);
    column->addStretch(1);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == UiScale::changedEvent() || e->type() == QEvent::Polish) {
      const double s = UiScale::of(this);
      lines_->setFont(fonts::make(tokens::kFamilyNumbers, 14, 400, s));
      layout()->setContentsMargins(UiScale::margins(this, {16, 120, 16, 16}));
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.translate(16 * s, 16 * s);
    p.scale(s, s);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::withOpacity(tokens::kSkyBlue, 0.06));
    p.drawRoundedRect(QRectF(0, 0, 220, 90), 16, 16);
    DashedBorderPainter(tokens::withOpacity(tokens::kBrandBlue, 0.25)).paint(p, {220, 90});
    DashedBorderPainter(tokens::color(tokens::kBrandBlue)).paint(p, {100, 40});
    p.translate(240, 0);
    DashedBorderPainter(tokens::color(tokens::kErrorRed)).paint(p, {60, 20});
  }

 private:
  QLabel* lines_;
};

TEST(CalcThemeShots, MethodLinesAndDashedBorders) {
  fonts::loadBundledFonts();
  for (double zoom : {1.0, 1.25}) {
    QWidget frame;
    UiScale::setFactor(&frame, zoom);
    auto* sample = new PatternSample;
    (new QVBoxLayout(&frame))->addWidget(sample);
    frame.layout()->setContentsMargins(0, 0, 0, 0);
    frame.resize(int(560 * zoom), int(260 * zoom));
    frame.show();
    testing::flushEvents();
    const QString pct = QString::number(std::lround(zoom * 100));
    EXPECT_FALSE(testing::grabToPng(&frame, "calc_pattern_" + pct).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
