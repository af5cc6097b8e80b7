// vex_sprite_cache PNG...: writes the decoded form of each sprite PNG beside
// it (NAME.bgra), which the game maps instead of decoding the PNG at start.
#include <stb_image.h>

#include <iostream>
#include <memory>
#include <string>

#include "engine/render/sdl/SpriteCache.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: vex_sprite_cache PNG...\n";
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0, n = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load(argv[i], &w, &h, &n, 4), stbi_image_free);
    if (!rgba) {
      std::cerr << "vex_sprite_cache: cannot read " << argv[i] << ": " << stbi_failure_reason() << "\n";
      return 1;
    }
    std::string error;
    if (!engine::sprite_cache::Write(argv[i], rgba.get(), w, h, error)) {
      std::cerr << "vex_sprite_cache: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
