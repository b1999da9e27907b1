#include "engine/render/terrain_mesh.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_NextSource{1};
}

TerrainMeshSource::TerrainMeshSource() : m_SourceId(g_NextSource.fetch_add(1)) {}

}  // namespace engine
