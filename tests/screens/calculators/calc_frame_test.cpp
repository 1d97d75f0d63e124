// The calculator page frame: the back action through the router, the breadcrumb, the column and
// card, the header from the registry entry, the edge swipe only on a phone, and the coming-soon
// page with its screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <memory>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/coming_soon_calc_screen.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/shared/tile_grid.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/paint_spy.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/shell_utils.h"
#include "ui/navigation/router.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/edge_swipe_back.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

QString hex(const QColor& c) { return c.name().toUpper(); }

// Shows calculator `id` in `window` at `size`; the page's frame.
CalcScaffold* showCalc(AppWindow& window, const char* id, QSize size) {
  QWidget* page = buildCalcScreen(id).release();
  window.setPage(page);
  window.resize(size);
  window.show();
  flushEvents();
  return findByKey<CalcScaffold>(page, "calc_scaffold");
}

QWidget* indexPage(Router&, const RouteState&) {
  auto* page = new QWidget;
  page->setObjectName("index");
  return page;
}

QWidget* calculatorPage(Router&, const RouteState& state) {
  return buildCalcScreen(state.params.value("id").toStdString()).release();
}

// A router of the index and the calculator pages, started at `location`.
class CalcFrame : public testing::WidgetTest {
 protected:
  void TearDown() override {
    router.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    WidgetTest::TearDown();
  }
  Router& start(const QString& location) {
    RouterConfig config;
    config.routes.push_back(RouteDef{.path = "/calculators", .build = indexPage});
    config.routes.push_back(RouteDef{.path = "/calculators/:id", .build = calculatorPage});
    config.initialLocation = location;
    config.timers = &timers;
    router = std::make_unique<Router>(std::move(config));
    router->view()->resize(1000, 700);
    router->view()->show();
    flushEvents();
    return *router;
  }
  CalcScaffold* scaffold() const {
    return findByKey<CalcScaffold>(router->currentPage(), "calc_scaffold");
  }

  testing::FakeTimerSource timers;
  std::unique_ptr<Router> router;
};

TEST_F(CalcFrame, BackWithNothingToPopGoesToTheIndex) {
  start("/calculators/relay_setting");
  ASSERT_EQ(router->rootLocations(), QStringList{"/calculators/relay_setting"});
  ASSERT_NE(scaffold(), nullptr);
  testing::tap(scaffold()->crumb());
  flushEvents();
  EXPECT_EQ(router->location(), "/calculators");
  EXPECT_EQ(router->rootLocations(), QStringList{"/calculators"});
}

TEST_F(CalcFrame, BackFromAPagePushedFromTheIndexPopsToIt) {
  start("/calculators");
  QPointer<QWidget> index = router->currentPage();
  router->push("/calculators/ups_sizing");
  flushEvents();
  ASSERT_NE(scaffold(), nullptr);
  scaffold()->back();
  flushEvents();
  EXPECT_EQ(router->rootLocations(), QStringList{"/calculators"});
  EXPECT_EQ(router->currentPage(), index.data());  // the same index page, popped back to
}

TEST_F(CalcFrame, CrumbHoversAndTakesTapsOnItsMargins) {
  start("/calculators/relay_setting");
  CalcCrumb* crumb = scaffold()->crumb();
  EXPECT_EQ(crumb->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(hex(crumb->color()), "#596475");
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(crumb, &enter);
  EXPECT_TRUE(crumb->hovered());
  EXPECT_EQ(hex(crumb->color()), "#071123");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(crumb, &leave);
  EXPECT_EQ(hex(crumb->color()), "#596475");
  // Only as wide as its content; its top-left corner is margin, and still leads back.
  EXPECT_LT(crumb->width(), 200);
  testing::tapAt(crumb->window(), crumb->mapTo(crumb->window(), QPoint(0, 0)));
  flushEvents();
  EXPECT_EQ(router->location(), "/calculators");
}

TEST_F(CalcFrame, ColumnIsCentredAndAtMost960WideMarginsIncluded) {
  for (int width : {1400, 700}) {
    AppWindow window;
    CalcScaffold* frame = showCalc(window, "ohms_law", {width, 800});
    QWidget* card = frame->card();
    const int viewport = frame->scrollArea()->viewport()->width();
    const int column = std::min(960, viewport);
    EXPECT_EQ(card->width(), column - 2 * 24) << width;
    EXPECT_EQ(card->x(), (viewport - card->width()) / 2) << width;
    EXPECT_EQ(frame->crumb()->x(), card->x());
    EXPECT_EQ(card->y(), frame->crumb()->geometry().bottom() + 1 + 12);
    // Header, 20, body inside the card's padding.
    EXPECT_EQ(frame->header()->geometry().topLeft(), QPoint(28, 28));
    EXPECT_EQ(frame->body()->y(), frame->header()->geometry().bottom() + 1 + 20);
    // The card's corner is white inside, the page around it the calculators' grey.
    const QImage shot = window.grab().toImage();
    const QPoint inCard = card->mapTo(&window, QPoint(card->width() / 2, 4));
    EXPECT_EQ(hex(shot.pixelColor(inCard)), "#FFFFFF");
  }
}

// On a page short enough not to scroll, only the card changes size: the column must repaint the
// whole of the shadow the taller card cast, or its lower part stays on screen.
TEST_F(CalcFrame, ACardThatShrinksRepaintsTheShadowItLeft) {
  AppWindow window;
  CalcScaffold* frame = showCalc(window, "ohms_law", {1280, 1000});
  QWidget* column = frame->scrollArea()->widget();
  QWidget* card = frame->card();
  ASSERT_EQ(column->height(), frame->scrollArea()->viewport()->height()) << "the page fits";
  const QRect before = card->geometry();
  auto* edit = findByKey<QWidget>(frame, "dc_V")->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);

  QApplication::setActiveWindow(&window);
  edit->setFocus();
  edit->selectAll();
  flushEvents();

  testing::PaintSpy spy(column);
  QTest::keyClicks(edit, "abc");
  edit->clearFocus();  // the page keeps its height only while the user is in its fields
  flushEvents();
  ASSERT_LT(card->height(), before.height()) << "the message took the result block's place";
  const QRegion unpainted = QRegion(before.marginsAdded(tileShadowBleed(column))) - spy.painted;
  EXPECT_TRUE(unpainted.isEmpty())
      << "rows " << unpainted.boundingRect().top() << ".." << unpainted.boundingRect().bottom();
}

TEST_F(CalcFrame, HeaderShowsTheEntrysTitleSubtitleAndIcon) {
  const auto page = buildCalcScreen("short_circuit");
  auto* frame = findByKey<CalcScaffold>(page.get(), "calc_scaffold");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(&frame->meta(), calcMetaFor("short_circuit"));
  EXPECT_EQ(frame->header()->title()->text(), "Short Circuit Current");
  EXPECT_EQ(frame->header()->subtitle()->text(), "Fault current Isc");
  EXPECT_EQ(frame->header()->title()->font().family(), "Inter");
  EXPECT_EQ(frame->header()->title()->font().pixelSize(), 28);
  EXPECT_EQ(frame->header()->title()->textFormat(), Qt::PlainText);
  EXPECT_EQ(findByKey<QLabel>(page.get(), "calc_header_icon")->text(),
            calcGlyph(*calcMetaFor("short_circuit")));
  EXPECT_EQ(frame->header()->tile()->size(), QSize(56, 56));
}

TEST_F(CalcFrame, EdgeSwipeOnlyOnAPhone) {
  {
    AppWindow window;
    // Phone-sized, but this is the desktop build.
    EXPECT_FALSE(showCalc(window, "power", {400, 700})->edgeSwipe()->enabled());
  }
  struct PhoneSwitch {
    PhoneSwitch() { setForcePhoneLayoutForTesting(true); }
    ~PhoneSwitch() { setForcePhoneLayoutForTesting(false); }
  } phone;
  AppWindow window;
  CalcScaffold* frame = showCalc(window, "power", {400, 700});
  EXPECT_TRUE(frame->edgeSwipe()->enabled());
  EXPECT_TRUE(frame->compact());
  // The compact spacing: tighter sides and card padding.
  EXPECT_EQ(frame->card()->width(), frame->scrollArea()->viewport()->width() - 2 * 16);
  EXPECT_EQ(frame->header()->geometry().topLeft(), QPoint(18, 18));
}

TEST_F(CalcFrame, ComingSoonPageSaysSoInAPaleBox) {
  EXPECT_EQ(hex(tokens::AppColors::tileBorder()), "#DDE9F6");
  AppWindow window;
  QWidget* page = new ComingSoonCalcScreen(*calcMetaFor("lighting_design"));
  window.setPage(page);  // owns it
  auto* soon = qobject_cast<ComingSoonCalcScreen*>(page);
  ASSERT_NE(soon, nullptr);
  EXPECT_EQ(soon->message()->text(),
            QString::fromUtf8(
                "Coming soon \u2014 this calculator will be available in a future update."));
  EXPECT_EQ(soon->message()->alignment(), Qt::AlignCenter);
  EXPECT_EQ(soon->message()->font().pixelSize(), 16);
  EXPECT_EQ(soon->scaffold()->header()->title()->text(), "Lighting Design");
  EXPECT_EQ(soon->scaffold()->header()->subtitle()->text(), "Lux, lumens and fixtures");

  window.resize(1000, 600);
  window.show();
  flushEvents();
  QWidget* box = soon->scaffold()->body();
  EXPECT_EQ(box->width(), soon->scaffold()->card()->width() - 2 * 28);  // as wide as the card
  const QImage shot = box->grab().toImage();
  EXPECT_EQ(hex(shot.pixelColor(box->width() / 2, 0)), "#DDE9F6");
  EXPECT_EQ(hex(shot.pixelColor(box->width() / 2, 3)), "#F3F6FF");
}

TEST_F(CalcFrame, ComingSoonScreenshots) {
  for (int width : {1000, 520}) {
    AppWindow window;
    window.setPage(new ComingSoonCalcScreen(*calcMetaFor("lighting_design")));
    window.resize(width, 520);
    window.show();
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, QString("calc_coming_soon_%1").arg(width)).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
