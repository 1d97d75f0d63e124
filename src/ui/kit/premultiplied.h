// Arithmetic on premultiplied 32-bit pixels (alpha in the top byte), for code that blends a
// picture a pixel at a time.
#pragma once

#include <cstdint>

namespace korvane {

// Each channel of a premultiplied pixel times a/255, rounded.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

// `src` laid over `dst`.
inline std::uint32_t sourceOver(std::uint32_t src, std::uint32_t dst) {
  return src + byteMul(dst, 255 - (src >> 24));
}

}  // namespace korvane
