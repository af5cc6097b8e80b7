// One frame of a quiz-like screen drawn by SDL's software renderer at
// 750 x 1334: the sky, the header strip, the timer bars, the question card
// with three lines of text, the 500 x 256 picture behind one effect (its
// parameters moving every frame as during a question) and four choices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/Gallery.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TestPicture.h"

namespace {

using engine::Color;
using engine::Node;

Node& Child(Node& parent, const std::string& name, float x, float y, float w, float h) {
  Node& n = parent.CreateChild(name);
  n.SetPosition({x, y});
  n.SetSize({w, h});
  return n;
}

engine::PanelStyle& Card(Node& n, float radius) {
  auto& p = n.AddPanel();
  p.cornerRadius = radius;
  p.shadowColor = Color{0x78, 0x3C, 0x8C, 0x2E};
  p.shadowOffset = {0, 6};
  p.shadowBlur = 16;
  return p;
}

std::unique_ptr<Node> QuizScene(const char* material, engine::Image*& picture) {
  auto root = std::make_unique<Node>("Canvas");
  root->SetSize({750, 1334});
  auto& sky = root->AddImage();
  sky.sprite = "bg/quiz";
  if (!engine::Resources::SpriteSize("bg/quiz")) {
    root->RemoveImage();
    auto& p = root->AddPanel();
    p.gradientTop = Color{0xFF, 0xE3, 0xF0, 0xFF};
    p.gradientBottom = Color{0xE6, 0xE0, 0xFF, 0xFF};
  }
  Node& bar = Child(*root, "Bar", 0, 600, 750, 120);
  bar.AddPanel().fill = Color{0xFF, 0xFF, 0xFF, 0xD0};
  Node& step = Child(bar, "Step", -250, 0, 200, 60);
  step.AddText().value = "3 / 10";
  step.text()->bold = true;
  for (int i = 0; i < 2; ++i) {
    Node& timer = Child(*root, "Timer" + std::to_string(i), 0, 520 - i * 30.0f, 700, 18);
    timer.AddPanel().cornerRadius = 9;
    timer.AddFillBar().fillColor = Color{0x7C, 0xC8, 0xFF, 0xFF};
    timer.fillBar()->SetAmount(0.63f);
  }
  Node& card = Child(*root, "Card", 0, 360, 700, 200);
  Card(card, 28);
  Node& q = Child(card, "Question", 0, 0, 640, 170);
  q.AddText().value = "朝凪ひよりが初めてセンターを務めたシングルのタイトルとして正しいものはどれでしょうか?";
  q.text()->fontSize = 34;
  q.text()->lineSpacing = 1.4f;
  Node& frame = Child(*root, "Frame", 0, 90, 516, 272);
  Card(frame, 12);
  Node& pic = Child(frame, "Picture", 0, 0, 500, 256);
  picture = &pic.AddImage();
  picture->texture = engine::MakeTestPicture(500, 256);
  picture->material = material;
  picture->SetFloat("_Width", 0.0333333f);
  picture->SetFloat("_Radius", 0.125f);
  const char* labels[] = {"はじまりのメロディ", "虹色ステップ", "ひだまりエール", "ミライ行きチケット"};
  for (int i = 0; i < 4; ++i) {
    Node& choice = Child(*root, "Choice" + std::to_string(i), 0, -130 - i * 104.0f, 600, 88);
    auto& p = Card(choice, 44);
    p.gradientTop = Color{0xFF, 0x8F, 0xBA, 0xFF};
    p.gradientBottom = Color{0xFF, 0x6F, 0xA5, 0xFF};
    p.borderColor = Color::White();
    p.borderWidth = 2;
    choice.AddToggle();
    Node& label = Child(choice, "Label", 0, 0, 560, 80);
    label.AddText().value = labels[i];
    label.text()->bold = true;
    label.text()->fontSize = 34;
    label.text()->color = Color::White();
  }
  return root;
}

const char* kMaterials[] = {"", "Mosaic", "TwoPhoto", "BarVMask", "BarHMask", "CircleMask", "TwoBarVMask", "TwoBarHMask"};

void BM_QuizFrame(benchmark::State& state) {
  engine::Resources::SetAssetsRoot(VEX_SOURCE_DIR "/assets");
  engine::Resources::SetGeneratedRoot(VEX_BINARY_DIR "/assets");
  const char* material = kMaterials[state.range(0)];
  state.SetLabel(material[0] ? material : "None");
  engine::OffscreenRenderer renderer;
  engine::Image* picture = nullptr;
  auto scene = QuizScene(material, picture);
  renderer.Render(*scene);  // warm the caches: textures, text lines
  // A 10-second question at 60 frames a second.
  int frame = 0;
  for (auto _ : state) {
    float p = static_cast<float>(frame % 600) / 600.0f;
    engine::Gallery::ApplyEffectParams(*picture, p);
    renderer.Render(*scene);
    ++frame;
  }
  state.counters["ms_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuizFrame)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Parts of the frame alone, to see where the time goes: nothing but the
// white canvas, the sky picture, the five cards (with and without their
// shadows, and flat), the text, the picture.
void BM_FramePart(benchmark::State& state) {
  engine::Resources::SetAssetsRoot(VEX_SOURCE_DIR "/assets");
  engine::Resources::SetGeneratedRoot(VEX_BINARY_DIR "/assets");
  engine::OffscreenRenderer renderer;
  engine::Image* picture = nullptr;
  auto full = QuizScene("", picture);
  auto root = std::make_unique<Node>("Canvas");
  root->SetSize({750, 1334});
  const int part = static_cast<int>(state.range(0));
  const char* names[] = {"empty", "sky", "cards", "text", "picture", "cards without shadows", "cards flat"};
  state.SetLabel(names[part]);
  auto take = [&](const std::string& path) {
    if (Node* n = full->Find(path)) root->AddChild(n->Detach());
  };
  if (part == 1) root->AddImage().sprite = "bg/quiz";
  if (part == 2 || part >= 5) {
    for (int i = 0; i < 4; ++i) full->Find("Choice" + std::to_string(i) + "/Label")->SetActive(false);
    full->Find("Card/Question")->SetActive(false);
    take("Card");
    for (int i = 0; i < 4; ++i) take("Choice" + std::to_string(i));
    for (auto& c : root->children()) {
      auto* p = c->panel();
      if (part == 5) p->shadowColor = Color::Clear();
      if (part == 6) {
        p->gradientTop.reset();
        p->gradientBottom.reset();
        p->borderWidth = 0;
      }
    }
  }
  if (part == 3) {
    for (int i = 0; i < 4; ++i) take("Choice" + std::to_string(i) + "/Label");
    take("Card/Question");
  }
  if (part == 4) take("Frame/Picture");
  renderer.Render(*root);
  for (auto _ : state) renderer.Render(*root);
}
BENCHMARK(BM_FramePart)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
