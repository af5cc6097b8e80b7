/*
 * Fills a scroll list with a sample page: one test picture under different effect materials, then
 * the sprites found on disk. OnLoad builds the nodes, noting top-left positions, and places them
 * once the content's height is known. OnFrame advances a looping clock and hands its share of the
 * cycle through SetProgress to ApplyEffectParams, which sets the material values. The images are
 * remembered in mEffects as plain pointers, so they must live as long as frames arrive.
 */
#include "engine/render/sdl/Gallery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/TestPicture.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831855f;
// So small that the comparisons using it act as tests against zero that let zero itself pass.
constexpr float kEpsilon = 1.4e-45f;

struct EffectEntry {
  const char* material;
  const char* label;
};
const EffectEntry kEffects[] = {
    {"", "なし"},
    {materials::kMosaic, "Mosaic"},
    {materials::kTwoPhoto, "TwoPhoto"},
    {materials::kBarV, "BarVMask"},
    {materials::kBarH, "BarHMask"},
    {materials::kCircle, "CircleMask"},
    {materials::kTwoBarV, "TwoBarVMask"},
    {materials::kTwoBarH, "TwoBarHMask"},
};

// Rounding down keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

// Top-left placement inside a parent of size `parent` to the engine's centre
// offsets (y up).
Vec2 Place(Vec2 parent, float x, float y, Vec2 size) {
  // In a 700 by 1000 parent, a 100 by 50 box at (24, 16) lands at x = 24 + 50 - 350 = -276 and y =
  // 500 - (16 + 25) = 459.
  return {x + size.x * 0.5f - parent.x * 0.5f, parent.y * 0.5f - (y + size.y * 0.5f)};
}

Node& Label(Node& parent, const std::string& name, const std::string& value, float size, Vec2 pos, Vec2 box,
            bool bold = false) {
  Node& n = parent.CreateChild(name);
  n.SetPosition(pos);
  n.SetSize(box);
  Text& t = n.AddText();
  t.value = value;
  t.fontSize = size;
  t.bold = bold;
  return n;
}

// Node names cannot hold "/" (it separates path steps).
std::string CellName(std::string sprite) {
  std::replace(sprite.begin(), sprite.end(), '/', '.');
  return sprite;
}

}  // namespace

// Takes `p` as the share of the cycle, from 0 to 1. Materials without a branch here, such as
// kTwoPhoto, are left unchanged.
void Gallery::ApplyEffectParams(Image& image, float p) {
  const std::string& m = image.material;
  if (m == materials::kMosaic) {
    // Rises from 15 to 70, slowly at first: p = 0.25 gives 15 + 55 * 0.125 = 21.875.
    image.SetFloat("_BlockNum", 15.0f + 55.0f * std::pow(p, 1.5f));
  } else if (m == materials::kBarV || m == materials::kBarH || m == materials::kTwoBarV || m == materials::kTwoBarH) {
    // The sine's sign tells the half of the cycle, so the position runs up and then back: p = 0.3
    // gives 0.6, and p = 0.7 gives 1 - 0.4 = 0.6 again.
    float pos = std::sin(kTwoPi * p) > -kEpsilon ? Frac(2 * p) : 1 - Frac(2 * p);
    image.SetFloat("_Position", pos);
    if (m == materials::kTwoBarV || m == materials::kTwoBarH) {
      // Twice as fast and in the opposite sense: at p = 0.1 it is 1 - 0.4 = 0.6 and falling, at p
      // = 0.3 it is 0.2 and rising.
      float pos2 = std::sin(2 * kTwoPi * p) < kEpsilon ? Frac(4 * p) : 1 - Frac(4 * p);
      image.SetFloat("_Position2", pos2);
    }
  } else if (m == materials::kCircle) {
    // Two loops a cycle. Since y swings at double the rate of x, each point draws a figure of
    // eight.
    float t = 2 * p;
    image.SetFloat("_Point1X", 0.5f + 0.5f * std::cos(kTwoPi * t));
    image.SetFloat("_Point1Y", 0.5f + 0.5f * std::sin(2 * kTwoPi * t));
    // The second point trails by a tenth of a loop and swings half as high, from 0.25 to 0.75.
    float u = kTwoPi * (t - 0.1f);
    image.SetFloat("_Point2X", 0.5f + 0.5f * std::cos(u));
    image.SetFloat("_Point2Y", 0.5f + 0.25f * std::sin(2 * u));
  }
}

std::vector<std::string> Gallery::SpriteNames() {
  std::vector<std::string> names;
  auto root = Resources::GeneratedRoot() / "sprites";
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return names;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".png") continue;
    // A file "ui/button.png" below the root gives the name "ui/button", with forward slashes on
    // every platform.
    auto rel = std::filesystem::relative(it->path(), root, ec);
    rel.replace_extension();
    names.push_back(rel.generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Gallery::OnLoad() {
  Node* list = node().Find("List");
  Node* content = list ? node().Find("List/Content") : nullptr;
  if (!list || !content || !list->scrollList()) {
    Log::Error("Gallery: the layout needs a scroll list \"List\" with \"Content\"");
    return;
  }
  mPicture = MakeTestPicture(500, 256);
  const float width = list->size().x;
  const float margin = 24.0f;
  // Centre offsets depend on the content's final height, so nodes wait here until the last row is
  // known.
  std::vector<std::pair<Node*, Vec2>> placed;  // node and its top-left in content
  float y = 16.0f;

  // The effects, two a row.
  const Vec2 pic{320.0f, 164.0f};
  const float colW = (width - 2 * margin) / 2.0f;
  int i = 0;
  for (const EffectEntry& e : kEffects) {
    float x = margin + static_cast<float>(i % 2) * colW + (colW - pic.x) * 0.5f;
    float top = y + static_cast<float>(i / 2) * (pic.y + 56.0f);
    Node& card = content->CreateChild(std::string("Effect_") + (e.material[0] ? e.material : "None"));
    card.SetSize({pic.x + 12, pic.y + 12});
    PanelStyle& panel = card.AddPanel();
    panel.cornerRadius = 16;
    panel.shadowColor = Color{0x78, 0x3C, 0x8C, 0x2E};
    panel.shadowOffset = {0, 6};
    panel.shadowBlur = 16;
    // The card is 12 larger than the picture each way, so moving it by 6 leaves an even rim.
    placed.emplace_back(&card, Vec2{x - 6, top - 6});
    Node& picNode = card.CreateChild("Picture");
    picNode.SetSize(pic);
    Image& img = picNode.AddImage();
    img.texture = mPicture;
    img.material = e.material;
    if (img.material == materials::kMosaic) img.SetFloat("_BlockNum", 15.0f);
    // As shares of the sides, 0.0666667 * 256 / 500 of a width of 500 and 0.0666667 of a height of
    // 256 are both about 17 pixels, so upright and level bars look equally thick.
    if (img.material == materials::kBarV) img.SetFloat("_Width", 0.0666667f * 256.0f / 500.0f);
    if (img.material == materials::kBarH) img.SetFloat("_Width", 0.0666667f);
    if (img.material == materials::kTwoBarV) img.SetFloat("_Width", 0.0333333f * 256.0f / 500.0f);
    if (img.material == materials::kTwoBarH) img.SetFloat("_Width", 0.0333333f);
    if (img.material == materials::kCircle) img.SetFloat("_Radius", 0.125f);
    mEffects.push_back(&img);
    Node& label = Label(*content, std::string("EffectLabel_") + e.label, e.label, 24, {}, {pic.x, 34});
    placed.emplace_back(&label, Vec2{x, top + pic.y + 8});
    ++i;
  }
  // Adding one before halving counts a half-filled row: eight effects make 4 rows, so y grows by 4
  // * 220 + 8 = 888.
  y += static_cast<float>((i + 1) / 2) * (pic.y + 56.0f) + 8.0f;

  // Every sprite, four a row.
  auto names = SpriteNames();
  Node& header = Label(*content, "SpritesTitle", "スプライト (" + std::to_string(names.size()) + ")", 36, {},
                       {width - 2 * margin, 50}, true);
  placed.emplace_back(&header, Vec2{margin, y});
  y += 62.0f;
  const int cols = 4;
  const float cellW = (width - 2 * margin) / cols, cellH = 200.0f;
  for (std::size_t k = 0; k < names.size(); ++k) {
    float x = margin + static_cast<float>(k % cols) * cellW;
    float top = y + static_cast<float>(k / cols) * cellH;
    Node& cell = content->CreateChild("Sprite_" + CellName(names[k]));
    cell.SetSize({cellW - 8, cellH - 8});
    PanelStyle& panel = cell.AddPanel();
    panel.fill = Color{0xFF, 0xFF, 0xFF, 0xB0};
    panel.cornerRadius = 14;
    placed.emplace_back(&cell, Vec2{x + 4, top + 4});
    Node& picNode = cell.CreateChild("Image");
    picNode.SetSize({cellW - 28, cellH - 68});
    picNode.SetPosition({0, 20});
    Image& img = picNode.AddImage();
    img.sprite = names[k];
    img.preserveAspect = true;
    // The cell is 192 high, so the label's centre lies at -96 + 26 = -70 and its lower edge 4
    // above the cell's.
    Node& label = Label(cell, "Name", names[k], 15, {0, -(cellH - 8) * 0.5f + 26}, {cellW - 16, 44});
    label.text()->color = Color{0x8A, 0x7A, 0x9C, 0xFF};
    label.text()->lineSpacing = 0.9f;
  }
  // Rounds up to whole rows: nine sprites take (9 + 3) / 4 = 3.
  y += static_cast<float>((names.size() + cols - 1) / cols) * cellH + 24.0f;

  // At least as tall as the list, so that a short page still starts at its top.
  Vec2 size{width, std::max(y, list->size().y)};
  content->SetSize(size);
  for (auto& [n, topLeft] : placed) n->SetPosition(Place(size, topLeft.x, topLeft.y, n->size()));
  list->scrollList()->Refresh();
  // Gives the effects their first values before any frame has run.
  SetProgress(0.3f);
}

void Gallery::SetProgress(float p) {
  for (Image* img : mEffects) ApplyEffectParams(*img, p);
}

void Gallery::OnFrame(double dt) {
  // The remainder keeps the clock below one cycle, so progress stays under 1 and a long frame
  // simply wraps round.
  mTime = std::fmod(mTime + dt, kCycleSeconds);
  SetProgress(static_cast<float>(mTime / kCycleSeconds));
}

void RegisterGalleryBehaviour() { BehaviourRegistry::Register<Gallery>("Gallery"); }

}  // namespace engine
