// The per-thread lists of freed blocks behind Object's allocation (see detail::PoolAllocate).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/object.h"

#if defined(__SANITIZE_ADDRESS__)
#define BURRAK_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BURRAK_POOL_BLOCKS 0
#endif
#endif
#ifndef BURRAK_POOL_BLOCKS
#define BURRAK_POOL_BLOCKS 1
#endif

namespace engine::detail {
namespace {

constexpr std::size_t Grain = 16;        // block sizes are multiples of this (the heap's own alignment)
constexpr std::size_t MaxPooled = 1024;  // larger blocks are few and go straight to the heap
constexpr std::size_t Classes = MaxPooled / Grain;
// What one thread keeps at most: the blocks of about 35 000 ores with their components and
// colliders; more goes back to the heap.
constexpr std::size_t MaxKeptBytes = std::size_t{96} << 20;

struct FreeBlock {
  FreeBlock* Next;
};

// Bumped by PoolReleaseEverywhere. Each thread compares it with the last value it acted on the
// next time it takes or frees a block, or passes PoolReleaseIfAsked, and gives its kept blocks
// back when they differ: only the owning thread ever touches its lists.
std::atomic<std::uint32_t> g_ReleaseAsked{0};

struct ThreadLists {
  FreeBlock* Heads[Classes] = {};
  std::size_t KeptBytes = 0;
  std::uint32_t ReleaseSeen = g_ReleaseAsked.load(std::memory_order_relaxed);
  ~ThreadLists();
};

// Set once this thread's lists are gone (thread exit, or the main thread's exit), after which a
// block goes straight back to the heap. A plain flag, so it can still be read then.
thread_local bool t_ListsGone = false;
thread_local ThreadLists t_Lists;

void Release(ThreadLists& lists) {
  for (std::size_t c = 0; c < Classes; ++c) {
    for (FreeBlock* b = lists.Heads[c]; b;) {
      FreeBlock* next = b->Next;
      ::operator delete(static_cast<void*>(b));
      b = next;
    }
    lists.Heads[c] = nullptr;
  }
  lists.KeptBytes = 0;
}

ThreadLists::~ThreadLists() {
  Release(*this);
  t_ListsGone = true;
}

std::size_t ClassOf(std::size_t size) { return (size + Grain - 1) / Grain - 1; }

// The lists of this thread, emptied first when a release was asked for since their last look.
ThreadLists& Lists() {
  ThreadLists& lists = t_Lists;
  const std::uint32_t asked = g_ReleaseAsked.load(std::memory_order_relaxed);
  if (asked != lists.ReleaseSeen) {
    lists.ReleaseSeen = asked;
    Release(lists);
  }
  return lists;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
  if (!BURRAK_POOL_BLOCKS || size == 0 || size > MaxPooled || t_ListsGone) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  ThreadLists& lists = Lists();
  if (FreeBlock* b = lists.Heads[c]) {
    lists.Heads[c] = b->Next;
    lists.KeptBytes -= (c + 1) * Grain;
    return b;
  }
  return ::operator new((c + 1) * Grain);
}

void PoolFree(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!BURRAK_POOL_BLOCKS || size == 0 || size > MaxPooled || t_ListsGone) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(size);
  ThreadLists& lists = Lists();
  if (lists.KeptBytes + (c + 1) * Grain > MaxKeptBytes) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<FreeBlock*>(block);
  b->Next = lists.Heads[c];
  lists.Heads[c] = b;
  lists.KeptBytes += (c + 1) * Grain;
}

void PoolRelease() {
  if (!t_ListsGone) Release(t_Lists);
}

void PoolReleaseEverywhere() {
  g_ReleaseAsked.fetch_add(1, std::memory_order_relaxed);
  PoolReleaseIfAsked();
}

void PoolReleaseIfAsked() {
  if (!t_ListsGone) Lists();
}

std::size_t PoolKeptBytes() { return t_ListsGone ? 0 : t_Lists.KeptBytes; }

}  // namespace engine::detail
