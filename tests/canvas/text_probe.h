// Text assertions for renderer tests: a text the recorder saw, and its colour.
#pragma once

#include <gtest/gtest.h>

#include <QRgb>
#include <QString>

#include "canvas/component_render/svg_text.h"

namespace korvane::testing {

// The first call that drew `text`; a failure (and null) when none did.
inline const SvgTextCall* drawn(const SvgTextRecorder& texts, const char* text) {
  const SvgTextCall* call = texts.find(QString::fromUtf8(text));
  EXPECT_NE(call, nullptr) << text << " not among " << texts.texts().join("|").toStdString();
  return call;
}

inline void expectText(const SvgTextRecorder& texts, const char* text, QRgb color) {
  if (const SvgTextCall* call = drawn(texts, text)) {
    EXPECT_EQ(call->color.rgba(), color) << text;
  }
}

}  // namespace korvane::testing
