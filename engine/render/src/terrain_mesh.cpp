/*
 * Picks the detail level of each terrain chunk from its distance, with 0 the nearest. TerrainView
 * remembers the level per chunk and hands it back as the previous one. The memory is cleared when
 * the source's id changes, so one source's levels are not applied to another's chunks.
 */
#include "engine/render/terrain_mesh.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_NextSource{1};
}

TerrainMeshSource::TerrainMeshSource() : m_SourceId(g_NextSource.fetch_add(1)) {}

int ChooseTerrainLevel(int previous, float distance, int levels, const TerrainDetailSettings& settings) {
  const int top = std::clamp(levels - 1, 0, static_cast<int>(settings.Distances.size()));
  auto plain = [&]() {
    int level = 0;
    while (level < top && distance > settings.Distances[static_cast<std::size_t>(level)]) ++level;
    return level;
  };
  if (previous < 0) return plain();
  int level = std::min(previous, top);
  // With a threshold of 100 and a band of 10, level 0 holds up to 110 and level 1 down to 90.
  const float band = std::max(settings.Hysteresis, 0.0f);
  while (level < top && distance > settings.Distances[static_cast<std::size_t>(level)] + band) ++level;
  while (level > 0 && distance < settings.Distances[static_cast<std::size_t>(level - 1)] - band) --level;
  return level;
}

int TerrainView::LevelFor(const TerrainChunkInfo& chunk, float distance) {
  if (!Source || !DetailLevels || chunk.Levels <= 1) return 0;
  if (m_LevelsSource != Source->SourceId()) {
    m_Levels.clear();
    m_LevelsSource = Source->SourceId();
  }
  auto [it, fresh] = m_Levels.try_emplace(chunk.Id, -1);
  it->second = ChooseTerrainLevel(fresh ? -1 : it->second, distance, chunk.Levels, Detail);
  return it->second;
}

}  // namespace engine
