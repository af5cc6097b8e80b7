/*
 * Keeps a widget tree in which a parent owns its children through unique pointers and each child
 * holds a plain pointer back. AddChild and Detach change both sides of that link together, and
 * SetParent is built from the two. Scale, opacity, activity and placement are not cached: each
 * query walks the parent pointers, so a change higher up shows at the next call. Destroy only
 * marks a node and notifies its components, while the destructor ends its behaviours and frees the
 * subtree.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Behaviour.h"

namespace engine {

Node::Node(std::string name) : mName(std::move(name)) {}

Node::~Node() {
  // OnDestroy runs while the whole subtree still exists: this node's
  // behaviours first, then the children's as they are freed.
  for (std::size_t i = 0; i < mBehaviours.size(); ++i) mBehaviours[i]->DoDestroy();
  // After Destroy() the components hear OnNodeDestroyed a second time here.
  NotifyComponentsDestroyed();
  // Children go first, while this node's behaviours, components and lifetime still exist; default
  // member destruction would free those before the children.
  mChildren.clear();
  mBehaviours.clear();
}

// A destroyed ancestor counts as inactive too, so marking one node silences its whole subtree
// before it is freed.
bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->mParent)
    if (!n->mActive || n->mDestroyed) return false;
  return true;
}

float Node::WorldScale() const {
  float s = 1.0f;
  for (const Node* n = this; n; n = n->mParent) s *= n->mScale;
  return s;
}

float Node::EffectiveOpacity() const {
  float o = 1.0f;
  for (const Node* n = this; n; n = n->mParent) o *= n->mOpacity;
  return o;
}

Vec2 Node::WorldCentre() const {
  // The parent's scale stretches the offset, the node's own does not: at (5, 0) under a parent
  // centred at (10, 0) with world scale 2, the centre is (20, 0).
  if (!mParent) return {0.0f, 0.0f};
  // The root sits at the canvas centre whatever its own position says.
  return mParent->WorldCentre() + mPosition * mParent->WorldScale();
}

CanvasPlacement Node::Placement() const {
  // The root sits at the canvas centre whatever its own position says.
  if (!mParent) return {{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f}, mScale};
  // Passing the scale down makes this a single walk. Position y is flipped: (100, 200) under an
  // unscaled root lands at (475, 467).
  return PlacementUnder(mParent->Placement());
}

Rect Node::CanvasRect() const { return Placement().RectOf(mSize); }

Node* Node::Child(std::size_t index) const {
  return index < mChildren.size() ? mChildren[index].get() : nullptr;
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
  child->mParent = this;
  mChildren.push_back(std::move(child));
  return *mChildren.back();
}

Node& Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

void Node::SetParent(Node& newParent) {
  if (&newParent == mParent) {
    SetAsLastSibling();
    return;
  }
  // The walk starts at the new parent itself, so moving a node under itself is refused as well.
  for (const Node* n = &newParent; n; n = n->mParent)
    if (n == this) return;
  if (!mParent) return;  // a root is owned by someone else
  newParent.AddChild(Detach());
}

std::size_t Node::SiblingIndex() const {
  if (!mParent) return 0;
  auto& siblings = mParent->mChildren;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
  if (!mParent) return;
  auto& siblings = mParent->mChildren;
  std::size_t from = SiblingIndex();
  // The index counts positions after the node is taken out: moving A to 2 in A B C D gives B C A
  // D.
  index = std::min(index, siblings.size() - 1);
  if (from == index) return;
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Node::SetAsLastSibling() {
  if (mParent) SetSiblingIndex(mParent->mChildren.size() - 1);
}

std::unique_ptr<Node> Node::Detach() {
  if (!mParent) return nullptr;
  auto& siblings = mParent->mChildren;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const std::unique_ptr<Node>& c) { return c.get() == this; });
  // Ownership must leave the slot before the erase, which would otherwise free this node.
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  mParent = nullptr;
  return self;
}

Node& Node::Root() {
  Node* n = this;
  while (n->mParent) n = n->mParent;
  return *n;
}

const Node& Node::Root() const {
  const Node* n = this;
  while (n->mParent) n = n->mParent;
  return *n;
}

Node* Node::Find(std::string_view path) {
  return const_cast<Node*>(static_cast<const Node*>(this)->Find(path));
}

const Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (step.empty()) continue;  // tolerate "A//B" and a leading or trailing "/"
    const Node* next = nullptr;
    // No backtracking: if the first "A" has no "B", a second "A" is not tried. Inactive and
    // destroyed children match too.
    for (auto& c : n->mChildren)
      if (c->mName == step) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    n = next;
  }
  return n;
}

std::string Node::Path() const {
  if (!mParent) return {};
  std::string up = mParent->Path();
  return up.empty() ? mName : up + "/" + mName;
}

std::string Node::PathFrom(const Node& base) const {
  if (this == &base) return {};
  std::string out = mName;
  for (const Node* n = mParent; n; n = n->mParent) {
    // Tested before the name is added, so base stays out: node A/B/C from A gives "B/C".
    if (n == &base) return out;
    if (!n->mParent) break;
    out = n->mName + "/" + out;
  }
  return Path();
}

void Node::Destroy() {
  if (mDestroyed) return;
  // Set before notifying, so a Destroy() called from a component's handler returns at once.
  mDestroyed = true;
  NotifyComponentsDestroyed();
}

void Node::NotifyComponentsDestroyed() {
  // By index: a component may add another on its way out (a field its text).
  for (std::size_t i = 0; i < mComponents.size(); ++i) mComponents[i].component->OnNodeDestroyed();
}

// Tokens handed out before Destroy() stay valid until the node is freed; only those asked for
// afterwards are born expired.
LifeToken Node::Token() const { return mDestroyed ? ExpiredToken() : mLifetime.Token(); }

void Node::AttachComponent(const void* kind, std::unique_ptr<Component> component) {
  Component& attached = *component;
  attached.mNode = this;
  // Stored before OnAttached runs, so the component can already be found through its node; the
  // reference survives the vector growing.
  mComponents.push_back({kind, std::move(component)});
  attached.OnAttached();
}

void Node::RemoveComponent(const void* kind) {
  std::erase_if(mComponents, [kind](const HeldComponent& held) { return held.kind == kind; });
}

bool Node::BlocksPointer() const {
  if (mBlocksPointer) return *mBlocksPointer;
  return std::any_of(mComponents.begin(), mComponents.end(),
                     [](const HeldComponent& held) { return held.component->BlocksPointer(); });
}

Behaviour& Node::Attach(std::unique_ptr<Behaviour> behaviour) {
  behaviour->mNode = this;
  mBehaviours.push_back(std::move(behaviour));
  return *mBehaviours.back();
}

}  // namespace engine
