#pragma once
// Object: the base of everything the engine can destroy (game objects, components, transforms).
// Ref<T>: a reference that tests as empty once its object was destroyed, the liveness check
// every cached pointer to a scene thing goes through.

#include <memory>

namespace engine {

class Object {
public:
  Object() : m_Life(std::make_shared<Life>()) {}
  virtual ~Object() { m_Life->Alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return m_Life->Alive; }

  struct Life {
    bool Alive = true;
  };
  std::shared_ptr<const Life> LifeToken() const { return m_Life; }

protected:
  friend class Engine;
  // Called by the engine when the object is destroyed, before its memory goes away.
  void MarkDead() { m_Life->Alive = false; }

private:
  std::shared_ptr<Life> m_Life;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object)          // NOLINT(google-explicit-constructor)
      : m_Ptr(object), m_Life(object ? object->LifeToken() : nullptr) {}

  T* Get() const { return (m_Ptr && m_Life->Alive) ? m_Ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() {
    m_Ptr = nullptr;
    m_Life.reset();
  }

private:
  T* m_Ptr = nullptr;
  std::shared_ptr<const Object::Life> m_Life;
};

}  // namespace engine
