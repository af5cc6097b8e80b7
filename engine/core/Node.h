#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Components.h"
#include "engine/core/Geometry.h"
#include "engine/core/Lifetime.h"

namespace engine {

// Where a node sits on the canvas: its centre in canvas coordinates
// (top-left origin, y down) and the product of the scales from the root down
// to it. Drawing walks the tree from the root and hands each node's placement
// to its children, so that finding a rectangle costs the same at any depth.
struct CanvasPlacement {
  Vec2 centre{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
  float scale = 1.0f;

  // The rectangle of a node of `size` placed here.
  Rect RectOf(Vec2 size) const {
    const float w = size.x * scale, h = size.y * scale;
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  }
};

// A named widget in the tree. Its rect transform is the centre position
// relative to the parent's centre (y up), a size and a uniform scale; group
// opacity multiplies down the tree. Children are owned and kept in draw
// order (later children are drawn over earlier ones). Components are
// optional, at most one of each kind; `button()` and the like are null when
// the node has none.
class Node {
 public:
  explicit Node(std::string name = {});
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity and activity ---
  const std::string& name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  bool active() const { return mActive; }
  void SetActive(bool active) { mActive = active; }
  // Active, not destroyed, and every ancestor active.
  bool ActiveInHierarchy() const;

  // --- rect transform ---
  Vec2 position() const { return mPosition; }
  void SetPosition(Vec2 p) { mPosition = p; }
  void SetPositionY(float y) { mPosition.y = y; }
  void SetPositionX(float x) { mPosition.x = x; }
  Vec2 size() const { return mSize; }
  void SetSize(Vec2 s) { mSize = s; }
  float scale() const { return mScale; }
  void SetScale(float s) { mScale = s; }
  float opacity() const { return mOpacity; }
  void SetOpacity(float o) { mOpacity = o; }

  // Product of the scales and opacities from the root down to this node.
  float WorldScale() const;
  float EffectiveOpacity() const;
  // Centre relative to the root's centre (y up), in root units.
  Vec2 WorldCentre() const;
  // The node's rectangle in canvas coordinates (top-left origin, y down),
  // the root's centre being the canvas centre.
  Rect CanvasRect() const;
  // The node's placement on the canvas (walks up to the root), and that of
  // this node as a child of a parent placed at `parent` (no walk).
  CanvasPlacement Placement() const;
  CanvasPlacement PlacementUnder(const CanvasPlacement& parent) const {
    return {{parent.centre.x + mPosition.x * parent.scale, parent.centre.y - mPosition.y * parent.scale},
            parent.scale * mScale};
  }

  // --- tree ---
  Node* parent() const { return mParent; }
  const std::vector<std::unique_ptr<Node>>& children() const { return mChildren; }
  std::size_t ChildCount() const { return mChildren.size(); }
  Node* Child(std::size_t index) const;
  // Appends (last in draw order) and returns the child.
  Node& AddChild(std::unique_ptr<Node> child);
  Node& CreateChild(std::string name);
  // Moves this node under `newParent` as its last child, keeping its local
  // placement. Does nothing when that would make a cycle.
  void SetParent(Node& newParent);
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  // Takes the node out of its parent; the caller owns it.
  std::unique_ptr<Node> Detach();
  Node& Root();
  const Node& Root() const;

  // Walks a "/"-joined chain of child names from this node ("A/B/C"); the
  // first child with each name is taken. Null when a step is missing; an
  // empty path is this node.
  Node* Find(std::string_view path);
  const Node* Find(std::string_view path) const;
  // The names from the root's child down to this node, joined by "/"
  // (empty for the root).
  std::string Path() const;
  // The names below `base` down to this node ("" for base itself, the full
  // Path() when base is not an ancestor).
  std::string PathFrom(const Node& base) const;

  // Marks the node for removal at the end of the frame; from now on it is
  // inactive, its behaviours get OnDestroy and it is freed with its subtree.
  void Destroy();
  bool IsDestroyed() const { return mDestroyed; }

  // Expires when the node is freed; binds tweens and timers to the node.
  LifeToken Token() const;

  // --- components ---
  // The node's component of kind T, or null when it has none.
  template <typename T>
  T* GetComponent() const {
    for (const auto& held : mComponents)
      if (held.kind == &kComponentKind<T>) return static_cast<T*>(held.component.get());
    return nullptr;
  }
  // The node's component of kind T, made when absent.
  template <typename T>
  T& AddComponent() {
    if (T* held = GetComponent<T>()) return *held;
    auto made = std::make_unique<T>();
    T& ref = *made;
    AttachComponent(&kComponentKind<T>, std::move(made));
    return ref;
  }
  template <typename T>
  void RemoveComponent() {
    RemoveComponent(&kComponentKind<T>);
  }
  // The same for the engine's own kinds.
  Image* image() const { return GetComponent<Image>(); }
  Text* text() const { return GetComponent<Text>(); }
  Button* button() const { return GetComponent<Button>(); }
  Toggle* toggle() const { return GetComponent<Toggle>(); }
  FillBar* fillBar() const { return GetComponent<FillBar>(); }
  ScrollList* scrollList() const { return GetComponent<ScrollList>(); }
  TextInput* textInput() const { return GetComponent<TextInput>(); }
  PanelStyle* panel() const { return GetComponent<PanelStyle>(); }
  Image& AddImage() { return AddComponent<Image>(); }
  Text& AddText() { return AddComponent<Text>(); }
  Button& AddButton() { return AddComponent<Button>(); }
  Toggle& AddToggle() { return AddComponent<Toggle>(); }
  FillBar& AddFillBar() { return AddComponent<FillBar>(); }
  ScrollList& AddScrollList() { return AddComponent<ScrollList>(); }
  TextInput& AddTextInput() { return AddComponent<TextInput>(); }
  PanelStyle& AddPanel() { return AddComponent<PanelStyle>(); }
  void RemoveImage() { RemoveComponent<Image>(); }
  void RemoveText() { RemoveComponent<Text>(); }
  void RemoveButton() { RemoveComponent<Button>(); }
  void RemovePanel() { RemoveComponent<PanelStyle>(); }

  // Whether a pointer over the node stops there (it still reaches a button
  // or toggle of an ancestor). Unset: true for nodes with a component that
  // blocks (every kind but a text).
  bool BlocksPointer() const;
  void SetBlocksPointer(std::optional<bool> blocks) { mBlocksPointer = blocks; }

  // Kept across scene loads (moved under the persistent root).
  // A scene's nodes marked so are moved there when the scene is built.
  bool survivesLoads() const { return mSurvivesLoads; }
  void SetSurvivesLoads(bool on) { mSurvivesLoads = on; }

  // --- behaviours ---
  // Adds a behaviour from code. Its OnLoad runs before its first frame (with
  // OnStart), or at once through LayoutBuilder::LoadBehaviours(node).
  template <typename T, typename... A>
  T& AddBehaviour(A&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *b;
    Attach(std::move(b));
    return ref;
  }
  // Takes ownership of a behaviour made elsewhere (the layout registry).
  Behaviour& AttachBehaviour(std::unique_ptr<Behaviour> behaviour) { return Attach(std::move(behaviour)); }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return mBehaviours; }

  // The node's first behaviour of type T, or null. The lookups below load
  // what they find when its tree is still being loaded (see Behaviour).
  template <typename T>
  T* Get() const {
    for (auto& b : mBehaviours)
      if (auto* t = dynamic_cast<T*>(b.get())) {
        b->LoadOnLookup();
        return t;
      }
    return nullptr;
  }
  // The first behaviour of type T on this node or below it (depth first, in
  // draw order), or null.
  template <typename T>
  T* FindBehaviourInChildren() const {
    if (auto* t = Get<T>()) return t;
    for (auto& c : mChildren)
      if (auto* t = c->FindBehaviourInChildren<T>()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindBehavioursInChildren() const {
    std::vector<T*> out;
    CollectBehaviours<T>(out);
    return out;
  }

 private:
  friend class SceneManager;
  template <typename T>
  void CollectBehaviours(std::vector<T*>& out) const {
    for (auto& b : mBehaviours)
      if (auto* t = dynamic_cast<T*>(b.get())) {
        b->LoadOnLookup();
        out.push_back(t);
      }
    for (auto& c : mChildren) c->CollectBehaviours<T>(out);
  }
  // One tag per component kind: its address tells the kinds apart.
  template <typename T>
  static constexpr char kComponentKind = 0;
  struct HeldComponent {
    const void* kind;
    std::unique_ptr<Component> component;
  };

  Behaviour& Attach(std::unique_ptr<Behaviour> behaviour);
  void AttachComponent(const void* kind, std::unique_ptr<Component> component);
  void RemoveComponent(const void* kind);
  void NotifyComponentsDestroyed();

  std::string mName;
  bool mActive = true;
  bool mDestroyed = false;
  bool mSurvivesLoads = false;
  std::optional<bool> mBlocksPointer;
  Vec2 mPosition;
  Vec2 mSize{100.0f, 100.0f};
  float mScale = 1.0f;
  float mOpacity = 1.0f;
  Node* mParent = nullptr;
  std::vector<std::unique_ptr<Node>> mChildren;
  std::vector<std::unique_ptr<Behaviour>> mBehaviours;
  std::vector<HeldComponent> mComponents;  // in the order they were added
  Lifetime mLifetime;
};

}  // namespace engine
