#pragma once
// Object: the base of everything the engine can destroy (game objects, components, transforms).
// Ref<T>: a reference that tests as empty once its object was destroyed, the liveness check
// every cached pointer to a scene thing goes through.

#include <cstddef>
#include <memory>
#include <new>

namespace engine {

namespace detail {
// Blocks for scene things (objects, components and their life tokens), by size in steps of 16
// bytes, kept per thread for the next one of that size when freed. A scene of tens of thousands of
// objects goes and comes back in one frame (a new game after a large save): taken from and
// returned to these lists, its blocks cost neither the heap's per-block bookkeeping nor its merging
// of small free blocks. Large blocks, and everything under AddressSanitizer (so a use after free is
// still caught), go straight to the heap. Thread-safe: each thread has its own lists, and a block
// freed on another thread than the one that made it joins that thread's lists.
void* PoolAllocate(std::size_t size);
void PoolFree(void* block, std::size_t size) noexcept;
// Gives this thread's kept blocks back to the heap (the engine does, once it is gone).
void PoolRelease();
// For the system's low-memory warning: this thread's kept blocks go back to the heap at once,
// every other thread's the next time it takes or frees a block or passes PoolReleaseIfAsked.
// Callable from any thread.
void PoolReleaseEverywhere();
// Where a worker thread is between jobs: gives its kept blocks back if PoolReleaseEverywhere
// was called since this thread last looked, so an idle worker does not sit on them.
void PoolReleaseIfAsked();
// The bytes this thread keeps in its lists for reuse.
std::size_t PoolKeptBytes();

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>& /*other*/) {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { PoolFree(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>& /*other*/) const {
    return true;
  }
};
// A base for other things made and freed by the ten thousand with the objects they belong to
// (the physics world's per-collider records): the same pooled blocks.
struct Pooled {
  static void* operator new(std::size_t size) { return PoolAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { PoolFree(block, size); }
};
}  // namespace detail

class Object {
public:
  Object() : m_Life(std::allocate_shared<Life>(detail::PoolAllocator<Life>())) {}
  virtual ~Object() { m_Life->Alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects and components come from the pooled blocks (see detail::PoolAllocate).
  static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { detail::PoolFree(block, size); }
  static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
  static void operator delete(void* block, std::size_t /*size*/, std::align_val_t alignment) noexcept {
    ::operator delete(block, alignment);
  }

  bool IsAlive() const { return m_Life->Alive; }

  struct Life {
    bool Alive = true;
  };
  std::shared_ptr<const Life> LifeToken() const { return m_Life; }

protected:
  friend class Engine;
  // For a part that lives and dies with its owner (a game object's transform): one life for both.
  struct ShareLifeWith {
    const Object& Owner;
  };
  explicit Object(ShareLifeWith owner) : m_Life(owner.Owner.m_Life) {}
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
