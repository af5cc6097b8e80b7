#pragma once

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace vexilora {

// Base of a screen component that must exist once (the sound player). Every
// live component of type T is known to the base from construction to
// destruction, in creation order, so `Instance()` can look among the loaded
// components when its slot is empty or its component was destroyed.
//
// Use: class SoundManager : public SingletonComponent<SoundManager> { ... };
// In its creation hook a component that is not `Instance()` destroys itself.
template <typename T>
class SingletonComponent {
 public:
  // The slot's component; when the slot is empty (never set, or destroyed),
  // the first live component of type T, or null with the error
  // "<TypeName>is nothing" logged.
  static T* Instance() {
    if (instance != nullptr && !IsAlive(instance)) instance = nullptr;
    if (instance == nullptr) {
      for (SingletonComponent* candidate : Live()) {
        if (IsAlive(candidate)) {
          instance = candidate;
          break;
        }
      }
      if (instance == nullptr) engine::Log::Error("{}is nothing", TypeName());
    }
    // Only fully built components are handed out, so the cast is to a T.
    T* found = static_cast<T*>(instance);
    // Asked for during the load of its scene: it sets itself up first, as
    // any behaviour another one looks up does.
    if constexpr (std::is_base_of_v<engine::Behaviour, T>) {
      if (found) found->LoadOnLookup();
    }
    return found;
  }

  // Empties the slot and forgets every component (tests, process reset).
  static void ResetInstance() {
    instance = nullptr;
    Live().clear();
  }

  // The class name of T without its namespace.
  static std::string TypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : typeid(T).name();
    std::free(demangled);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
  }

 protected:
  // The base keeps its own address: while the base is being built or torn
  // down the object is not yet (or no longer) a T.
  SingletonComponent() { Live().push_back(this); }
  SingletonComponent(const SingletonComponent&) : SingletonComponent() {}
  SingletonComponent& operator=(const SingletonComponent&) { return *this; }
  ~SingletonComponent() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (instance == this) instance = nullptr;
  }

 private:
  // A behaviour whose node is being destroyed no longer counts. Called only
  // on components in the live list, which are fully built.
  static bool IsAlive(SingletonComponent* component) {
    if constexpr (std::is_base_of_v<engine::Behaviour, T>) {
      return !static_cast<T*>(component)->destroyed();
    } else {
      return true;
    }
  }
  static std::vector<SingletonComponent*>& Live() {
    static std::vector<SingletonComponent*> live;
    return live;
  }
  static inline SingletonComponent* instance = nullptr;
};

}  // namespace vexilora
