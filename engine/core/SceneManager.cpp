#include "engine/core/SceneManager.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

std::unique_ptr<Node> MakeCanvas() {
  auto canvas = std::make_unique<Node>("Canvas");
  canvas->SetSize({kCanvasWidth, kCanvasHeight});
  return canvas;
}

// OnDestroy for every behaviour of the subtree, parents first, while the
// whole tree is still in place; then the nodes can be freed.
void DestroyBehavioursOf(Node& root);

// The world owns the whole tree; canvas and persistent are plain pointers into it and must be set
// again whenever those children are replaced.
struct Scenes {
  std::unique_ptr<Node> world;
  Node* canvas = nullptr;
  Node* persistent = nullptr;
  std::string current;
  std::string pending;
  bool hasPending = false;
  std::function<void(const std::string&)> onLoaded;

  Scenes() { Rebuild(); }
  void Rebuild() {
    if (world) DestroyBehavioursOf(*world);
    world.reset();
    world = std::make_unique<Node>("World");
    world->SetSize({kCanvasWidth, kCanvasHeight});
    canvas = &world->AddChild(MakeCanvas());
    auto p = std::make_unique<Node>("Persistent");
    p->SetSize({kCanvasWidth, kCanvasHeight});
    // This root spans the full canvas and lies over the scene, so blocking would keep the pointer
    // from what is below.
    p->SetBlocksPointer(false);
    persistent = &world->AddChild(std::move(p));
  }
};

void DestroyBehavioursOf(Node& root) {
  // The list is taken before any handler runs, because handlers may change the tree. The token
  // tells whether a listed behaviour still exists when its turn comes.
  std::vector<std::pair<Behaviour*, LifeToken>> list;
  auto collect = [&](auto& self, Node& n) -> void {
    for (auto& b : n.behaviours()) list.emplace_back(b.get(), b->Token());
    for (auto& c : n.children()) self(self, *c);
  };
  collect(collect, root);
  for (auto& [b, token] : list)
    if (!IsExpired(token)) b->DoDestroy();
}

Scenes& Get() {
  static Scenes scenes;
  return scenes;
}

void CollectSurvivors(Node& n, std::vector<Node*>& out) {
  for (auto& c : n.children()) {
    if (c->survivesLoads())
      out.push_back(c.get());
    else
      CollectSurvivors(*c, out);
  }
}

void StartAll(Node& root) {
  std::vector<std::pair<Behaviour*, LifeToken>> list;
  auto collect = [&](auto& self, Node& n) -> void {
    for (auto& b : n.behaviours()) list.emplace_back(b.get(), b->Token());
    for (auto& c : n.children()) self(self, *c);
  };
  collect(collect, root);
  // Activity is checked at each behaviour's turn, so one deactivated by an earlier OnStart is
  // skipped.
  for (auto& [b, token] : list)
    if (!IsExpired(token) && b->node().ActiveInHierarchy()) b->DoStart();
}

void DestroyBehaviours(Node& root) { DestroyBehavioursOf(root); }

}  // namespace

void SceneManager::Load(const std::string& name) {
  auto& s = Get();
  s.pending = name;
  s.hasPending = true;
}

void SceneManager::LoadNow(const std::string& name) {
  auto& s = Get();
  auto file = Resources::LayoutPath(LayoutKind::Scene, name);
  if (!std::filesystem::exists(file)) throw LayoutError(file.string(), "", "missing scene \"" + name + "\"");
  // Build first: a broken layout leaves the current scene alone.
  std::unique_ptr<Node> scene = LayoutBuilder::BuildFile(file);
  scene->SetPosition({0, 0});

  // The old scene goes: its behaviours get OnDestroy, their bound work dies.
  Node& world = *s.world;
  DestroyBehaviours(*s.canvas);
  s.canvas->Detach().reset();

  s.canvas = &world.AddChild(std::move(scene));
  s.canvas->SetSiblingIndex(0);
  s.current = name;

  std::vector<Node*> survivors;
  CollectSurvivors(*s.canvas, survivors);
  for (Node* n : survivors) n->SetParent(*s.persistent);

  LayoutBuilder::LoadBehaviours(*s.canvas);
  for (Node* n : survivors) LayoutBuilder::LoadBehaviours(*n);
  StartAll(*s.canvas);
  for (Node* n : survivors) StartAll(*n);
  Log::Debug("scene \"{}\" loaded", name);
  if (s.onLoaded) s.onLoaded(name);
#ifdef __GLIBC__
  // What the old scene and the new one's reading left free in the heaps
  // goes back to the system, a few times a play: otherwise the free pages
  // of each play's scattered frees stay resident, and add up play by play.
  malloc_trim(0);
#endif
}

void SceneManager::ApplyPending() {
  auto& s = Get();
  if (!s.hasPending) return;
  // The request is cleared before loading, so a Load() made by a behaviour during this load stays
  // pending for the next call.
  s.hasPending = false;
  std::string name = std::move(s.pending);
  s.pending.clear();
  try {
    LoadNow(name);
  } catch (const LayoutError& e) {
    Log::Error("cannot load scene \"{}\": {}", name, e.what());
  }
}

bool SceneManager::HasPending() { return Get().hasPending; }
const std::string& SceneManager::PendingName() { return Get().pending; }
const std::string& SceneManager::CurrentName() { return Get().current; }
Node& SceneManager::Canvas() { return *Get().canvas; }
Node& SceneManager::World() { return *Get().world; }
Node& SceneManager::PersistentRoot() { return *Get().persistent; }

void SceneManager::KeepAcrossLoads(Node& node) {
  node.SetSurvivesLoads(true);
  Node* persistent = Get().persistent;
  if (node.parent() != persistent) node.SetParent(*persistent);
}

void SceneManager::CollectDestroyed() {
  // Find the topmost destroyed nodes; freeing one frees its subtree.
  std::vector<Node*> doomed;
  auto walk = [&](auto& self, Node& n) -> void {
    for (auto& c : n.children()) {
      // The two roots are not freed even if marked, since the static pointers refer to them; their
      // children are still searched.
      bool root = c.get() == Get().canvas || c.get() == Get().persistent;
      if (c->IsDestroyed() && !root)
        doomed.push_back(c.get());
      else
        self(self, *c);
    }
  };
  walk(walk, *Get().world);
  std::vector<LifeToken> tokens;
  // Tokens are taken while the nodes surely exist; after OnDestroy a pointer may be used only if
  // its token is still alive.
  for (Node* n : doomed) tokens.push_back(n->mLifetime.Token());
  for (Node* n : doomed) DestroyBehaviours(*n);
  // OnDestroy may have freed or moved nodes; free the ones still there.
  for (std::size_t i = 0; i < doomed.size(); ++i)
    if (!IsExpired(tokens[i]) && doomed[i]->parent()) doomed[i]->Detach().reset();
}

void SceneManager::SetOnSceneLoaded(std::function<void(const std::string&)> fn) { Get().onLoaded = std::move(fn); }

void SceneManager::Reset() {
  auto& s = Get();
  // Rebuild runs OnDestroy handlers, so clearing the request afterwards also discards a Load()
  // made by them.
  s.Rebuild();
  s.current.clear();
  s.pending.clear();
  s.hasPending = false;
  s.onLoaded = nullptr;
}

}  // namespace engine
