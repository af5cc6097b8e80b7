#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Layout.h"

namespace engine {

// Where the game's files are: the source assets folder (layouts, text
// resources) and the generated assets folder BUILD/assets (sprites, sounds,
// music). Both roots are settable; the game's main() sets them from its
// build, tests point them at their fixtures.
class Resources {
 public:
  static void SetAssetsRoot(std::filesystem::path dir);
  static void SetGeneratedRoot(std::filesystem::path dir);
  static const std::filesystem::path& AssetsRoot();
  static const std::filesystem::path& GeneratedRoot();

  // GENERATED/sprites/NAME.png; NAME may contain "/".
  static std::filesystem::path SpritePath(const std::string& name);
  // GENERATED/sounds/NAME.wav and GENERATED/music/NAME.wav.
  static std::filesystem::path SoundPath(const std::string& name);
  static std::filesystem::path MusicPath(const std::string& name);
  // ASSETS/layouts/scenes/NAME.json or ASSETS/layouts/templates/NAME.json.
  static std::filesystem::path LayoutPath(LayoutKind kind, const std::string& name);
  // ASSETS/text/NAME.txt.
  static std::filesystem::path TextPath(const std::string& name);
  // The text resource's contents; empty when missing or unreadable.
  static std::string TextResource(const std::string& name);

  // Width and height of the sprite's PNG (read from its header, cached);
  // nothing when missing or not a PNG.
  static std::optional<Vec2> SpriteSize(const std::string& name);
  static std::optional<Vec2> PngSize(const std::filesystem::path& file);

  // Names must not climb out of their folder: a name with "..", a leading
  // "/" or a backslash resolves to a path that does not exist.
  static bool IsSafeName(const std::string& name);

  static void Reset();
};

}  // namespace engine
