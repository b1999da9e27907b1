#pragma once
// Bullet's memory (collision objects, shapes, broadphase proxies and tree nodes) from the engine's
// pooled blocks, so that a world losing thirty thousand colliders in one frame returns their
// blocks to the lists instead of the heap. Installed once, by the first physics world, and kept for
// the life of the process; a block Bullet made before then is still freed as Bullet made it.

namespace engine::detail {

void UsePooledBulletMemory();

}  // namespace engine::detail
