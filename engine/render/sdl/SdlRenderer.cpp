/*
 * Draws a node tree through SDL's 2D renderer, either into a surface in memory or into a resizable
 * window. Both renderers leave the drawing to a Painter, and a displayed frame keeps one order:
 * PrepareSprites, DrawFrame, SDL_RenderPresent, EndFrame. The viewport set beforehand maps canvas
 * units to pixels: fixed at one to one off screen, worked out again for each frame in the window.
 * Text is measured by the shared TextEngine, and the window's pixel size is published through
 * Screen. Screenshots come out at canvas size from either renderer.
 */
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/TextEngine.h"

namespace engine {

// Returns at once if video is already running, so headless has no effect then and the current
// driver stays. The hint has to come before SDL_InitSubSystem, which picks the driver.
bool EnsureSdlVideo(bool headless) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("video: cannot start SDL: ") + SDL_GetError());
    return false;
  }
  return true;
}

// --- OffscreenRenderer ---

OffscreenRenderer::OffscreenRenderer(bool drawEveryFrame) : mDrawEveryFrame(drawEveryFrame) {
  // The software renderer needs no video device; the hint keeps any later
  // video start away from a display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // ARGB8888 packs alpha into the top byte of each 32-bit value; the shifts in Pixel and the
  // source format in Screenshot depend on this choice.
  mSurface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight), 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!mSurface) throw std::runtime_error(std::string("cannot make the picture surface: ") + SDL_GetError());
  mRenderer = SDL_CreateSoftwareRenderer(mSurface);
  if (!mRenderer) {
    // A constructor that throws never reaches its destructor, so the surface is freed here by
    // hand.
    SDL_FreeSurface(mSurface);
    throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
  }
  mPainter = std::make_unique<Painter>(mRenderer);
  mPainter->SetViewport(1.0f, 0.0f, 0.0f);
  TextEngine::Instance().Available();
}

OffscreenRenderer::~OffscreenRenderer() {
  // Teardown runs in reverse order of creation: the painter uses the renderer, and the renderer
  // draws into the surface.
  mPainter.reset();
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mSurface) SDL_FreeSurface(mSurface);
}

void OffscreenRenderer::Render(Node& root) {
  // The canvas fills the whole picture: there are no bars to clear.
  mPainter->PrepareSprites(root);
  mPainter->DrawFrame(root, std::nullopt);
  // SDL may queue drawing commands; presenting flushes them, so the surface holds the finished
  // picture before Screenshot or Pixel reads it.
  SDL_RenderPresent(mRenderer);
  mPainter->EndFrame();
}

void OffscreenRenderer::Draw(Node& root) {
  // Without mDrawEveryFrame this does nothing and the surface keeps its last picture; Screenshot
  // still gets a current one because it calls Render itself.
  if (mDrawEveryFrame) Render(root);
}

bool OffscreenRenderer::Screenshot(Node& root, const std::filesystem::path& file, std::string& error) {
  Render(root);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(mSurface->w) * mSurface->h * 4);
  SDL_LockSurface(mSurface);
  // The surface's rows may be padded to its pitch, while the output rows are packed at w * 4
  // bytes. RGBA32 means the bytes R, G, B, A in memory order on any machine.
  SDL_ConvertPixels(mSurface->w, mSurface->h, SDL_PIXELFORMAT_ARGB8888, mSurface->pixels, mSurface->pitch,
                    SDL_PIXELFORMAT_RGBA32, rgba.data(), mSurface->w * 4);
  SDL_UnlockSurface(mSurface);
  return WritePng(file.string(), mSurface->w, mSurface->h, rgba.data(), mSurface->w * 4, error);
}

TextMetrics OffscreenRenderer::MeasureText(const Text& text, float wrapWidth) {
  return TextEngine::Instance().Measure(text, wrapWidth);
}

int OffscreenRenderer::width() const { return mSurface->w; }
int OffscreenRenderer::height() const { return mSurface->h; }

Color OffscreenRenderer::Pixel(int x, int y) const {
  // Coordinates outside the picture give a clear colour instead of reading past the surface.
  if (x < 0 || y < 0 || x >= mSurface->w || y >= mSurface->h) return Color::Clear();
  std::uint32_t v = 0;
  // Shows the picture left by the last Render. For example, v = 0xFF204060 gives red 0x20, green
  // 0x40, blue 0x60 and alpha 0xFF.
  std::memcpy(&v, static_cast<const std::uint8_t*>(mSurface->pixels) + y * mSurface->pitch + x * 4, 4);
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v),
          static_cast<std::uint8_t>(v >> 24)};
}

// --- WindowRenderer ---

namespace {

// Whether an accelerated renderer's GL is a software rasteriser (Mesa's
// llvmpipe or softpipe, say). A renderer the player chose through
// SDL_RENDER_DRIVER is kept whatever it is.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return false;
  SDL_RendererInfo info;
  // Comparing six characters also accepts SDL's "opengles" and "opengles2" renderers. Other
  // backends have no GL to ask.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up at run time, so the program need not link to GL. The answer is only meaningful while
  // the renderer's context is current, as it is just after creation.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  const std::string text(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (text.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

WindowRenderer::WindowRenderer(const std::string& title) {
  if (!EnsureSdlVideo(false)) throw std::runtime_error(std::string("cannot start the video: ") + SDL_GetError());
  // A portrait window of the canvas's shape, as tall as the screen allows.
  int w = 750 / 2, h = 1334 / 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    // A usable height of 1080 gives 993. The floor of 400 applies on very low screens.
    h = std::max(400, static_cast<int>(usable.h * 0.92));
    w = static_cast<int>(static_cast<float>(h) * kCanvasWidth / kCanvasHeight);
    // On a narrow screen the width decides and the height is recomputed from it to keep the shape,
    // so it can end up below 400.
    if (w > usable.w) {
      w = usable.w;
      h = static_cast<int>(static_cast<float>(w) * kCanvasHeight / kCanvasWidth);
    }
  }
  // The 2D renderer draws with no depth test: a depth buffer (SDL asks for
  // 16 bits by default) would only take video memory, a whole canvas-sized
  // buffer in the browser.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!mWindow) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(mWindow, 200, 300);
  // Screenshot needs TARGETTEXTURE. If no such renderer can be made, mRenderer stays null and the
  // software fallback below takes over.
  mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                  SDL_RENDERER_TARGETTEXTURE);
  if (mRenderer && RasterisesOnTheCpu(mRenderer)) {
    // GL emulated on the processor (a virtual display, a machine without a
    // graphics driver) costs several times what SDL's own software renderer,
    // which the drawing code is tuned for, costs for the same frame.
    Log::Info("window: GL is drawn by the processor; using the software renderer");
    // A window can have only one renderer at a time, so this one must go before the next is
    // created.
    SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    // The window's own surface must not be a GL texture either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!mRenderer) {
    SDL_DestroyWindow(mWindow);
    throw std::runtime_error(std::string("cannot make the renderer: ") + SDL_GetError());
  }
  mPainter = std::make_unique<Painter>(mRenderer);
  TextEngine::Instance().Available();
  // The returned letterbox is dropped; the call is made so that Screen knows the size before the
  // first Draw.
  Fit();
}

WindowRenderer::~WindowRenderer() {
  mPainter.reset();
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mWindow) SDL_DestroyWindow(mWindow);
}

// Output size is in pixels and window size in window units; on a high-density display 750 pixels
// may span 375 units, so Letterbox gets both. Screen is updated as a side effect.
Letterbox WindowRenderer::Fit() const {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(mRenderer, &pw, &ph);
  SDL_GetWindowSize(mWindow, &ww, &wh);
  Screen::SetSize({static_cast<float>(pw), static_cast<float>(ph)});
  return Letterbox::Fit(pw, ph, ww, wh);
}

void WindowRenderer::Draw(Node& root) {
  // Measuring anew for each frame lets a resized window take effect on the next Draw.
  Letterbox l = Fit();
  mPainter->SetViewport(l.scale, l.offsetX, l.offsetY);
  mPainter->PrepareSprites(root);
  mPainter->DrawFrame(root, kLetterboxColor);
  SDL_RenderPresent(mRenderer);
  mPainter->EndFrame();
}

// Draws into a canvas-sized texture, so the picture doesn't depend on the window's size. The
// one-to-one viewport set here lasts until the next Draw replaces it.
bool WindowRenderer::Screenshot(Node& root, const std::filesystem::path& file, std::string& error) {
  const int w = static_cast<int>(kCanvasWidth), h = static_cast<int>(kCanvasHeight);
  SDL_Texture* target = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target || SDL_SetRenderTarget(mRenderer, target) != 0) {
    if (target) SDL_DestroyTexture(target);
    error = std::string("cannot draw off screen: ") + SDL_GetError();
    return false;
  }
  mPainter->SetViewport(1.0f, 0.0f, 0.0f);
  mPainter->PrepareSprites(root);
  mPainter->DrawFrame(root, kLetterboxColor);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  // Reads from the current target, so it must come before the target is reset. The result is
  // checked only after the cleanup, so a failed read also restores the window as target and frees
  // the texture.
  int read = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
  SDL_SetRenderTarget(mRenderer, nullptr);
  SDL_DestroyTexture(target);
  if (read != 0) {
    error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  return WritePng(file.string(), w, h, pixels.data(), w * 4, error);
}

bool WindowRenderer::DrewResizing() const { return mPainter->DrewResizing(); }

TextMetrics WindowRenderer::MeasureText(const Text& text, float wrapWidth) {
  return TextEngine::Instance().Measure(text, wrapWidth);
}

}  // namespace engine
