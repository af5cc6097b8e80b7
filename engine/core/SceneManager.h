#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Node;

// The scene on screen. Load() takes effect at the end of the frame: the old
// scene's behaviours get OnDestroy and its timers, tweens and pending
// continuations are dropped with them, then the new layout
// (assets/layouts/scenes/NAME.json) is built and its behaviours get OnLoad,
// then OnStart. Nodes kept across loads live under the persistent root.
class SceneManager {
 public:
  // Asks for a scene; the last request of a frame wins.
  static void Load(const std::string& name);
  // Builds the scene at once (start-up and tests). Throws LayoutError when
  // the layout cannot be built, leaving the current scene in place.
  static void LoadNow(const std::string& name);
  // Applies a pending Load(); called by the frame loop. A layout that cannot
  // be built is logged and the current scene stays.
  static void ApplyPending();
  static bool HasPending();
  static const std::string& PendingName();

  static const std::string& CurrentName();
  // The scene's root node, the 750 x 1334 canvas every screen draws on.
  // Before any scene: an empty canvas.
  static Node& Canvas();
  // The whole drawn tree: the canvas, then the persistent root.
  static Node& World();
  // Root of the nodes kept across loads (drawn over the scene).
  static Node& PersistentRoot();
  // Moves the node under the persistent root; it survives scene loads.
  static void KeepAcrossLoads(Node& node);

  // Frees the nodes destroyed this frame (their behaviours first get
  // OnDestroy); called by the frame loop.
  static void CollectDestroyed();

  // Runs after each scene has been built and started (automation waits).
  static void SetOnSceneLoaded(std::function<void(const std::string&)> fn);

  // Destroys the scene and the persistent nodes, back to an empty canvas.
  static void Reset();
};

}  // namespace engine
