#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/Letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Painter;

// Colour of the bars around the letterboxed canvas.
inline constexpr Color kLetterboxColor{0x2E, 0x25, 0x40, 0xFF};

// Draws with SDL's software renderer into a 750 x 1334 RGBA picture, with no
// window and no display (video driver "dummy"). Headless runs use it for
// screenshots and text measuring; by default a frame draws nothing, so
// headless runs stay fast.
class OffscreenRenderer : public Renderer {
 public:
  // Throws std::runtime_error when SDL cannot make the software renderer.
  explicit OffscreenRenderer(bool drawEveryFrame = false);
  ~OffscreenRenderer() override;

  void Draw(Node& root) override;
  bool Screenshot(Node& root, const std::filesystem::path& file, std::string& error) override;
  TextMetrics MeasureText(const Text& text, float wrapWidth) override;

  // Draws the tree into the picture now.
  void Render(Node& root);
  // The last drawn picture: RGBA, 750 x 1334, rows top to bottom.
  int width() const;
  int height() const;
  // The colour of pixel (x, y) of the last picture (canvas units = pixels).
  Color Pixel(int x, int y) const;
  Painter& painter() { return *mPainter; }

 private:
  SDL_Surface* mSurface = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  std::unique_ptr<Painter> mPainter;
  bool mDrawEveryFrame;
};

// The window: the canvas letterboxed into a resizable, high-DPI aware
// portrait window that fits the screen, drawn by SDL's accelerated renderer
// with vsync (the software one when no accelerated renderer exists).
class WindowRenderer : public Renderer {
 public:
  // Throws std::runtime_error when the window cannot be opened.
  explicit WindowRenderer(const std::string& title);
  ~WindowRenderer() override;

  void Draw(Node& root) override;
  // Draws the canvas at 750 x 1334 into a render target and saves it.
  bool Screenshot(Node& root, const std::filesystem::path& file, std::string& error) override;
  TextMetrics MeasureText(const Text& text, float wrapWidth) override;

  // The current fit of the canvas in the window.
  Letterbox Fit() const;
  SDL_Window* window() const { return mWindow; }
  // Whether the last frame drew a picture between two sizes, which looks
  // different drawn again at rest (Painter::DrewResizing).
  bool DrewResizing() const;

 private:
  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  std::unique_ptr<Painter> mPainter;
};

// Makes sure SDL's video is up (the "dummy" driver when `headless`). False
// with the reason logged when it cannot start.
bool EnsureSdlVideo(bool headless);

}  // namespace engine
