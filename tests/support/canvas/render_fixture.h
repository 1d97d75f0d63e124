// Small helpers of the renderer tests: a catalogue component in a state with properties set,
// the texts its body draws, and a colour laid over another at an opacity.
#pragma once

#include <QRgb>
#include <QStringList>
#include <cmath>
#include <string>
#include <string_view>

#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"

namespace korvane::testing {

// A catalogue component of `typeId` at (0, 0) in `state`, each of `props` set over its defaults.
inline CompInstance stateComponent(std::string_view typeId, std::string_view state,
                                   const Json& props = Json::object()) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  for (auto it = props.begin(); it != props.end(); ++it) c.props[it.key()] = it.value();
  return c;
}

// The texts the body drew at clock t, in order.
inline QStringList bodyTexts(const CompInstance& c, double t = 0) {
  SvgTextRecorder recorder;
  paintBody(c, t);
  return recorder.texts();
}

// `top` at `opacity` over an opaque `under`, as an opaque colour.
inline QRgb blendOver(QRgb top, double opacity, QRgb under) {
  auto mix = [&](int a, int b) {
    return static_cast<int>(std::lround(a * opacity + b * (1 - opacity)));
  };
  return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)),
              mix(qBlue(top), qBlue(under)));
}

}  // namespace korvane::testing
