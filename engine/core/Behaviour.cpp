/*
 * Takes a behaviour through load, start and destroy, each at most once, using flags kept on the
 * object, and keeps the process-wide table that turns layout names into new behaviours. Starting a
 * behaviour that has not loaded loads it first, and a destroyed one can do neither.
 */
#include "engine/core/Behaviour.h"

#include <algorithm>

namespace engine {

namespace {
std::map<std::string, BehaviourRegistry::Factory>& Factories() {
  static std::map<std::string, BehaviourRegistry::Factory> factories;
  return factories;
}
}  // namespace

LifeToken ExpiredToken() {
  static const LifeToken dead = std::make_shared<char>(0);
  return dead;
}

Behaviour::~Behaviour() = default;

// A counter rather than a flag, so the end of a nested pass does not end the outer one.
int& Behaviour::LoadPassDepth() {
  static int depth = 0;
  return depth;
}

bool Behaviour::LoadPassRunning() { return LoadPassDepth() > 0; }

LifeToken Behaviour::Token() const { return mDestroyed ? ExpiredToken() : mLifetime.Token(); }

void Behaviour::DoLoad() {
  mAwaitingLoadPass = false;
  if (mLoaded || mDestroyed) return;
  // Set before the hook runs, so a lookup inside OnLoad that leads back here returns at once
  // instead of recursing.
  mLoaded = true;
  OnLoad();
}

void Behaviour::DoStart() {
  if (mStarted || mDestroyed) return;
  if (!mLoaded) DoLoad();
  mStarted = true;
  OnStart();
}

void Behaviour::DoDestroy() {
  if (mDestroyed) return;
  // Raised before the hook, so Token() called from OnDestroy already gives the expired token.
  mDestroyed = true;
  OnDestroy();
  // Timers, tweens and continuations bound to this behaviour die here, even
  // if the object itself is freed a little later.
  mLifetime.Reset();
}

void BehaviourRegistry::Register(const std::string& name, Factory factory) {
  Factories()[name] = std::move(factory);
}

bool BehaviourRegistry::Has(const std::string& name) { return Factories().count(name) != 0; }

std::unique_ptr<Behaviour> BehaviourRegistry::Create(const std::string& name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  auto b = it->second();
  if (b) b->mTypeName = name;
  return b;
}

std::vector<std::string> BehaviourRegistry::Names() {
  std::vector<std::string> names;
  for (auto& [name, f] : Factories()) names.push_back(name);
  return names;
}

void BehaviourRegistry::Reset() { Factories().clear(); }

}  // namespace engine
