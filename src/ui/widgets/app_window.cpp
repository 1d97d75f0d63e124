#include "ui/widgets/app_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/zoom_scale_wrapper.h"

namespace korvane {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Korvane");
  zoomRoot_ = new ZoomScaleWrapper(this);
  zoomRoot_->setBackground(tokens::color(tokens::kScaffold));
  overlays_ = new OverlayHost(zoomRoot_);
}

void AppWindow::setZoom(double zoom) { zoomRoot_->setScale(zoom); }

void AppWindow::setPage(QWidget* page) { zoomRoot_->setChild(page); }

QWidget* AppWindow::page() const { return zoomRoot_->child(); }

void AppWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  zoomRoot_->setGeometry(rect());
}

QWidget* makePlaceholderPage() {
  auto* page = new QWidget;
  page->setObjectName("placeholder_page");
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  auto* title = new QLabel("Korvane", page);
  title->setObjectName("placeholder_title");
  auto* line = new QLabel(
      "Circuit simulator and electrical calculators. The screens are on their way.", page);
  line->setTextFormat(Qt::PlainText);
  for (auto* label : {title, line}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  layout->addStretch();
  UiScale::bind(title, {.textStyle = tokens::kDisplayMedium});
  UiScale::bind(line, {.textStyle = tokens::kBodyLarge});
  title->setStyleSheet(QString("color: #%1").arg(tokens::kInk & 0xFFFFFF, 6, 16, QChar('0')));
  line->setStyleSheet(
      QString("color: #%1").arg(tokens::kInkSecondary & 0xFFFFFF, 6, 16, QChar('0')));
  UiScale::bind(page, {.layoutMargins = QMarginsF(24, 24, 24, 24), .layoutSpacing = 12});
  return page;
}

}  // namespace korvane
