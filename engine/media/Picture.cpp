/*
 * Builds a picture filled with one colour; a negative width or height becomes 0 and leaves no
 * pixels.
 */
#include "engine/media/Picture.h"

namespace engine {

Picture::Picture(int w, int h, Rgba fill) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h) {
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
    pixels[i + 3] = fill.a;
  }
}

}  // namespace engine
