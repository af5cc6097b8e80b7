#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Texture.h"

namespace engine {

class Image;

// The makers' picture gallery (scene "Gallery"): the seven picture effects
// running on a test picture, their parameters moving as they do during a
// question, and below them every generated sprite with its name. Its node
// needs a scroll list child "List" with a "Content" node.
class Gallery : public Behaviour {
 public:
  // Seconds of one pass of the effects (a question's answer time).
  static constexpr double kCycleSeconds = 8.0;

  void OnLoad() override;
  void OnFrame(double dt) override;

  // The effect parameters at elapsed fraction p (0..1) of the answer time,
  // as the quiz picture sets them.
  static void ApplyEffectParams(Image& image, float p);
  // Names of the sprites under the generated sprites folder, sorted. Each
  // one's cell is "List/Content/Sprite_" + the name with "/" as ".".
  static std::vector<std::string> SpriteNames();
  // Moves the effects to elapsed fraction p (for screenshots).
  void SetProgress(float p);

 private:
  std::vector<Image*> mEffects;
  TextureHandle mPicture;
  double mTime = 0.0;
};

// Adds "Gallery" to the behaviour registry.
void RegisterGalleryBehaviour();

}  // namespace engine
