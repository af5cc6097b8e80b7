#pragma once

#include "engine/core/Texture.h"

namespace engine {

// A made-up photo for trying the picture effects: a pastel sky gradient with
// soft coloured discs and a thin grid, smooth enough that neighbouring pixels
// differ little (so drawn pixels can be compared with the source).
TextureHandle MakeTestPicture(int width = 500, int height = 256);

}  // namespace engine
