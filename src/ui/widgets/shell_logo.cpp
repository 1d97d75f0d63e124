/*
 * Reads packaged text and SVGs from the Qt resources and draws the wordmark from one of them. Both
 * read functions go through readPackagedText, which registers the resources before its first open.
 * The widget starts without a renderer; a Show event calls load, which on success refits the fixed
 * size to the picture and repaints.
 */
#include "ui/widgets/shell_logo.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "core/log.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"

// Outside the namespace, as Q_INIT_RESOURCE requires.
static void initShellAssets() { Q_INIT_RESOURCE(shell_assets); }

namespace korvane {

QString readPackagedText(const QString& resourcePath) {
  static const bool initialised = (initShellAssets(), true);
  Q_UNUSED(initialised);
  QFile file(resourcePath);
  if (!file.open(QIODevice::ReadOnly)) {
    logLine("assets", "cannot read " + resourcePath + ": " + file.errorString());
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

QString readPackagedSvg(const QString& resourcePath) {
  const QString text = readPackagedText(resourcePath);
  return text.isEmpty() ? text : preprocessSvg(text);
}

ShellLogo::ShellLogo(double height, QWidget* parent) : QWidget(parent), height_(height) {
  setObjectName("shell_logo");
  applyScale();
}

// Defined here, where QSvgRenderer is a complete type, as the unique_ptr needs to delete it.
ShellLogo::~ShellLogo() = default;

// A failure leaves renderer_ null, so the next Show event tries again. Only a valid renderer is
// stored, which lets sizeHint and paintEvent test the pointer alone.
void ShellLogo::load() {
  const QString svg = readPackagedSvg(kWordmarkAsset);
  if (svg.isEmpty()) return;
  auto renderer = std::make_unique<QSvgRenderer>(svg.toUtf8());
  if (!renderer->isValid()) {
    logLine("assets", QStringLiteral("the wordmark is not a valid SVG"));
    return;
  }
  renderer_ = std::move(renderer);
  applyScale();
  update();
}

QSize ShellLogo::sizeHint() const {
  const double h = UiScale::pxF(this, height_);
  if (!renderer_) return {0, int(std::lround(h))};
  const QSizeF view = renderer_->viewBoxF().size();
  // A view box of 200 by 50 at a height of 24 gives a width of 96; one without height gives 0
  // instead of a division by zero.
  const double w = view.height() > 0 ? h * view.width() / view.height() : 0;
  return {int(std::lround(w)), int(std::lround(h))};
}

void ShellLogo::applyScale() {
  setFixedSize(sizeHint());
  updateGeometry();
}

bool ShellLogo::event(QEvent* event) {
  if (event->type() == QEvent::Show && !renderer_) load();
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange) {
    applyScale();
  }
  return QWidget::event(event);
}

void ShellLogo::paintEvent(QPaintEvent*) {
  if (!renderer_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  renderer_->render(&p, QRectF(rect()));
}

}  // namespace korvane
