// The header of the phone properties sheet: a grab handle, the title and a close cross; vertical
// drags on it move the sheet.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class PropsSheetHeader : public QWidget {
 public:
  static constexpr double kHandleBand = 20;
  static constexpr QSizeF kHandle{36, 4};
  static constexpr double kRowHeight = 36;
  static constexpr double kCloseTarget = 26;
  static constexpr double kSidePad = 16;

  struct Callbacks {
    std::function<void()> onClose;
    // The vertical movement of this step, logical pixels, downwards positive.
    std::function<void(double dy)> onDragUpdate;
    // The release velocity, logical pixels per second, downwards positive.
    std::function<void(double velocity)> onDragEnd;
  };

  explicit PropsSheetHeader(Callbacks callbacks, QString title = QStringLiteral("Properties"),
                            QWidget* parent = nullptr);

  const QString& title() const { return title_; }

  QWidget* closeTarget() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Callbacks callbacks_;
  QString title_;
  QWidget* close_;
  bool dragging_ = false;
  double lastY_ = 0;     // device pixels
  double velocity_ = 0;  // logical pixels per second, from the last step
  qint64 lastMs_ = 0;
};

}  // namespace korvane
