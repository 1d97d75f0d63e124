// The program's style over the platform's: scroll bars drawn as a thin track with a darker
// rounded thumb and no arrow buttons, sized by the UI scale of the bar's widget; everything
// else as the platform draws it.
#pragma once

#include <QProxyStyle>

namespace korvane {

class ShellStyle : public QProxyStyle {
 public:
  static constexpr double kExtent = 10;  // logical pixels across the bar
  static constexpr double kThumbInset =
      2;                                   // logical pixels between the thumb and the track's edges
  static constexpr double kMinThumb = 32;  // logical pixels along the bar

  ShellStyle();

  // Makes it the application's style, once.
  static void install();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace korvane
