#pragma once
// SceneSingleton<T>: base of the game scene's long-lived components that others reach without
// a reference of their own. T::Inst() finds the one active T in the loaded scenes, or creates an
// object named after T carrying a new T. The cached instance goes through the liveness check on
// every call, so after a scene change Inst() finds the new scene's component.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

// The readable, namespace-qualified name of T ("game::AudioManager").
template <class T>
std::string TypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T>
class SceneSingleton : public engine::Component {
public:
  static T& Inst() {
    if (!s_Inst) s_Inst = engine::Engine::Get().FindObjectOfType<T>();
    if (!s_Inst) {
      engine::GameObject* object = engine::Engine::Get().CreateObject(TypeName<T>());
      s_Inst = object->AddComponent<T>();
    }
    return *s_Inst.Get();
  }
  // True when an instance exists (without creating one).
  static bool Exists() {
    if (!s_Inst) s_Inst = engine::Engine::Get().FindObjectOfType<T>();
    return static_cast<bool>(s_Inst);
  }

private:
  static inline engine::Ref<T> s_Inst;
};

}  // namespace game
