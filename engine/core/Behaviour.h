#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"

namespace engine {

class Node;

// A token bound to an owner that is already gone: work bound to it never runs.
LifeToken ExpiredToken();

// Logic attached to a node. Lifecycle:
//   OnLoad()      once the tree it came in with is built (find children, wire buttons);
//                 behaviours of one tree load parents first, but one that another
//                 behaviour's OnLoad looks up (Node::Get, FindBehaviourInChildren)
//                 loads at that moment, so a load step never sees a part of
//                 another behaviour that its own OnLoad has not yet set;
//   OnStart()     once, before the first frame it takes part in;
//   OnFrame(dt)   every frame while its node is active in the hierarchy;
//   OnPause(p)    when the app goes to the background (true) and comes back (false);
//   OnBackKey()   when the back key is pressed, while its node is active;
//   OnDestroy()   when its node is destroyed (scene left, node destroyed).
// Its lifetime token binds timers, tweens and queued continuations: they are
// dropped once the behaviour is destroyed.
class Behaviour {
 public:
  virtual ~Behaviour();

  Node& node() const { return *mNode; }
  // Expired from the moment the behaviour is destroyed.
  LifeToken Token() const;
  // The layout's settings for this behaviour ("props" of its entry), or null.
  const nlohmann::json& props() const { return mProps; }
  // The name it was registered under (empty when added from code).
  const std::string& typeName() const { return mTypeName; }

  // A disabled behaviour gets no OnFrame and no OnBackKey; the rest of its
  // lifecycle goes on.
  bool enabled() const { return mEnabled; }
  void SetEnabled(bool on) { mEnabled = on; }

  bool loaded() const { return mLoaded; }
  bool started() const { return mStarted; }
  bool destroyed() const { return mDestroyed; }

  virtual void OnLoad() {}
  virtual void OnStart() {}
  virtual void OnFrame(double /*dt*/) {}
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnBackKey() {}
  virtual void OnDestroy() {}

  // Engine side of the lifecycle; each runs its hook at most once.
  void DoLoad();
  void DoStart();
  void DoDestroy();
  // Called by the lookups of Node: while a tree's behaviours are being
  // loaded, one of that tree whose turn has not come yet loads now.
  void LoadOnLookup() {
    if (mAwaitingLoadPass && LoadPassRunning()) DoLoad();
  }
  // True while LayoutBuilder::LoadBehaviours runs.
  static bool LoadPassRunning();

 private:
  friend class Node;
  friend struct LayoutAccess;
  friend class BehaviourRegistry;
  // Nesting depth of the load passes under way.
  static int& LoadPassDepth();
  Node* mNode = nullptr;
  nlohmann::json mProps;
  std::string mTypeName;
  bool mEnabled = true;
  bool mLoaded = false;
  // Collected by a load pass that has not reached it yet.
  bool mAwaitingLoadPass = false;
  bool mStarted = false;
  bool mDestroyed = false;
  Lifetime mLifetime;
};

// Maps the behaviour names of layout files to factories. The game registers
// its classes explicitly at start-up (vexilora::RegisterBehaviours()), which
// keeps working when the classes live in a static library.
class BehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Behaviour>()>;

  static void Register(const std::string& name, Factory factory);
  template <typename T>
  static void Register(const std::string& name) {
    Register(name, [] { return std::make_unique<T>(); });
  }
  static bool Has(const std::string& name);
  // Null when the name is unknown.
  static std::unique_ptr<Behaviour> Create(const std::string& name);
  static std::vector<std::string> Names();
  static void Reset();
};

}  // namespace engine

// Registers class T under its own name: VEX_REGISTER_BEHAVIOUR(AnswerScreen);
#define VEX_REGISTER_BEHAVIOUR(T) ::engine::BehaviourRegistry::Register<T>(#T)
