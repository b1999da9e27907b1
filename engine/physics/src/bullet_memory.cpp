#include "bullet_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/object.h"

namespace engine::detail {
namespace {

// A pooled block is laid out as [16 bytes, the last 8 holding the tag][Bullet's block]. The tag is
// the pooled size, shifted up one bit with the lowest bit set. Bullet's own aligned allocator puts
// the heap block's address in the same 8 bytes: an address from the heap is 16-aligned and so even,
// which tells its blocks apart from ours.
constexpr std::size_t Header = 16;

void* Allocate(std::size_t size, int alignment) {
  if (alignment <= static_cast<int>(Header)) {
    const std::size_t total = size + Header;
    auto* block = static_cast<unsigned char*>(PoolAllocate(total));
    const std::uintptr_t tag = (static_cast<std::uintptr_t>(total) << 1) | 1u;
    std::memcpy(block + Header - sizeof(tag), &tag, sizeof(tag));
    return block + Header;
  }
  // Rare wider alignments: as Bullet's own allocator does, the heap block's address just before.
  const auto align = static_cast<std::size_t>(alignment);
  auto* real = static_cast<unsigned char*>(std::malloc(size + align + sizeof(void*)));
  if (!real) return nullptr;
  auto at = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
  at = (at + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  auto* out = reinterpret_cast<unsigned char*>(at);
  std::memcpy(out - sizeof(void*), &real, sizeof(void*));
  return out;
}

void Free(void* memory) {
  if (!memory) return;
  auto* out = static_cast<unsigned char*>(memory);
  std::uintptr_t tag = 0;
  std::memcpy(&tag, out - sizeof(tag), sizeof(tag));
  if (tag & 1u) {
    PoolFree(out - Header, static_cast<std::size_t>(tag >> 1));
    return;
  }
  std::free(reinterpret_cast<void*>(tag));  // made by Bullet's own allocator, or a wide one above
}

std::once_flag g_Installed;

}  // namespace

void UsePooledBulletMemory() {
  std::call_once(g_Installed, [] { btAlignedAllocSetCustomAligned(Allocate, Free); });
}

}  // namespace engine::detail
